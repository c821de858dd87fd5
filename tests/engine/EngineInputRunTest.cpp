#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Game.h"
#include "engine/GamepadEvent.h"
#include "engine/Input.h"
#include "engine/InputEvent.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Timer.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"
#include "tests/support/SdlEvents.h"
#include "tests/platform/LoomHarness.h"

namespace {

using cellarnix::test::push;
using cellarnix::test::push_button;
using cellarnix::test::push_key;
using cellarnix::test::push_window;

using cellarnix::test::Calls;
using kiln::Kiln;

// The named inputs the games below bind, on a key and a mouse button, and their press.
void bind_jump_and_fire() {
    Kiln::input->bind_key("jump", SDLK_SPACE);
    Kiln::input->bind_mouse("fire", SDL_BUTTON_LEFT);
}

void press_jump_and_fire() {
    push_key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
}

// A game that counts its frames and records what it hears.
class RecordingGame : public kiln::Game {
public:
    Calls calls;
    int frames = 0;
};

// Runs the game's whole life in a working folder of its own.
void run(const std::shared_ptr<kiln::Game>& game) {
    // SDL holds back device input while no window of the program has the keyboard focus, which
    // nothing guarantees under Xvfb.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    cellarnix::test::WorkingFolder folder;
    Calls routed;
    loom::systems::io::IO::set_module_factory([&](loom::Loom* app) {
        return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), routed);
    });
    kiln::Game::main(game);
    loom::systems::io::IO::set_module_factory(nullptr);
}

// Records the game's input hooks and the named inputs on the engine emitter. Its ticks push
// real SDL events, one step per rendered frame, and end the run by asking for shutdown.
class InputGame : public RecordingGame {
public:
    void ready() override {
        // The press is held across frames: other windows on the test display take the focus.
        // First, since it drops what is queued.
        cellarnix::test::keep_only_pushed_devices();
        cellarnix::test::attach_virtual_pad();
        if (testing::Test::HasFatalFailure()) return;

        bind_jump_and_fire();
        Kiln::input->bind_gamepad("start", SDL_CONTROLLER_BUTTON_START);
        for (int32_t id : {kiln::EngineEvent::inputdown, kiln::EngineEvent::inputup}) {
            Kiln::on(id, Kiln::Handler([this, id](const std::any& data) {
                         auto* event = std::any_cast<const kiln::InputEvent*>(data);
                         calls.push_back("event " + std::to_string(id) + " " + event->name);
                     }));
        }
    }
    void onrender() override {
        ++frames;
        switch (frames) {
            case 2:
                press_jump_and_fire();
                break;
            case 3:
                // Pressed from its event until the end of the next update.
                pressed_seen = Kiln::input->inputpressed("jump") && Kiln::input->inputdown("fire");
                break;
            case 4:
                push_key(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE);
                push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
                if (SDL_NumJoysticks() > 0) {
                    SDL_Joystick* pad = SDL_JoystickFromPlayerIndex(0);
                    if (!pad) pad = SDL_JoystickOpen(0);
                    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
                    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384);
                }
                break;
            case 8:
                Kiln::shutdown();
                break;
            default:
                break;
        }
    }
    void oninputdown(const kiln::InputEvent& event) override { calls.push_back("oninputdown " + event.name); }
    void oninputup(const kiln::InputEvent& event) override { calls.push_back("oninputup " + event.name); }
    void onkeydown(const kiln::KeyEvent& event) override {
        calls.push_back("onkeydown " + std::to_string(event.keycode));
    }
    void onmousedown(const kiln::MouseEvent& event) override {
        calls.push_back("onmousedown " + std::to_string(event.button));
    }
    void ongamepaddown(const kiln::GamepadEvent& event) override {
        calls.push_back("ongamepaddown " + std::to_string(event.button));
    }
    void ongamepadaxis(const kiln::GamepadEvent& /*event*/) override {
        if (!axis_seen) calls.push_back("ongamepadaxis");
        axis_seen = true;
    }

    bool pressed_seen = false;
    bool axis_seen = false;
};

// Named inputs bound to a key, a mouse button and a gamepad button reach the game's hooks and
// the engine emitter from real SDL events through the whole engine.
TEST(EngineInputRun, NamedBindingsReachTheGameAndTheEmitterFromSdlEvents) {
    auto game = std::make_shared<InputGame>();
    run(game);

    auto has = [&](const std::string& call) {
        return std::find(game->calls.begin(), game->calls.end(), call) != game->calls.end();
    };
    for (const char* call : {"event 15 jump", "oninputdown jump", "onkeydown 32", "event 15 fire",
                             "oninputdown fire", "onmousedown 1", "event 16 jump", "oninputup jump",
                             "event 16 fire", "oninputup fire", "event 15 start",
                             "oninputdown start", "ongamepaddown 6", "ongamepadaxis"}) {
        EXPECT_TRUE(has(call)) << call;
    }
    // The emitter hears a named input before the game's hook does.
    auto at = [&](const std::string& call) {
        return std::find(game->calls.begin(), game->calls.end(), call) - game->calls.begin();
    };
    EXPECT_LT(at("event 15 jump"), at("oninputdown jump"));
    EXPECT_TRUE(game->pressed_seen);
}

// A key and a mouse button held while the window loses the focus: their releases go to another
// window, so the engine lets go of them itself, and the game and the named inputs follow.
class FocusGame : public RecordingGame {
public:
    void ready() override {
        cellarnix::test::keep_only_pushed_devices();
        bind_jump_and_fire();
    }
    void onrender() override {
        ++frames;
        switch (frames) {
            case 2:
                press_jump_and_fire();
                break;
            case 3:
                held = Kiln::input->inputdown("fire") && Kiln::input->inputdown("jump");
                push_window(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
                break;
            case 4:
                down_after = Kiln::input->inputdown("fire") || Kiln::input->inputdown("jump") ||
                             Kiln::input->mousedown(SDL_BUTTON_LEFT) ||
                             Kiln::input->keydown(SDLK_SPACE);
                Kiln::shutdown();
                break;
            default:
                break;
        }
    }
    void oninputup(const kiln::InputEvent& event) override { calls.push_back("oninputup " + event.name); }
    void onkeyup(const kiln::KeyEvent& event) override {
        calls.push_back("onkeyup " + std::to_string(event.keycode));
    }
    void onmouseup(const kiln::MouseEvent& event) override {
        calls.push_back("onmouseup " + std::to_string(event.button));
    }

    bool held = false;
    bool down_after = true;
};

TEST(EngineInputRun, LosingTheFocusReleasesHeldKeysButtonsAndNamedInputs) {
    auto game = std::make_shared<FocusGame>();
    run(game);

    EXPECT_TRUE(game->held);
    EXPECT_FALSE(game->down_after);
    EXPECT_EQ(game->calls, (Calls{"oninputup jump", "onkeyup 32", "oninputup fire", "onmouseup 1"}));
}

// Pads plugged in and out under a running engine, each tapped on a button and unplugged at once:
// SDL holds a Guide release back for a moment and drops it with the device. A pad that gets a
// freed number (the lowest) must start at rest, and so must the names bound to the buttons. One
// step per rendered frame, so that each is pumped before the next.
class UnplugGame : public RecordingGame {
public:
    // A virtual pad has no touchpad, so its button is not mapped.
    static constexpr int32_t buttons = SDL_CONTROLLER_BUTTON_TOUCHPAD;

    void ready() override {
        cellarnix::test::keep_only_pushed_devices();
        for (int32_t button = 0; button < buttons; ++button) {
            Kiln::input->bind_gamepad(name(button), button);
        }
        // One pad for each button ...
        for (int32_t button = 0; button < buttons; ++button) {
            plug(1);
            tap_and_unplug({button});
        }
        // ... then three, unplugged in turn.
        plug(3);
        tap_and_unplug(std::vector<int32_t>(3, SDL_CONTROLLER_BUTTON_GUIDE));
        plug(3);
        steps.push_back([] { Kiln::shutdown(); });
    }
    void onrender() override {
        if (static_cast<size_t>(frames) < steps.size()) steps[static_cast<size_t>(frames)]();
        ++frames;
    }

    Calls found;  // what a pad or a name reported held when it should not
    int checked = 0;

private:
    static std::string name(int32_t button) { return "button " + std::to_string(button); }

    // Plugs `count` pads in; once they are added, each must start at rest.
    void plug(int count) {
        steps.push_back([this, count] {
            pads.clear();
            for (int k = 0; k < count; ++k) {
                pads.push_back(cellarnix::test::attach_full_pad());
            }
        });
        steps.push_back([this, count] {
            for (int32_t number = 0; number < count; ++number) {
                std::string held = cellarnix::test::pad_off_rest(*Kiln::input, number);
                if (!held.empty()) found.push_back("pad " + std::to_string(number) + held);
            }
            for (int32_t button = 0; button < buttons; ++button) {
                if (Kiln::input->inputdown(name(button))) found.push_back(name(button) + " named");
            }
            ++checked;
        });
    }

    // Taps the pads in turn, pad k on `taps[k]` with a stick and a trigger pushed all the way, and
    // unplugs each in the frame that hears its release, before SDL lets a held-back Guide release
    // through.
    void tap_and_unplug(const std::vector<int32_t>& taps) {
        for (size_t k = 0; k < taps.size(); ++k) {
            const auto number = static_cast<int32_t>(k);
            const int32_t button = taps[k];
            steps.push_back([this, k, button] {
                SDL_Joystick* pad = SDL_JoystickFromInstanceID(pads[k]);
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
                SDL_JoystickSetVirtualButton(pad, button, 1);
            });
            steps.push_back([this, k, number, button] {
                if (!Kiln::input->gamepaddown(number, button) ||
                    !Kiln::input->inputdown(name(button))) {
                    found.push_back("the press of " + name(button) + " was not heard");
                }
                SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pads[k]), button, 0);
            });
            steps.push_back([this, k] { cellarnix::test::detach_virtual(pads[k]); });
        }
    }

    std::vector<SDL_JoystickID> pads;
    std::vector<std::function<void()>> steps;
};

TEST(EngineInputRun, APadUnpluggedRightAfterATapLeavesNothingHeldForTheNextPad) {
    auto game = std::make_shared<UnplugGame>();
    run(game);

    EXPECT_EQ(game->found, Calls{});
    EXPECT_EQ(game->checked, UnplugGame::buttons + 2) << "every pad plugged in was looked at";
}

}  // namespace
