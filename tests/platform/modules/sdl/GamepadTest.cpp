#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/sdl/Runtime.h"
#include "platform/sdl/Glue.h"
#include "tests/platform/modules/sdl/SdlRuntimeFixture.h"
#include "tests/support/SdlEvents.h"

namespace {

using cellarnix::test::attach_full_pad;
using cellarnix::test::attach_virtual;
using cellarnix::test::Calls;
using cellarnix::test::detach_virtual;

// Real device events from SDL's virtual joysticks, polled from SDL's queue
// and handed to the module's translation.
class Gamepads : public cellarnix::test::SdlRuntimeTest {
protected:
    Gamepads() { make(); }

    SDL_Joystick* controller_joystick(int32_t number) {
        return SDL_GameControllerGetJoystick(runtime->gamepads.at(number));
    }

    // Hands every pending SDL event to the translation; returns the gamepad
    // hooks of the given kind that were called, without their timestamps.
    Calls pump(const std::string& kind = "ongamepad") {
        calls.clear();
        SDL_PumpEvents();
        for (auto event = loom::sdl::sdl_poll_event(); event.type() != 0;
             event = loom::sdl::sdl_poll_event()) {
            runtime->handle_input_ev(event);
        }
        Calls hooks;
        for (const std::string& call : calls) {
            if (call.rfind(kind, 0) == 0) hooks.push_back(call.substr(0, call.rfind(' ')));
        }
        return hooks;
    }

    std::string held(int32_t number) const {
        return cellarnix::test::pad_off_rest(*core->input, number);
    }

    // Presses `button` and lets it go again, each seen by one pump, with a stick and a trigger
    // pushed all the way meanwhile; then unplugs the pad at once, before SDL lets a Guide release
    // it holds back through, and returns the hooks of the removal's pump.
    Calls tap_and_unplug(SDL_JoystickID pad, int32_t number, SDL_GameControllerButton button) {
        SDL_Joystick* joystick = controller_joystick(number);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        EXPECT_EQ(pump("ongamepaddown"), Calls{"ongamepaddown " + std::to_string(number) + " " +
                                               std::to_string(button) + " 1"});
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        pump();
        detach_virtual(pad);
        return pump();
    }
};

TEST_F(Gamepads, AControllerIsOpenedAndItsInputArrivesOnceAsControllerEvents) {
    attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "virtual pad");
    EXPECT_EQ(pump(), Calls{"ongamepaddevice 0 virtual pad ge_device_added"});
    ASSERT_NE(runtime->gamepads.at(0), nullptr);
    EXPECT_TRUE(runtime->joysticks.empty());

    SDL_Joystick* joystick = controller_joystick(0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_EQ(pump("ongamepad"), Calls{"ongamepaddown 0 1 1"});
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 0);
    EXPECT_EQ(pump("ongamepad"), Calls{"ongamepadup 0 1 0"});

    struct Case {
        Sint16 raw;
        std::string value;
    };
    for (const Case& c :
         std::vector<Case>{{-32768, "-1"}, {32767, "1"}, {0, "1.52590218966964e-05"}}) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        EXPECT_EQ(pump("ongamepadaxis"), Calls{"ongamepadaxis 0 0 " + c.value});
    }
}

TEST_F(Gamepads, APlainJoystickIsOpenedPassesItsOwnEventsAndIsClosedWhenRemoved) {
    SDL_JoystickID stick = attach_virtual(SDL_JOYSTICK_TYPE_UNKNOWN, "stick");
    EXPECT_EQ(pump(), Calls{"ongamepaddevice 0 stick ge_device_added"});
    SDL_Joystick* joystick = runtime->joysticks.at(0);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(runtime->gamepads.empty());

    pump();  // SDL's first report of every axis
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_UP);
    EXPECT_EQ(pump(), Calls{}) << "hats have no gamepad event";
    SDL_JoystickSetVirtualButton(joystick, 4, 1);
    EXPECT_EQ(pump("ongamepaddown"), Calls{"ongamepaddown 0 4 1"});
    SDL_JoystickSetVirtualAxis(joystick, 2, 32767);
    EXPECT_EQ(pump("ongamepadaxis"), Calls{"ongamepadaxis 0 2 1"});

    detach_virtual(stick);
    EXPECT_EQ(pump("ongamepaddevice"), Calls{"ongamepaddevice 0 stick ge_device_removed"});
    EXPECT_TRUE(runtime->joysticks.empty());
}

TEST_F(Gamepads, AReconnectedControllerKeepsItsNumberHoweverOftenItReturns) {
    SDL_JoystickID first = attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "first");
    attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "second");
    EXPECT_EQ(pump("ongamepaddevice"), (Calls{"ongamepaddevice 0 first ge_device_added",
                                              "ongamepaddevice 1 second ge_device_added"}));

    for (int round = 0; round < 20; ++round) {
        detach_virtual(first);
        EXPECT_EQ(pump(), Calls{"ongamepaddevice 0 first ge_device_removed"});
        first = attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "first");
        EXPECT_EQ(pump(), Calls{"ongamepaddevice 0 first ge_device_added"});
        SDL_JoystickSetVirtualButton(controller_joystick(0), SDL_CONTROLLER_BUTTON_A, 1);
        EXPECT_EQ(pump(), Calls{"ongamepaddown 0 0 1"}) << "round " << round;
        SDL_JoystickSetVirtualButton(controller_joystick(0), SDL_CONTROLLER_BUTTON_A, 0);
        pump();
    }
    EXPECT_GE(first, 16) << "SDL's own number has run past the input system's";

    SDL_JoystickSetVirtualButton(controller_joystick(1), SDL_CONTROLLER_BUTTON_X, 1);
    EXPECT_EQ(pump(), Calls{"ongamepaddown 1 2 1"});
    EXPECT_TRUE(core->input->gamepaddown(1, 2));
}

TEST_F(Gamepads, DevicesPastSixteenAreLeftOutWithALogLine) {
    for (int k = 0; k < 17; ++k) attach_virtual(SDL_JOYSTICK_TYPE_UNKNOWN, "stick");
    Calls added = pump("ongamepaddevice");
    ASSERT_EQ(added.size(), 16u);
    EXPECT_EQ(added.front(), "ongamepaddevice 0 stick ge_device_added");
    EXPECT_EQ(added.back(), "ongamepaddevice 15 stick ge_device_added");
    EXPECT_EQ(lines, Calls{"  i / runtime / sdl / Could not add gamepad, all 16 gamepad numbers "
                           "are in use : `stick`"});

    // The seventeenth's input goes nowhere, and nothing fails.
    SDL_Joystick* extra = SDL_JoystickOpen(16);
    ASSERT_NE(extra, nullptr);
    SDL_JoystickSetVirtualButton(extra, 0, 1);
    EXPECT_EQ(pump("ongamepaddown"), Calls{});
    SDL_JoystickClose(extra);
}

// SDL holds a Guide release back for a moment and never sends it once the device is gone. The
// removal lets go of what the pad still holds and sets its axes at rest, through the events a
// device gives, before the removal itself; the next pad to get the number starts at rest.
TEST_F(Gamepads, APadUnpluggedRightAfterATapLeavesNothingHeldForTheNextPad) {
    // A virtual pad has no touchpad, so its button is not mapped.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_TOUCHPAD; ++button) {
        SCOPED_TRACE("button " + std::to_string(button));
        SDL_JoystickID pad = attach_full_pad();
        ASSERT_EQ(pump("ongamepaddevice"), Calls{"ongamepaddevice 0 pad ge_device_added"});
        EXPECT_EQ(held(0), "") << "a new pad that pressed nothing";

        Calls removal = tap_and_unplug(pad, 0, static_cast<SDL_GameControllerButton>(button));
        ASSERT_FALSE(removal.empty());
        EXPECT_EQ(removal.back(), "ongamepaddevice 0 pad ge_device_removed");
        EXPECT_EQ(held(0), "");
        // Released as a real release: seen by the next tick's queries.
        EXPECT_TRUE(core->input->gamepadreleased(0, button));
    }
    attach_full_pad();
    pump();
    EXPECT_EQ(held(0), "") << "the pad plugged in last";
}

TEST_F(Gamepads, PadsUnpluggedInTurnAfterATapLeaveNothingHeldForTheNextPads) {
    std::vector<SDL_JoystickID> pads;
    for (int k = 0; k < 3; ++k) pads.push_back(attach_full_pad());
    ASSERT_EQ(pump("ongamepaddevice").size(), 3u);
    for (int32_t number = 0; number < 3; ++number) {
        Calls removal =
            tap_and_unplug(pads[static_cast<size_t>(number)], number, SDL_CONTROLLER_BUTTON_GUIDE);
        ASSERT_FALSE(removal.empty());
        EXPECT_EQ(removal.back(),
                  "ongamepaddevice " + std::to_string(number) + " pad ge_device_removed");
    }

    for (int k = 0; k < 3; ++k) attach_full_pad();
    ASSERT_EQ(pump("ongamepaddevice").size(), 3u);
    for (int32_t number = 0; number < 3; ++number) {
        EXPECT_EQ(held(number), "") << "new pad " << number;
    }
}

}  // namespace
