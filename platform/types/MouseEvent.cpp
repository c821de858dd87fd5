/*
 * Fills every mouse field in one call and prints them through text::Record: integers for position,
 * button and movement, and numbers for the wheel.
 */
#include "platform/types/MouseEvent.h"

#include "platform/text/Record.h"

namespace loom::types {

// No field is optional, so each call overwrites all eight and nothing from the previous event
// remains.
void MouseEvent::set(MouseEventType type, int32_t x, int32_t y, int32_t x_rel, int32_t y_rel,
                     int32_t button, double wheel_x, double wheel_y) {
    this->type = type;
    this->x = x;
    this->y = y;
    this->x_rel = x_rel;
    this->y_rel = y_rel;
    this->button = button;
    this->wheel_x = wheel_x;
    this->wheel_y = wheel_y;
}

std::string MouseEvent::to_string() const {
    // `button` prints before the relative movement.
    return text::Record("MouseEvent")
        .text("type", types::to_string(type))
        .integer("x", x)
        .integer("y", y)
        .integer("button", button)
        .integer("x_rel", x_rel)
        .integer("y_rel", y_rel)
        .number("wheel_x", wheel_x)
        .number("wheel_y", wheel_y)
        .str();
}

}  // namespace loom::types
