/*
 * Drives the engine's input layer through its platform handlers and checks, in order, the events
 * it raises on the engine emitter. A bound key, mouse button or gamepad button raises one named
 * down or up event per bound name before its own raw event, while a key repeat raises only the raw
 * event. Named state is read through inputdown, inputpressed and inputreleased, and process
 * advances it one update at a time. Raw device queries are answered from the platform input
 * object, and init clears all bindings and named state.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Emitter.h"
#include "engine/EngineEvent.h"
#include "engine/Input.h"
#include "utilities/base/DebugError.h"
#include "platform/systems/input/Input.h"

namespace {

using kiln::EngineEvent;
using kiln::InputEvent;
using kiln::InteractState;
using loom::types::GamepadDeviceEventType;
using loom::types::TextEventType;

// Keycodes used both for bindings and as keys of the platform's state maps.
constexpr int32_t kA = 97, kB = 98;

// Logs every input event raised on the engine emitter: the id, and for a named
// input its name and state.
class InputTest : public testing::Test {
protected:
    // init runs first, giving each test empty bindings and named state.
    void SetUp() override {
        input.init();
        // A handler goes on every id from keydown through gamepaddevice, so the log shows each
        // raised event by its number.
        for (int32_t id = EngineEvent::keydown; id <= EngineEvent::gamepaddevice; ++id) {
            emitter.on(id, kiln::Emitter::Handler([this, id](const std::any& data) {
                           std::string entry = std::to_string(id);
                           if (id == EngineEvent::inputdown || id == EngineEvent::inputup) {
                               auto* named = std::any_cast<const InputEvent*>(data);
                               entry += ":" + named->name;
                               if (named->state == InteractState::down) {
                                   // Captures inputpressed at the moment a named down is raised,
                                   // showing the press is already visible to listeners before any
                                   // process call.
                                   pressed_during_down.push_back(input.inputpressed(named->name));
                               }
                           }
                           log.push_back(entry);
                       }));
        }
    }

    void key_down(int32_t key, bool repeat = false) {
        input.onkeydown(key, 4, repeat, device.mod_state, 0.5, 1);
    }
    void key_up(int32_t key) { input.onkeyup(key, 4, false, device.mod_state, 0.6, 1); }

    // Members are built in declaration order, so device and emitter exist before input takes a
    // pointer to one and a reference to the other.
    loom::systems::input::Input device{nullptr};
    kiln::Emitter emitter;
    kiln::Input input{nullptr, emitter, &device};
    std::vector<std::string> log;
    std::vector<bool> pressed_during_down;
};

TEST_F(InputTest, OneKeyBoundToTwoNamesRaisesBothBeforeTheKeyEvent) {
    input.bind_key("jump", kA);
    input.bind_key("confirm", kA);
    key_down(kA);
    // Names come in the order of the bindings map.
    EXPECT_EQ(log, (std::vector<std::string>{"15:confirm", "15:jump", "12"}));
    EXPECT_TRUE(input.inputdown("jump"));
    EXPECT_TRUE(input.inputdown("confirm"));
    EXPECT_EQ(input.input_event.key_event, &input.key_event);
    EXPECT_EQ(input.input_event.type, kiln::InputEventType::key);

    log.clear();
    key_up(kA);
    EXPECT_EQ(log, (std::vector<std::string>{"16:confirm", "16:jump", "13"}));
    EXPECT_FALSE(input.inputdown("jump"));
    // After the up, inputreleased holds while inputdown is false; a name never bound reads false
    // rather than failing.
    EXPECT_TRUE(input.inputreleased("jump"));
    EXPECT_FALSE(input.inputdown("never-bound"));
}

TEST_F(InputTest, ANameBoundToTwoKeysGoesUpWithEitherKey) {
    input.bind_key("move", kA);
    input.bind_key("move", kB);
    key_down(kA);
    // process keeps the fresh press visible for this update.
    input.process();
    EXPECT_EQ(input.named_input_pressed["move"], true);
    // Pressing the name's second key while the name is already down does not press it again; the
    // pressed flag reads false afterwards.
    key_down(kB);
    EXPECT_EQ(input.named_input_pressed["move"], false);
    // Named state is kept per name, not per key, so releasing either key releases the name.
    key_up(kA);
    EXPECT_FALSE(input.inputdown("move"));  // although kB is still held
}

TEST_F(InputTest, AKeyRepeatIsRaisedButFiresNoNamedInput) {
    input.bind_key("jump", kA);
    key_down(kA);
    // Two updates let the original press expire, so a repeat could only show up as a new press.
    input.process();
    input.process();
    EXPECT_FALSE(input.inputpressed("jump"));
    log.clear();
    // A repeat raises just the raw key event and leaves the name down.
    key_down(kA, true);
    EXPECT_EQ(log, (std::vector<std::string>{"12"}));
    EXPECT_TRUE(input.key_event.repeat);
    EXPECT_FALSE(input.inputpressed("jump"));
    EXPECT_TRUE(input.inputdown("jump"));
}

TEST_F(InputTest, APressIsVisibleToExactlyOneUpdate) {
    input.bind_mouse("fire", 1);
    input.onmousedown(5, 6, 1, 0.1, 1);
    // The press is already visible while its named event is being raised.
    EXPECT_EQ(pressed_during_down, (std::vector<bool>{true}));
    input.process();  // the next update sees it
    EXPECT_TRUE(input.inputpressed("fire"));
    input.process();  // the one after does not
    EXPECT_FALSE(input.inputpressed("fire"));
    EXPECT_TRUE(input.inputdown("fire"));
    EXPECT_EQ(input.input_event.mouse_event, &input.mouse_event);
}

TEST_F(InputTest, GamepadBindingsMayBeLimitedToOneGamepad) {
    // The third argument limits the binding to that gamepad index; left out, any gamepad matches.
    input.bind_gamepad("pad1", 3, 1);
    input.bind_gamepad("any", 3);
    // Gamepad 0 matches only the unrestricted binding.
    input.ongamepaddown(0, 3, 1.0, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"15:any", "25"}));
    log.clear();
    input.ongamepaddown(1, 3, 1.0, 0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"15:any", "15:pad1", "25"}));
    EXPECT_EQ(input.input_event.gamepad_event, &input.gamepad_event);

    // Binding again replaces the gamepad.
    input.bind_gamepad("pad1", 3, 0);
    log.clear();
    // pad1 now answers gamepad 0 only, so an up on gamepad 1 releases just "any".
    input.ongamepadup(1, 3, 0.0, 0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"16:any", "26"}));
}

TEST_F(InputTest, TheWheelReleasesOnlyNamesBoundToButtonZero) {
    input.bind_mouse("left", 1);
    // A wheel event fills the mouse record with button 0, so a name bound to button 1 gets no up
    // event.
    input.onmousewheel(0, 1.5, 0.1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"20"}));
    input.bind_mouse("zero", 0);
    log.clear();
    // Once a name is bound to button 0 the wheel raises its up event; y is -0.5 rounded down to
    // -1.
    input.onmousewheel(0, -0.5, 0.2, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"16:zero", "20"}));
    EXPECT_EQ(input.mouse_event.y, -1);
}

TEST_F(InputTest, EveryHandlerRaisesItsEvent) {
    // Each handler raises its event even with no bindings, and the log follows the call order.
    input.onmousemove(1, 2, 3, 4, 0.1, 1);
    input.onmouseup(1, 2, 1, 0.1, 1);
    input.ontouchdown(0.1, 0.2, 0, 0, 1, 0.1);
    input.ontouchmove(0.1, 0.2, 0, 0, 1, 0.1);
    input.ontouchup(0.1, 0.2, 0, 0, 1, 0.1);
    input.ongamepadaxis(0, 1, 0.5, 0.1);
    // The platform kind te_input becomes the engine's input kind.
    input.ontextinput("a", 0, 1, TextEventType::te_input, 0.1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"19", "18", "21", "23", "22", "24", "14"}));
    EXPECT_EQ(input.touch_event.state, InteractState::up);
    EXPECT_EQ(input.text_event.type, kiln::TextEventType::input);
}

TEST_F(InputTest, TextOfAnUnknownKindDoesNothingAtAll) {
    input.ontextinput("ab", 0, 2, TextEventType::te_edit, 0.1, 1);
    // An unknown text kind raises nothing and leaves the previous text record as it was.
    input.ontextinput("zz", 5, 5, TextEventType::te_unknown, 0.2, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"14"}));
    EXPECT_EQ(input.text_event.text, "ab");
    EXPECT_EQ(input.text_event.type, kiln::TextEventType::edit);
}

TEST_F(InputTest, GamepadDeviceKinds) {
    struct Case {
        GamepadDeviceEventType platform;
        kiln::GamepadEventType engine;
    };
    for (Case c :
         {Case{GamepadDeviceEventType::ge_device_added, kiln::GamepadEventType::device_added},
          Case{GamepadDeviceEventType::ge_device_removed, kiln::GamepadEventType::device_removed},
          Case{GamepadDeviceEventType::ge_device_remapped, kiln::GamepadEventType::device_remapped},
          Case{GamepadDeviceEventType::ge_unknown, kiln::GamepadEventType::unknown}}) {
        // Each device event maps the platform kind to the engine kind, sets state none and raises
        // one event, the unknown kind included.
        input.ongamepaddevice(2, "id", c.platform, 0.1);
        EXPECT_EQ(input.gamepad_event.type, c.engine);
        EXPECT_EQ(input.gamepad_event.state, InteractState::none);
    }
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(InputTest, DeviceQueriesAreThePlatformsAnswers) {
    // The engine's device queries read these platform maps, indexed by gamepad first and then by
    // button or axis.
    device.key_code_down[kA] = true;
    device.scan_code_pressed[4] = false;
    device.mouse_button_released[2] = true;
    device.gamepad_button_down[1][3] = true;
    device.gamepad_axis_values[1][0] = 0.25;
    EXPECT_TRUE(input.keydown(kA));
    EXPECT_FALSE(input.keypressed(kA));
    EXPECT_TRUE(input.scanpressed(4));
    EXPECT_TRUE(input.mousereleased(2));
    EXPECT_TRUE(input.gamepaddown(1, 3));
    EXPECT_FALSE(input.gamepadpressed(1, 3));
    EXPECT_EQ(input.gamepadaxis(1, 0), 0.25);

    // With no platform input object, a device query throws a null assertion naming the missing
    // input.
    kiln::Input detached(nullptr, emitter, nullptr);
    try {
        detached.keydown(kA);
        FAIL() << "no assertion";
    } catch (const kiln::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(core.app.input was null)");
    }
}

TEST_F(InputTest, InitForgetsBindingsAndNamedState) {
    input.bind_key("jump", kA);
    key_down(kA);
    // init drops bindings and named state but keeps the emitter's handlers, so the same key then
    // raises only its raw event.
    input.init();
    EXPECT_FALSE(input.inputdown("jump"));
    EXPECT_FALSE(input.inputpressed("jump"));
    log.clear();
    key_down(kA);
    EXPECT_EQ(log, (std::vector<std::string>{"12"}));
}

}  // namespace
