#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cellarnix::test {

// Real SDL events put on SDL's queue, as the devices would: the runtime's loop picks them up.
inline void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

inline void push_key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    push(event);
}

// A press or release of `button` at (x, y).
inline void push_button(Uint32 type, Uint8 button, Sint32 x = 10, Sint32 y = 20) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

inline void push_motion(Sint32 x, Sint32 y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

// A turn of the wheel by `y` notches.
inline void push_wheel(int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(event);
}

// A key released after its press, as one tap.
inline void push_tap(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    push_key(SDL_KEYDOWN, sym, scancode, mod);
    push_key(SDL_KEYUP, sym, scancode, mod);
}

// A window event of `kind` carrying a size.
inline void push_window(SDL_WindowEventID kind, int32_t width, int32_t height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = width;
    event.window.data2 = height;
    push(event);
}

// Pushed mouse and window events name no window; the display's own name the window under its
// pointer, or the window that lost the focus.
inline int SDLCALL only_pushed_devices(void*, SDL_Event* event) {
    switch (event->type) {
        case SDL_MOUSEMOTION: return event->motion.windowID == 0;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event->button.windowID == 0;
        case SDL_MOUSEWHEEL: return event->wheel.windowID == 0;
        case SDL_WINDOWEVENT:
            if (event->window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
                event->window.event != SDL_WINDOWEVENT_MINIMIZED) {
                return 1;
            }
            return event->window.windowID == 0;
        default: return 1;
    }
}

// From now on only the test's pushed events move the mouse or take the focus away (which lets
// go of every key and button held): the display's own pointer enters and leaves the window, and
// the focus moves, as other programs' windows come and go. Drops the events queued so far.
inline void keep_only_pushed_devices() { SDL_SetEventFilter(only_pushed_devices, nullptr); }

// A virtual device of `type` with six axes and a hat, as if one were plugged in: its SDL instance
// id, or -1.
inline SDL_JoystickID attach_virtual(SDL_JoystickType type, const char* name, Uint16 buttons = 15) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = 6;
    desc.nbuttons = buttons;
    desc.nhats = 1;
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

// A virtual game controller with every button a controller can have.
inline SDL_JoystickID attach_full_pad() {
    return attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "pad", SDL_CONTROLLER_BUTTON_MAX);
}

// A virtual game controller, as if one were plugged in.
inline void attach_virtual_pad() {
    ASSERT_GE(attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "pad"), 0);
}

// Unplugs the virtual device that has SDL instance id `instance`.
inline void detach_virtual(SDL_JoystickID instance) {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
            EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
            return;
        }
    }
    ADD_FAILURE() << "no device " << instance;
}

// What gamepad `number` reports held or off rest through `input` (the platform's or the
// engine's input system); empty for a pad at rest.
template <class Input>
std::string pad_off_rest(const Input& input, int32_t number) {
    std::string found;
    for (int32_t button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (input.gamepaddown(number, button)) found += " button " + std::to_string(button);
    }
    for (int32_t axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        double value = input.gamepadaxis(number, axis);
        if (value != 0) found += " axis " + std::to_string(axis) + " at " + std::to_string(value);
    }
    return found;
}

inline void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}

}  // namespace cellarnix::test
