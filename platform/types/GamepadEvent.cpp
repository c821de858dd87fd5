/*
 * Fills and prints the gamepad record. Each setter writes the fields of one kind of event and
 * resets the optional fields of the other kinds, so a refilled instance carries nothing from its
 * previous kind. Printing goes through text::Record: absent numbers go to its optional writer, and
 * absent device fields are replaced by fixed text.
 */
#include "platform/types/GamepadEvent.h"

#include <utility>

#include "platform/text/Record.h"

namespace loom::types {

// Sets ge_axis itself. Without the resets below, `button`, `device_id` and `device_event` from an
// earlier event would survive the refill.
void GamepadEvent::set_axis(int32_t gamepad, int32_t axis, double value) {
    type = GamepadEventType::ge_axis;
    this->gamepad = gamepad;
    this->axis = axis;
    this->value = value;
    button.reset();
    device_id.reset();
    device_event.reset();
}

void GamepadEvent::set_button(GamepadEventType type, int32_t gamepad, int32_t button,
                              double value) {
    this->type = type;
    this->gamepad = gamepad;
    this->button = button;
    this->value = value;
    axis.reset();
    device_id.reset();
    device_event.reset();
}

// Unlike the other two setters, this one also resets `value`, since a device change carries no
// position.
void GamepadEvent::set_device(int32_t gamepad, std::string device_id,
                              GamepadDeviceEventType device_event) {
    type = GamepadEventType::ge_device;
    this->gamepad = gamepad;
    this->device_id = std::move(device_id);
    this->device_event = device_event;
    axis.reset();
    button.reset();
    value.reset();
}

// An absent `device_id` prints as the text "null" and an absent `device_event` as ge_unknown, so
// both fields are always written.
std::string GamepadEvent::to_string() const {
    return text::Record("GamepadEvent")
        .text("type", types::to_string(type))
        .integer("gamepad", gamepad)
        .optional_number("axis", axis)
        .optional_number("button", button)
        .optional_number("value", value)
        .text("device_id", device_id.value_or("null"))
        .text("device_event",
              types::to_string(device_event.value_or(GamepadDeviceEventType::ge_unknown)))
        .str();
}

}  // namespace loom::types
