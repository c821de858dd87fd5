/*
 * Refills the one named-input record in place. Each set_ method writes name, kind and state
 * through set_common, then gives set_events its source with null for the other three. A source
 * left over from the previous input therefore never survives: after set_mouse("jump", up, &m),
 * type is mouse, mouse_event is &m, and the rest are null.
 */
#include "engine/InputEvent.h"

#include <utility>

namespace kiln {

void InputEvent::set_key(std::string name, InteractState state, const KeyEvent* key_event) {
    set_common(std::move(name), InputEventType::key, state);
    set_events(key_event, nullptr, nullptr, nullptr);
}

void InputEvent::set_mouse(std::string name, InteractState state, const MouseEvent* mouse_event) {
    set_common(std::move(name), InputEventType::mouse, state);
    set_events(nullptr, mouse_event, nullptr, nullptr);
}

void InputEvent::set_touch(std::string name, InteractState state, const TouchEvent* touch_event) {
    set_common(std::move(name), InputEventType::touch, state);
    set_events(nullptr, nullptr, touch_event, nullptr);
}

void InputEvent::set_gamepad(std::string name, InteractState state,
                             const GamepadEvent* gamepad_event) {
    set_common(std::move(name), InputEventType::gamepad, state);
    set_events(nullptr, nullptr, nullptr, gamepad_event);
}

// With no source, every pointer is cleared, so type unknown always comes with four nulls.
void InputEvent::set_unknown(std::string name, InteractState state) {
    set_common(std::move(name), InputEventType::unknown, state);
    set_events(nullptr, nullptr, nullptr, nullptr);
}

void InputEvent::set_common(std::string name, InputEventType type, InteractState state) {
    // The name came by value and is moved on twice, so a temporary from the caller is never
    // copied.
    this->name = std::move(name);
    this->type = type;
    this->state = state;
}

void InputEvent::set_events(const KeyEvent* key_event, const MouseEvent* mouse_event,
                            const TouchEvent* touch_event, const GamepadEvent* gamepad_event) {
    this->key_event = key_event;
    this->mouse_event = mouse_event;
    this->touch_event = touch_event;
    this->gamepad_event = gamepad_event;
}

}  // namespace kiln
