#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types/Enums.h"
#include "platform/types/GamepadEvent.h"
#include "platform/types/KeyEvent.h"
#include "platform/types/MouseEvent.h"
#include "platform/types/TextEvent.h"
#include "platform/types/TouchEvent.h"

namespace loom::types {

// The input envelope. After a setter exactly the device record that matches
// `type` is present (the one the setter was given), after `reset` none is.
// The input system owns one instance and refills it for every input event; a
// receiver copies what it keeps.
struct InputEvent {
    InputEventType type = InputEventType::ie_unknown;
    double timestamp = 0;  // seconds
    int32_t window_id = -1;
    std::shared_ptr<KeyEvent> key;
    std::shared_ptr<TextEvent> text;
    std::shared_ptr<MouseEvent> mouse;
    std::shared_ptr<TouchEvent> touch;
    std::shared_ptr<GamepadEvent> gamepad;

    void reset(InputEventType type, int32_t window_id, double timestamp);
    void set_key(std::shared_ptr<KeyEvent> key, int32_t window_id, double timestamp);
    void set_text(std::shared_ptr<TextEvent> text, int32_t window_id, double timestamp);
    void set_mouse(std::shared_ptr<MouseEvent> mouse, int32_t window_id, double timestamp);
    // Touches and gamepads belong to no window: `window_id` becomes 0.
    void set_touch(std::shared_ptr<TouchEvent> touch, double timestamp);
    void set_gamepad(std::shared_ptr<GamepadEvent> gamepad, double timestamp);

    std::string to_string() const;

private:
    void clear_devices();
};

}  // namespace loom::types
