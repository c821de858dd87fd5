/*
 * Refills one reused gamepad record in place as an axis motion, a button change or a device
 * change, resetting the fields the other kinds use so nothing from the previous event lingers.
 */
#include "engine/GamepadEvent.h"

#include <utility>

namespace kiln {

void GamepadEvent::set_axis(int32_t gamepad, int32_t axis, double value, double timestamp) {
    this->gamepad = gamepad;
    this->axis = axis;
    this->value = value;
    this->timestamp = timestamp;
    type = GamepadEventType::axis;
    state = InteractState::axis;
    // An axis event carries no button (-1) and no device id.
    button = -1;
    id.reset();
}

void GamepadEvent::set_button(int32_t gamepad, int32_t button, double value, InteractState state,
                              double timestamp) {
    this->gamepad = gamepad;
    this->button = button;
    this->value = value;
    this->state = state;
    this->timestamp = timestamp;
    type = GamepadEventType::button;
    axis = -1;
    id.reset();
}

void GamepadEvent::set_device(int32_t gamepad, std::string id, GamepadEventType type,
                              double timestamp) {
    this->gamepad = gamepad;
    this->id = std::move(id);
    this->type = type;
    this->timestamp = timestamp;
    // A device event carries no interact state, value, axis or button.
    state = InteractState::none;
    value = 0;
    axis = -1;
    button = -1;
}

}  // namespace kiln
