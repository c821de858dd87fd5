/*
 * Checks how the SDL runtime module turns hand-built SDL events into host hook calls and system
 * events, covering mouse, keys, text, touch, windows, controllers and app lifecycle. hooks_for
 * gives one packed event to both handle_input_ev and handle_window_ev, then keeps only the
 * recorded calls that begin with "on". Window system events reach host.on_event, which this
 * fixture records separately in windows. The tests share runtime->window_dpr and the core's input
 * state, so a case can see what an earlier event left held.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/modules/sdl/Runtime.h"
#include "platform/types/Enums.h"
#include "tests/platform/modules/sdl/SdlRuntimeFixture.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::pack;
using loom::types::SystemEventType;

// SDL events built by hand (the only way to choose their timestamps) and
// handed to the module's translation; the host records what arrives.
class EventTranslation : public cellarnix::test::SdlRuntimeTest {
protected:
    EventTranslation() {
        make();
        // Events without a window part are not recorded, so windows lists only the window events
        // that were dispatched.
        host.on_event = [this](const loom::types::SystemEvent& event) {
            if (event.window) windows.push_back(event.window->to_string());
        };
    }

    // The host's input hooks for one event, without the routing lines.
    Calls hooks_for(const SDL_Event& event) {
        // calls is cleared first so only this event's records remain. Each event goes to both
        // handlers because hooks_for does not look at its kind.
        calls.clear();
        runtime->handle_input_ev(pack(event));
        runtime->handle_window_ev(pack(event));
        Calls hooks;
        // rfind(prefix, 0) == 0 is a prefix test: routing lines are dropped and hook lines are
        // kept.
        for (const std::string& call : calls) {
            if (call.rfind("on", 0) == 0) hooks.push_back(call);
        }
        return hooks;
    }

    std::vector<std::string> windows;
};

// A timestamp of 1500 ms shows in the hook as 1.5 seconds, followed by window 2.
SDL_Event motion(int32_t x, int32_t y, int32_t xrel, int32_t yrel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = 1500;
    event.motion.windowID = 2;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

TEST_F(EventTranslation, MousePositionsArePixelsAtThePixelRatio) {
    struct Case {
        double dpr;
        SDL_Event event;
        std::string hook;
    };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.timestamp = 2;
    down.button.windowID = 1;
    down.button.button = 3;
    down.button.x = 3;
    down.button.y = 5;
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.timestamp = 250;
    wheel.wheel.windowID = 1;
    wheel.wheel.y = -1;
    // Positions and relative moves are multiplied by the ratio and come out rounded down: 3 × 1.5
    // = 4.5 gives 4, 5 × 1.5 = 7.5 gives 7, and -1 × 1.5 = -1.5 gives -2. Wheel amounts are not
    // scaled: y -1 stays -1 at ratio 2. Timestamps 2 and 250 ms become 0.002 and 0.25.
    std::vector<Case> cases = {
        {1.0, motion(100, 50, -3, 2), "onmousemove 100 50 -3 2 1.5 2"},
        {2.0, motion(100, 50, -3, 2), "onmousemove 200 100 -6 4 1.5 2"},
        {1.5, motion(3, 1, -1, 0), "onmousemove 4 1 -2 0 1.5 2"},
        {1.5, down, "onmousedown 4 7 3 0.002 1"},
        {1.5, up, "onmouseup 4 7 3 0.002 1"},
        {2.0, wheel, "onmousewheel 0 -1 0.25 1"},
    };
    for (const Case& c : cases) {
        // The ratio is set before each case because the translation reads it when the event
        // arrives.
        runtime->window_dpr = c.dpr;
        EXPECT_EQ(hooks_for(c.event), Calls{c.hook});
    }
}

TEST_F(EventTranslation, KeyModifiersFillTheOneSharedRecord) {
    struct Case {
        Uint16 mask;
        std::string mod;
    };
    // Expected text lists the side-specific keys first and then the combined flags, for example
    // lshift plus rctrl gives "lshift+rctrl+ctrl+shift". Lock and mode flags add no combined flag.
    std::vector<Case> cases = {
        {KMOD_NONE, "none"},
        {KMOD_LSHIFT, "lshift+shift"},
        {KMOD_LSHIFT | KMOD_RCTRL, "lshift+rctrl+ctrl+shift"},
        {KMOD_NUM, "num"},
        {KMOD_RSHIFT | KMOD_LCTRL | KMOD_LALT | KMOD_RGUI,
         "rshift+lctrl+lalt+rmeta+ctrl+shift+alt+meta"},
        {KMOD_CAPS | KMOD_MODE | KMOD_RALT | KMOD_LGUI, "ralt+lmeta+caps+mode+alt+meta"},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.timestamp = 3000;
        event.key.windowID = 1;
        event.key.keysym.sym = SDLK_a;
        event.key.keysym.scancode = SDL_SCANCODE_A;
        event.key.keysym.mod = c.mask;
        // 97 is SDLK_a and 4 is SDL_SCANCODE_A. The 3000 ms timestamp becomes 3, and a zero repeat
        // shows as "once".
        EXPECT_EQ(hooks_for(event), Calls{"onkeydown 97 4 once " + c.mod + " 3 1"});
        // The key event's modifier record compares equal to the input system's mod_state after
        // each case, so they match.
        EXPECT_EQ(core->input->key_event->mod, core->input->mod_state);
    }
}

TEST_F(EventTranslation, KeyRepeatsAndReleasesKeepTheirFlags) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.timestamp = 10;
    event.key.windowID = 4;
    event.key.repeat = 1;
    event.key.keysym.scancode = SDL_SCANCODE_F1;
    event.key.keysym.sym = SDLK_F1;
    // SDLK_F1 is 1073741882 and its scancode is 58, and 10 ms becomes 0.01. A nonzero repeat shows
    // as "repeat".
    EXPECT_EQ(hooks_for(event), Calls{"onkeydown 1073741882 58 repeat none 0.01 4"});
    event.key.type = SDL_KEYUP;
    event.key.repeat = 0;
    // The key-up hook shows "once" because repeat was cleared to 0 before it.
    EXPECT_EQ(hooks_for(event), Calls{"onkeyup 1073741882 58 once none 0.01 4"});
}

TEST_F(EventTranslation, TextKeepsItsRangeOnlyWhileEdited) {
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    edit.edit.timestamp = 20;
    edit.edit.windowID = 1;
    edit.edit.start = 2;
    edit.edit.length = 3;
    std::strcpy(edit.edit.text, "héllo");
    // The UTF-8 text passes through unchanged. The edit's start 2 and length 3 are reported with
    // te_edit.
    EXPECT_EQ(hooks_for(edit), Calls{"ontextinput héllo 2 3 te_edit 0.02 1"});

    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    input.text.timestamp = 20;
    input.text.windowID = 1;
    std::strcpy(input.text.text, "ok");
    // Plain text input reports its range as 0 0.
    EXPECT_EQ(hooks_for(input), Calls{"ontextinput ok 0 0 te_input 0.02 1"});

    // A text that fills its field without a terminator ends at the field.
    std::memset(input.text.text, 'x', sizeof input.text.text);
    // 32 is the size of SDL's text field, so exactly that many bytes come through.
    EXPECT_EQ(hooks_for(input),
              Calls{"ontextinput " + std::string(32, 'x') + " 0 0 te_input 0.02 1"});
}

TEST_F(EventTranslation, FingersPassTheLow32BitsOfTheirIdAndNoWindow) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.timestamp = 5;
    finger.tfinger.touchId = 9;
    // Only the low 32 bits of this id are passed on, so the hook shows finger 5. dy stays 0 and 5
    // ms becomes 0.005.
    finger.tfinger.fingerId = 0x100000005;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    finger.tfinger.dx = -0.125f;
    EXPECT_EQ(hooks_for(finger), Calls{"ontouchdown 0.5 0.25 -0.125 0 5 0.005"});
    finger.type = SDL_FINGERMOTION;
    EXPECT_EQ(hooks_for(finger), Calls{"ontouchmove 0.5 0.25 -0.125 0 5 0.005"});
    finger.type = SDL_FINGERUP;
    EXPECT_EQ(hooks_for(finger), Calls{"ontouchup 0.5 0.25 -0.125 0 5 0.005"});
    // Touch events carry window id 0 because SDL finger events name no window.
    EXPECT_EQ(core->input->event->window_id, 0);
}

TEST_F(EventTranslation, WindowEventsReachTheCoreAndResizesSetThePixelSize) {
    struct Case {
        Uint8 id;
        int32_t data1, data2;
        std::vector<std::string> dispatched;
    };
    // Only resized, moved and close produce a dispatched window event, each with data1 and data2
    // as x and y and 1250 ms as 1.25. Ids 0 and 15 dispatch nothing.
    std::vector<Case> cases = {
        {SDL_WINDOWEVENT_RESIZED,
         800,
         600,
         {R"({ "WindowEvent":true, "type":"we_resized", "window":3, "x":800, "y":600, "time":1.25 })"}},
        {SDL_WINDOWEVENT_MOVED,
         10,
         20,
         {R"({ "WindowEvent":true, "type":"we_moved", "window":3, "x":10, "y":20, "time":1.25 })"}},
        {SDL_WINDOWEVENT_CLOSE,
         0,
         0,
         {R"({ "WindowEvent":true, "type":"we_close", "window":3, "x":0, "y":0, "time":1.25 })"}},
        {0, 1, 1, {}},
        {15, 1, 1, {}},
    };
    for (const Case& c : cases) {
        windows.clear();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.timestamp = 1250;
        event.window.windowID = 3;
        event.window.event = c.id;
        event.window.data1 = c.data1;
        event.window.data2 = c.data2;
        // No window event calls an input hook.
        EXPECT_EQ(hooks_for(event), Calls{});
        EXPECT_EQ(windows, c.dispatched) << int(c.id);
    }
    // Only the resize set the size.
    EXPECT_EQ(runtime->window_width(), 800);
    EXPECT_EQ(runtime->window_height(), 600);
}

// A window that loses the focus or is minimised lets go of every key and button held, through
// the hooks a real release calls, before its own event is dispatched: the devices' own releases
// go to another window then. Nothing more is released the next time.
TEST_F(EventTranslation, LosingTheFocusOrMinimisingReleasesWhatIsHeldFirst) {
    // Records the window event's type along with whether mouse button 1 or key a was still held at
    // the moment of dispatch.
    host.on_event = [this](const loom::types::SystemEvent& event) {
        if (!event.window) return;
        windows.push_back(loom::types::to_string(event.window->type) + " held " +
                          (core->input->mousedown(1) || core->input->keydown(SDLK_a) ? "yes" : "no"));
    };
    for (Uint8 kind : {Uint8{SDL_WINDOWEVENT_FOCUS_LOST}, Uint8{SDL_WINDOWEVENT_MINIMIZED}}) {
        windows.clear();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = 3;
        key.key.keysym.sym = SDLK_a;
        key.key.keysym.scancode = SDL_SCANCODE_A;
        hooks_for(key);
        SDL_Event button{};
        button.type = SDL_MOUSEBUTTONDOWN;
        button.button.windowID = 3;
        // Mouse buttons 1 and 3 are pressed so that two button releases are expected.
        for (Uint8 pressed : {Uint8{1}, Uint8{3}}) {
            button.button.button = pressed;
            hooks_for(button);
        }
        SDL_Event lost{};
        lost.type = SDL_WINDOWEVENT;
        lost.window.timestamp = 1250;
        lost.window.windowID = 3;
        lost.window.event = kind;
        // The window event has no position, so the synthetic releases carry the mouse position
        // that SDL_GetMouseState reports.
        Calls hooks = hooks_for(lost);
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        // Expected order is the key release first, then button 1 and then button 3, each stamped
        // 1.25 and window 3.
        ASSERT_EQ(hooks.size(), 3u) << int(kind);
        EXPECT_EQ(hooks[0].rfind("onkeyup 97 4 once ", 0), 0u) << hooks[0];
        EXPECT_TRUE(hooks[0].ends_with(" 1.25 3")) << hooks[0];
        EXPECT_EQ(hooks[1], "onmouseup " + at + " 1 1.25 3");
        EXPECT_EQ(hooks[2], "onmouseup " + at + " 3 1.25 3");
        EXPECT_EQ(windows.size(), 1u);
        // "held no" shows that the releases ran before the window event reached the host.
        EXPECT_TRUE(windows.front().ends_with(" held no")) << windows.front();
        // Released as a real release: seen by the next tick's queries.
        EXPECT_TRUE(core->input->mousereleased(1));
        EXPECT_TRUE(core->input->keyreleased(SDLK_a));
        EXPECT_FALSE(core->input->scandown(SDL_SCANCODE_A));
        // A second identical event releases nothing because nothing is held any more.
        EXPECT_EQ(hooks_for(lost), Calls{});
    }
}

TEST_F(EventTranslation, EventsOfOtherKindsAreIgnored) {
    // None of these types produces a hook, a window event or even a routing line.
    for (Uint32 type : {Uint32{SDL_JOYHATMOTION}, Uint32{SDL_JOYBALLMOTION}, Uint32{SDL_USEREVENT},
                        Uint32{SDL_QUIT}, Uint32{SDL_KEYMAPCHANGED}}) {
        SDL_Event event{};
        event.type = type;
        EXPECT_EQ(hooks_for(event), Calls{});
    }
    EXPECT_EQ(windows, std::vector<std::string>{});
    EXPECT_EQ(calls, Calls{});
}

// Instance 40 was never claimed, so its controller button, joystick button and removal all produce
// nothing.
TEST_F(EventTranslation, ControllerEventsOfAnUnknownDeviceAreDropped) {
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = 40;
    button.cbutton.button = 1;
    EXPECT_EQ(hooks_for(button), Calls{});
    button.type = SDL_JOYBUTTONDOWN;
    EXPECT_EQ(hooks_for(button), Calls{});
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 40;
    EXPECT_EQ(hooks_for(removed), Calls{});
}

TEST_F(EventTranslation, LifecycleEventsBecomeSystemEventsOnlyThroughTheWatch) {
    struct Case {
        Uint32 type;
        int32_t result;
        std::string routed;
    };
    std::vector<Case> cases = {
        {SDL_APP_LOWMEMORY, 1, "host se_app_lowmemory"},
        {SDL_APP_WILLENTERBACKGROUND, 1, "host se_app_willenterbackground"},
        {SDL_APP_DIDENTERBACKGROUND, 1, "host se_app_didenterbackground"},
        {SDL_APP_WILLENTERFOREGROUND, 1, "host se_app_willenterforeground"},
        {SDL_APP_DIDENTERFOREGROUND, 1, "host se_app_didenterforeground"},
        {SDL_KEYDOWN, 0, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        SDL_Event event{};
        event.type = c.type;
        // event_watch returns 1 and routes a host line for the five app lifecycle types. It
        // returns 0 with no call for a key event.
        EXPECT_EQ(runtime->event_watch(pack(event)), c.result);
        EXPECT_EQ(calls, c.routed.empty() ? Calls{} : Calls{c.routed});
    }
    SDL_Event event{};
    event.type = SDL_APP_LOWMEMORY;
    EXPECT_EQ(hooks_for(event), Calls{}) << "the translation itself ignores them";
    EXPECT_EQ(calls, Calls{});
}

}  // namespace
