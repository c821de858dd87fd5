/*
 * Refills the input envelope in place. Every setter goes through reset, which clears all five
 * device pointers before writing the type, window and time, and then stores the one record it was
 * given. The records are held by shared_ptr and moved in, so the envelope shares them with whoever
 * passed them. Printing nests each present record's own text inside the envelope's.
 */
#include "platform/types/InputEvent.h"

#include <utility>

#include "platform/text/Record.h"

namespace loom::types {

// Drops only the envelope's hold on each record; the records live on wherever else they are
// shared.
void InputEvent::clear_devices() {
    key.reset();
    text.reset();
    mouse.reset();
    touch.reset();
    gamepad.reset();
}

// Clearing first keeps a record from the previous event from appearing next to the new type, for
// example a mouse record after a key event.
void InputEvent::reset(InputEventType type, int32_t window_id, double timestamp) {
    clear_devices();
    this->type = type;
    this->window_id = window_id;
    this->timestamp = timestamp;
}

// reset has to come before the move: it clears `key`, so storing the new record first would lose
// it.
void InputEvent::set_key(std::shared_ptr<KeyEvent> key, int32_t window_id, double timestamp) {
    reset(InputEventType::ie_key, window_id, timestamp);
    this->key = std::move(key);
}

void InputEvent::set_text(std::shared_ptr<TextEvent> text, int32_t window_id, double timestamp) {
    reset(InputEventType::ie_text, window_id, timestamp);
    this->text = std::move(text);
}

void InputEvent::set_mouse(std::shared_ptr<MouseEvent> mouse, int32_t window_id, double timestamp) {
    reset(InputEventType::ie_mouse, window_id, timestamp);
    this->mouse = std::move(mouse);
}

void InputEvent::set_touch(std::shared_ptr<TouchEvent> touch, double timestamp) {
    reset(InputEventType::ie_touch, 0, timestamp);
    this->touch = std::move(touch);
}

void InputEvent::set_gamepad(std::shared_ptr<GamepadEvent> gamepad, double timestamp) {
    reset(InputEventType::ie_gamepad, 0, timestamp);
    this->gamepad = std::move(gamepad);
}

std::string InputEvent::to_string() const {
    text::Record record("InputEvent");
    record.text("type", types::to_string(type));
    // Absent device records are left out.
    if (key) record.raw("key", key->to_string());
    if (text) record.raw("text", text->to_string());
    if (mouse) record.raw("mouse", mouse->to_string());
    if (touch) record.raw("touch", touch->to_string());
    if (gamepad) record.raw("gamepad", gamepad->to_string());
    // The window and time come after the device records in the printed form.
    return record.integer("window", window_id).number("time", timestamp).str();
}

}  // namespace loom::types
