#pragma once

#include <optional>
#include <string>

#include "engine/InputEventType.h"
#include "engine/InteractState.h"

namespace kiln {

struct GamepadEvent;
struct KeyEvent;
struct MouseEvent;
struct TouchEvent;

// A named input that went down or up, with the event that fired it. The
// source pointers name the input system's reused records, not copies; at
// most one is set, the one `type` names.
struct InputEvent {
    std::string name;
    std::optional<InputEventType> type;
    std::optional<InteractState> state;
    const MouseEvent* mouse_event = nullptr;
    const KeyEvent* key_event = nullptr;
    const TouchEvent* touch_event = nullptr;
    const GamepadEvent* gamepad_event = nullptr;

    void set_key(std::string name, InteractState state, const KeyEvent* key_event);
    void set_mouse(std::string name, InteractState state, const MouseEvent* mouse_event);
    void set_touch(std::string name, InteractState state, const TouchEvent* touch_event);
    void set_gamepad(std::string name, InteractState state, const GamepadEvent* gamepad_event);
    void set_unknown(std::string name, InteractState state);
    void set_common(std::string name, InputEventType type, InteractState state);
    // Key first, then mouse: not the order of the fields.
    void set_events(const KeyEvent* key_event, const MouseEvent* mouse_event,
                    const TouchEvent* touch_event, const GamepadEvent* gamepad_event);
};

}  // namespace kiln
