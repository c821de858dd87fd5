/*
 * Tests the input system of a core that is created but never run. Each test calls the system's
 * dispatch methods directly, reads its state through its queries, and moves it forward by
 * dispatching the core's tick event by hand. The host's hook calls and the routed events are each
 * recorded as strings in a Calls list, so a test can check their order as well as the state. One
 * parameterised suite checks the press/release latch that key codes, scan codes, mouse buttons and
 * gamepad buttons share. The other tests cover auto-repeat, gamepads without state, device
 * removal, axes, touch counting, the reused event records and shutdown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/input/Input.h"
#include "platform/types/Enums.h"
#include "tests/platform/InputHost.h"
#include "tests/support/WorkingFolder.h"

namespace {

using cellarnix::test::Calls;
using loom::api::DebugError;
using loom::systems::input::Input;
using loom::types::GamepadDeviceEventType;
using loom::types::InputEventType;
using loom::types::SystemEventType;
using loom::types::TextEventType;

// The input system of a core that is not run: events are dispatched by hand,
// and a tick is the core's tick event.
class InputSystem : public testing::Test {
protected:
    // A tick is only the core's tick event; the latch tests count ticks to age pressed and
    // released entries.
    void tick() { core->dispatch_event(SystemEventType::se_tick); }
    void key_down(int32_t key, bool repeat = false) {
        // The scan code is the key code plus 1000 so the two stay apart, e.g. key 97 gives scan
        // code 1097, as the repeat test expects; time and window are both 1.
        input.dispatch_key_down_event(key, key + 1000, repeat, input.mod_state, 1, 1);
    }

    cellarnix::test::WorkingFolder folder;
    Calls routed;
    Calls calls;
    // Members are built in declaration order: host holds a reference to calls, so calls must be
    // declared first.
    cellarnix::test::InputHost host{calls};
    // The core gets the host and the routed list, so both hooks and routing record into lists the
    // test can read.
    std::shared_ptr<loom::Loom> core = cellarnix::test::make_idle_core(host, "", routed);
    // Binds to the core's own input system, so it has to come after core.
    Input& input = *core->input;
};

// One kind of press and release with its three queries.
struct LatchCase {
    std::string name;
    std::function<void(Input&)> press;
    std::function<void(Input&)> release;
    // The pressed and released queries stay true only for a short tick window; down stays true
    // from press to release.
    std::function<bool(const Input&)> pressed;
    std::function<bool(const Input&)> released;
    std::function<bool(const Input&)> down;
};

// gtest prints a parameter with this, so a failing case shows its name instead of raw bytes.
void PrintTo(const LatchCase& c, std::ostream* out) {
    *out << c.name;
}

class InputLatch : public InputSystem, public testing::WithParamInterface<LatchCase> {};

// Traces the latch: the press is visible at once, survives the first tick after it and is gone at
// the second, while down lasts until the release, which ages the same way.
TEST_P(InputLatch, APressAndAReleaseAreEachSeenForOneTick) {
    const LatchCase& c = GetParam();
    c.press(input);
    EXPECT_TRUE(c.pressed(input));
    EXPECT_TRUE(c.down(input));
    tick();
    EXPECT_TRUE(c.pressed(input)) << "the tick right after the press sees it";
    tick();
    EXPECT_FALSE(c.pressed(input));
    EXPECT_TRUE(c.down(input)) << "held until released";

    c.release(input);
    EXPECT_TRUE(c.released(input));
    EXPECT_FALSE(c.down(input));
    tick();
    EXPECT_TRUE(c.released(input));
    tick();
    EXPECT_FALSE(c.released(input));
    EXPECT_FALSE(c.pressed(input));
}

// Both edges land before a single tick; that tick still reports both, even though the control is
// no longer down.
TEST_P(InputLatch, PressAndReleaseWithinOnePassAreBothSeenByItsTick) {
    const LatchCase& c = GetParam();
    c.press(input);
    c.release(input);
    tick();
    EXPECT_TRUE(c.pressed(input));
    EXPECT_TRUE(c.released(input));
    EXPECT_FALSE(c.down(input));
    tick();
    EXPECT_FALSE(c.pressed(input));
    EXPECT_FALSE(c.released(input));
}

// The second press comes one tick after the first, while its entry is still live; it is still
// pressed one tick later, so the window starts over from the newer press.
TEST_P(InputLatch, ANewPressBeforeTheEntryWentRearmsIt) {
    const LatchCase& c = GetParam();
    c.press(input);
    tick();
    c.press(input);
    tick();
    EXPECT_TRUE(c.pressed(input));
    tick();
    EXPECT_FALSE(c.pressed(input));
}

// Freezing the core does not stop the ticks from aging the entry: two ticks after the press it has
// gone as usual.
TEST_P(InputLatch, TheLatchRunsWhileTheCoreIsFrozen) {
    const LatchCase& c = GetParam();
    core->set_freeze(true);
    c.press(input);
    tick();
    tick();
    EXPECT_FALSE(c.pressed(input));
}

// The key_code and scan_code cases send the same events but query different tables (97 by code, 4
// by scan code); the last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputLatch,
    testing::Values(
        LatchCase{"key_code",
                  [](Input& i) { i.dispatch_key_down_event(97, 4, false, i.mod_state, 0, 1); },
                  [](Input& i) { i.dispatch_key_up_event(97, 4, false, i.mod_state, 0, 1); },
                  [](const Input& i) { return i.keypressed(97); },
                  [](const Input& i) { return i.keyreleased(97); },
                  [](const Input& i) { return i.keydown(97); }},
        LatchCase{"scan_code",
                  [](Input& i) { i.dispatch_key_down_event(97, 4, false, i.mod_state, 0, 1); },
                  [](Input& i) { i.dispatch_key_up_event(97, 4, false, i.mod_state, 0, 1); },
                  [](const Input& i) { return i.scanpressed(4); },
                  [](const Input& i) { return i.scanreleased(4); },
                  [](const Input& i) { return i.scandown(4); }},
        LatchCase{"mouse_button", [](Input& i) { i.dispatch_mouse_down_event(1, 2, 3, 0, 1); },
                  [](Input& i) { i.dispatch_mouse_up_event(1, 2, 3, 0, 1); },
                  [](const Input& i) { return i.mousepressed(3); },
                  [](const Input& i) { return i.mousereleased(3); },
                  [](const Input& i) { return i.mousedown(3); }},
        LatchCase{"gamepad_button",
                  [](Input& i) { i.dispatch_gamepad_button_down_event(15, 7, 1, 0); },
                  [](Input& i) { i.dispatch_gamepad_button_up_event(15, 7, 0, 0); },
                  [](const Input& i) { return i.gamepadpressed(15, 7); },
                  [](const Input& i) { return i.gamepadreleased(15, 7); },
                  [](const Input& i) { return i.gamepaddown(15, 7); }}),
    [](const testing::TestParamInfo<LatchCase>& info) { return info.param.name; });

// The hook reads the key state while it runs, so both flags show that the state was set before the
// hook was called.
TEST_F(InputSystem, TheStateIsUpdatedAndRoutedBeforeTheHostsHook) {
    bool pressed_in_hook = false;
    bool down_in_hook = false;
    host.on_input = [&] {
        pressed_in_hook = input.keypressed(97);
        down_in_hook = input.keydown(97);
    };
    input.dispatch_key_down_event(97, 4, false, input.mod_state, 2.5, 3);
    // The time 2.5 and window 3 given to the dispatch show up unchanged in the hook's record.
    EXPECT_EQ(calls, (Calls{"host se_input", "onkeydown 97 4 once none 2.5 3"}));
    EXPECT_TRUE(pressed_in_hook);
    EXPECT_TRUE(down_in_hook);
    EXPECT_EQ(routed, Calls{"io se_input"});
}

// Two ticks first expire the original press, so a later pressed result could only come from the
// repeat.
TEST_F(InputSystem, AnAutoRepeatIsDispatchedButChangesNoState) {
    key_down(97);
    tick();
    tick();
    // Clearing here leaves only the repeat's own calls to count.
    calls.clear();
    key_down(97, true);
    EXPECT_FALSE(input.keypressed(97));
    EXPECT_TRUE(input.keydown(97));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("onkeydown 97 1097 repeat ", 0), 0u) << calls[1];
    EXPECT_EQ(input.key_event->repeat, true);

    // Nor does a repeat of a key that is not held make it held.
    key_down(98, true);
    EXPECT_FALSE(input.keydown(98));
}

// Pad 16 has no state in this core, while pad 15 works in the latch cases; each kind of gamepad
// event has to fail its assertion before it stores or dispatches anything.
TEST_F(InputSystem, GamepadsWithoutStateAreRefusedWithNothingStoredOrDispatched) {
    struct Case {
        std::function<void()> dispatch;
        std::string condition;
    };
    const std::string reason =
        " ( gamepad with id 16 not pre-inited? Is gamepad_init_count too low, or the gamepad id "
        "not sequential from 0? )";
    std::vector<Case> cases = {
        {[&] { input.dispatch_gamepad_axis_event(16, 0, 0.5, 0); },
         "gamepad_axis_values.exists(gamepad)"},
        {[&] { input.dispatch_gamepad_button_down_event(16, 0, 1, 0); },
         "gamepad_button_pressed.exists(gamepad)"},
        {[&] { input.dispatch_gamepad_button_up_event(16, 0, 0, 0); },
         "gamepad_button_released.exists(gamepad)"},
    };
    // Each dispatch must throw; ADD_FAILURE records a case that returns normally without stopping
    // the loop.
    for (const Case& c : cases) {
        try {
            c.dispatch();
            ADD_FAILURE() << "no error for " << c.condition;
        } catch (const DebugError& e) {
            EXPECT_EQ(e.text(), "assertion(" + c.condition + reason + ")");
        }
    }
    // The failed dispatches left no hook call and no entry for pad 16 in any of the maps.
    EXPECT_EQ(calls, Calls{});
    EXPECT_EQ(input.gamepadaxis(16, 0), 0);
    EXPECT_FALSE(input.gamepaddown(16, 0));
    EXPECT_FALSE(input.gamepadpressed(16, 0));
    EXPECT_FALSE(input.gamepad_axis_values.contains(16));
    EXPECT_FALSE(input.gamepad_button_down.contains(16));

    // A negative id fails the same assertion; only the part of the text that names the id is
    // checked.
    try {
        input.dispatch_gamepad_axis_event(-1, 0, 0.5, 0);
        ADD_FAILURE() << "no error for -1";
    } catch (const DebugError& e) {
        EXPECT_NE(e.text().find("gamepad with id -1 not pre-inited?"), std::string::npos);
    }
}

// A device event goes through even for pad 20, which has no button or axis state, and leaves the
// button field unset.
TEST_F(InputSystem, DeviceEventsNeedNoGamepadState) {
    input.dispatch_gamepad_device_event(20, "pad", GamepadDeviceEventType::ge_device_added, 4);
    EXPECT_EQ(calls, (Calls{"host se_input", "ongamepaddevice 20 pad ge_device_added 4"}));
    EXPECT_EQ(input.gamepad_event->device_id, "pad");
    EXPECT_FALSE(input.gamepad_event->button.has_value());
}

// A removed device's own releases may never come (SDL holds a Guide release back and drops it
// with the device), and its number goes to the next device: the removal lets go of what the pad
// holds and sets its axes at rest, through the events a device gives, before it is dispatched.
TEST_F(InputSystem, ARemovedGamepadLetsGoOfItsButtonsAndAxesFirst) {
    // Pads 2 and 3 hold the same button and axis, so the test can later show that removing pad 2
    // leaves pad 3 alone.
    for (int32_t pad : {2, 3}) {
        input.dispatch_gamepad_button_down_event(pad, 5, 1, 1);
        input.dispatch_gamepad_axis_event(pad, 4, 1, 1);
    }
    input.dispatch_gamepad_button_down_event(2, 0, 1, 1);
    input.dispatch_gamepad_axis_event(2, 0, -0.5, 1);
    // Axis 3 is set to 0, which is already rest, so the removal must not send a release event for
    // it.
    input.dispatch_gamepad_axis_event(2, 3, 0, 1);
    // Two ticks let the press entries expire, so any released result after the removal comes from
    // the removal itself.
    tick();
    tick();
    calls.clear();
    routed.clear();
    std::vector<std::string> routed_kinds;
    // Records the gamepad event type of every routed input event, in order.
    host.on_event = [&](const loom::types::SystemEvent& event) {
        if (event.input) routed_kinds.push_back(to_string(event.input->gamepad->type));
    };
    // Starts true, so the test also fails if the hook never runs for the device event.
    bool held_at_removal = true;
    host.on_input = [&] {
        if (calls.back().starts_with("ongamepaddevice")) {
            held_at_removal = input.gamepaddown(2, 5) || input.gamepadaxis(2, 4) != 0;
        }
    };

    // The expected order is: button releases in button order (0, then 5), then axes set to 0 (0,
    // then 4), then the device event. Each carries the removal's time, 7.
    input.dispatch_gamepad_device_event(2, "pad", GamepadDeviceEventType::ge_device_removed, 7);
    EXPECT_EQ(calls, (Calls{"host se_input", "ongamepadup 2 0 0 7", "host se_input",
                            "ongamepadup 2 5 0 7", "host se_input", "ongamepadaxis 2 0 0 7",
                            "host se_input", "ongamepadaxis 2 4 0 7", "host se_input",
                            "ongamepaddevice 2 pad ge_device_removed 7"}))
        << "an axis already at rest is left alone";
    EXPECT_EQ(routed_kinds,
              (std::vector<std::string>{"ge_up", "ge_up", "ge_axis", "ge_axis", "ge_device"}));
    // All five events reached routing, not just the device event.
    EXPECT_EQ(routed.size(), 5u);
    EXPECT_FALSE(held_at_removal);
    for (int32_t button : {0, 5}) {
        EXPECT_FALSE(input.gamepaddown(2, button));
        // The releases made by the removal go through the normal latch, so the next tick still
        // sees them.
        EXPECT_TRUE(input.gamepadreleased(2, button)) << "seen by the next tick";
    }
    EXPECT_EQ(input.gamepadaxis(2, 0), 0);
    EXPECT_EQ(input.gamepadaxis(2, 4), 0);
    // Other pads keep theirs.
    EXPECT_TRUE(input.gamepaddown(3, 5));
    EXPECT_EQ(input.gamepadaxis(3, 4), 1);

    // Nothing is left for a second removal, nor held by a pad without state.
    for (int32_t pad : {2, 20}) {
        // After the first removal pad 2 holds nothing, and pad 20 never had state, so each gives
        // only the device event, and pad 20 raises no assertion here, unlike at 173.
        calls.clear();
        input.dispatch_gamepad_device_event(pad, "pad", GamepadDeviceEventType::ge_device_removed,
                                            8);
        EXPECT_EQ(calls, (Calls{"host se_input", "ongamepaddevice " + std::to_string(pad) +
                                                     " pad ge_device_removed 8"}));
    }
}

// A receiver that shuts the core down during a release ends the removal there.
TEST_F(InputSystem, ARemovalStopsWhenAReleaseShutsTheCoreDown) {
    // Two held buttons and a moved axis leave more than one event still to send after the first
    // one.
    input.dispatch_gamepad_button_down_event(1, 4, 1, 1);
    input.dispatch_gamepad_button_down_event(1, 6, 1, 1);
    input.dispatch_gamepad_axis_event(1, 2, 1, 1);
    calls.clear();
    // The first hook call marks the core as shut down, so nothing after that event is dispatched,
    // not even the device event.
    host.on_input = [&] { core->has_shutdown = true; };
    input.dispatch_gamepad_device_event(1, "pad", GamepadDeviceEventType::ge_device_removed, 2);
    EXPECT_EQ(calls, (Calls{"host se_input", "ongamepadup 1 4 0 2"}));
}

// Ticks do not reset an axis, and an axis that was never set reads 0.
TEST_F(InputSystem, AxisValuesStayUntilTheNextValue) {
    input.dispatch_gamepad_axis_event(3, 1, -0.25, 0);
    tick();
    tick();
    EXPECT_EQ(input.gamepadaxis(3, 1), -0.25);
    EXPECT_EQ(input.gamepadaxis(3, 2), 0);
    input.dispatch_gamepad_axis_event(3, 1, 1, 0);
    EXPECT_EQ(input.gamepadaxis(3, 1), 1);
}

// Ids 7 and 8 are counted once each however many downs arrive; an up for an id that is no longer
// down changes nothing.
TEST_F(InputSystem, FingersAreCountedOncePerTouchId) {
    std::vector<int32_t> count_in_hook;
    // Records touch_count as each hook sees it, one entry per dispatch.
    host.on_input = [&] { count_in_hook.push_back(input.touch_count); };
    input.dispatch_touch_down_event(0.1, 0.2, 0, 0, 7, 1);
    input.dispatch_touch_down_event(0.1, 0.2, 0, 0, 7, 1);
    input.dispatch_touch_down_event(0.5, 0.5, 0, 0, 8, 1);
    EXPECT_EQ(input.touch_count, 2);
    input.dispatch_touch_up_event(0.1, 0.2, 0, 0, 7, 2);
    EXPECT_EQ(input.touch_count, 1);
    // Hook trace: down 7 sees 1, the repeated down 7 sees 1, down 8 sees 2, up 7 sees 2 (the count
    // drops only after its hook), and the second up 7 sees 1.
    input.dispatch_touch_up_event(0.1, 0.2, 0, 0, 7, 2);
    EXPECT_EQ(input.touch_count, 1);
    // The hook of a finger going up still counts that finger.
    EXPECT_EQ(count_in_hook, (std::vector<int32_t>{1, 1, 2, 2, 1}));
}

TEST_F(InputSystem, EveryEventRefillsTheSameRecordsWithOnlyItsOwnFields) {
    // Keeps the envelope pointer so the test can check that every routed event carries this same
    // object.
    std::shared_ptr<loom::types::InputEvent> envelope = input.event;
    std::vector<std::string> routed_inputs;
    host.on_event = [&](const loom::types::SystemEvent& event) {
        // A different pointer would mean an event got a fresh record instead of reusing the shared
        // one.
        ASSERT_EQ(event.input, envelope);
        routed_inputs.push_back(event.input->to_string());
    };

    input.dispatch_mouse_move_event(5, 6, -1, 2, 0.5, 9);
    input.dispatch_mouse_wheel_event(0, -1, 1, 9);
    input.dispatch_key_down_event(97, 4, false, input.mod_state, 1.5, 9);
    input.dispatch_text_event("hé", 1, 2, TextEventType::te_edit, 2, 9);
    input.dispatch_touch_move_event(0.5, 0.25, 0.125, 0, 3, 2.5);
    input.dispatch_gamepad_button_down_event(2, 5, 1, 3);

    // Each record shows only its own event's fields; the wheel event's x and y are 0 even though
    // the move before it set 5 and 6, and touch and gamepad events carry window 0.
    EXPECT_EQ(
        routed_inputs,
        (std::vector<std::string>{
            R"({ "InputEvent":true, "type":"ie_mouse", "mouse":{ "MouseEvent":true, "type":"me_move", "x":5, "y":6, "button":0, "x_rel":-1, "y_rel":2, "wheel_x":0, "wheel_y":0 }, "window":9, "time":0.5 })",
            R"({ "InputEvent":true, "type":"ie_mouse", "mouse":{ "MouseEvent":true, "type":"me_wheel", "x":0, "y":0, "button":0, "x_rel":0, "y_rel":0, "wheel_x":0, "wheel_y":-1 }, "window":9, "time":1 })",
            R"({ "InputEvent":true, "type":"ie_key", "key":{ "KeyEvent":true, "type":"ke_down", "keycode":97, "scancode":4, "repeat":false, "mod":{ "ModState":true , "none":true } }, "window":9, "time":1.5 })",
            R"({ "InputEvent":true, "type":"ie_text", "text":{ "TextEvent":true, "type":"te_edit", "text":"hé", "start":1, "length":2 }, "window":9, "time":2 })",
            R"({ "InputEvent":true, "type":"ie_touch", "touch":{ "TouchEvent":true, "type":"te_move", "touch_id":3, "x":0.5, "y":0.25, "dx":0.125, "dy":0 }, "window":0, "time":2.5 })",
            R"({ "InputEvent":true, "type":"ie_gamepad", "gamepad":{ "GamepadEvent":true, "type":"ge_down", "gamepad":2, "axis":null, "button":5, "value":1, "device_id":"null", "device_event":"ge_unknown" }, "window":0, "time":3 })",
        }));
    EXPECT_EQ(input.event, envelope);
    // The key record's mod equals the system's mod_state passed in at 321.
    EXPECT_EQ(input.key_event->mod, input.mod_state);
    EXPECT_EQ(input.event->type, InputEventType::ie_gamepad);
}

// Shutdown leaves the held key and the modifier state as they were.
TEST_F(InputSystem, ShutdownKeepsTheState) {
    key_down(97);
    input.shutdown();
    EXPECT_TRUE(input.keydown(97));
    EXPECT_TRUE(input.mod_state->none);
}

}  // namespace
