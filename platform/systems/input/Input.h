#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/types/Enums.h"
#include "platform/types/GamepadEvent.h"
#include "platform/types/InputEvent.h"
#include "platform/types/KeyEvent.h"
#include "platform/types/ModState.h"
#include "platform/types/MouseEvent.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/TextEvent.h"
#include "platform/types/TouchEvent.h"

namespace loom {
class Loom;
}

namespace loom::systems::input {

// The platform input system: the first stop of every keyboard, text, mouse,
// touch and gamepad event. Each dispatch updates the device state kept for
// polling, refills the one reused record of its kind and the envelope, routes
// the envelope through the platform core and then calls the host's hook.
//
// Pressed and released maps hold false from the event until the next tick's
// latch, true until the one after, and then lose the entry; queries only test
// whether an entry exists. So every press and release is seen by exactly one
// host tick.
class Input {
public:
    using Flags = std::map<int32_t, bool>;
    using PadFlags = std::map<int32_t, Flags>;
    using PadValues = std::map<int32_t, std::map<int32_t, double>>;

    explicit Input(Loom* app);

    Loom* app = nullptr;
    // Gamepad numbers 0 to gamepad_init_count - 1 have state.
    int32_t gamepad_init_count = 16;

    // Reused for every dispatched event; receivers copy what they keep.
    std::shared_ptr<types::InputEvent> event;
    std::shared_ptr<types::KeyEvent> key_event;
    std::shared_ptr<types::TextEvent> text_event;
    std::shared_ptr<types::MouseEvent> mouse_event;
    std::shared_ptr<types::TouchEvent> touch_event;
    std::shared_ptr<types::GamepadEvent> gamepad_event;
    // The one modifier record, overwritten by the event translation before
    // every key dispatch.
    std::shared_ptr<types::ModState> mod_state;

    Flags key_code_down;
    Flags key_code_pressed;
    Flags key_code_released;
    Flags scan_code_down;
    Flags scan_code_pressed;
    Flags scan_code_released;
    Flags mouse_button_down;
    Flags mouse_button_pressed;
    Flags mouse_button_released;
    PadFlags gamepad_button_down;
    PadFlags gamepad_button_pressed;
    PadFlags gamepad_button_released;
    PadValues gamepad_axis_values;
    int32_t touch_count = 0;
    Flags touches_down;

    void shutdown();

    bool keypressed(int32_t keycode) const;
    bool keyreleased(int32_t keycode) const;
    bool keydown(int32_t keycode) const;
    bool scanpressed(int32_t scancode) const;
    bool scanreleased(int32_t scancode) const;
    bool scandown(int32_t scancode) const;
    bool mousepressed(int32_t button) const;
    bool mousereleased(int32_t button) const;
    bool mousedown(int32_t button) const;
    bool gamepadpressed(int32_t gamepad, int32_t button) const;
    bool gamepadreleased(int32_t gamepad, int32_t button) const;
    bool gamepaddown(int32_t gamepad, int32_t button) const;
    // 0 for an axis or gamepad that never reported.
    double gamepadaxis(int32_t gamepad, int32_t axis) const;

    // An auto-repeat (`repeat`) is dispatched but changes no state.
    void dispatch_key_down_event(int32_t keycode, int32_t scancode, bool repeat,
                                 std::shared_ptr<types::ModState> mod, double timestamp,
                                 int32_t window_id);
    void dispatch_key_up_event(int32_t keycode, int32_t scancode, bool repeat,
                               std::shared_ptr<types::ModState> mod, double timestamp,
                               int32_t window_id);
    void dispatch_text_event(const std::string& text, int32_t start, int32_t length,
                             types::TextEventType type, double timestamp, int32_t window_id);
    void dispatch_mouse_move_event(int32_t x, int32_t y, int32_t xrel, int32_t yrel,
                                   double timestamp, int32_t window_id);
    void dispatch_mouse_down_event(int32_t x, int32_t y, int32_t button, double timestamp,
                                   int32_t window_id);
    void dispatch_mouse_up_event(int32_t x, int32_t y, int32_t button, double timestamp,
                                 int32_t window_id);
    void dispatch_mouse_wheel_event(double x, double y, double timestamp, int32_t window_id);
    void dispatch_touch_down_event(double x, double y, double dx, double dy, int32_t touch_id,
                                   double timestamp);
    void dispatch_touch_up_event(double x, double y, double dx, double dy, int32_t touch_id,
                                 double timestamp);
    void dispatch_touch_move_event(double x, double y, double dx, double dy, int32_t touch_id,
                                   double timestamp);
    // The axis and button events accept only gamepad numbers that have state:
    // any other is an assertion error, and nothing is stored or dispatched.
    void dispatch_gamepad_axis_event(int32_t gamepad, int32_t axis, double value, double timestamp);
    void dispatch_gamepad_button_down_event(int32_t gamepad, int32_t button, double value,
                                            double timestamp);
    void dispatch_gamepad_button_up_event(int32_t gamepad, int32_t button, double value,
                                          double timestamp);
    // A removal first lets go of every button the gamepad holds and sets each axis off rest back
    // to 0, through the events a device gives (buttons first): SDL may never send the device's
    // last release (it holds a Guide release back for a moment), and the gamepad number goes to
    // the next device plugged in. The removal itself is not dispatched when a receiver shuts the
    // core down meanwhile.
    void dispatch_gamepad_device_event(int32_t gamepad, const std::string& id,
                                       types::GamepadDeviceEventType type, double timestamp);
    // Lets go of every key and mouse button held down, each through the release event a device
    // would give (keys first, mouse ups at x, y): the window lost the devices, whose own releases
    // then go elsewhere. Stops when a receiver shuts the core down.
    void release_held(int32_t x, int32_t y, std::shared_ptr<types::ModState> mod,
                      double timestamp, int32_t window_id);

    // A tick advances the latches; every other event is ignored.
    void onevent(const types::SystemEvent& event);

private:
    // The scancode of each key held down, by keycode, so that a release can name both.
    std::map<int32_t, int32_t> held_keys_;

    // Stops when a receiver shuts the core down.
    void release_gamepad(int32_t gamepad, double timestamp);
    void update_keystate();
    void update_gamepadstate();
    void update_mousestate();
};

}  // namespace loom::systems::input
