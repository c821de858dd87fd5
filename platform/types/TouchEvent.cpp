/*
 * Fills every touch field in one call and prints them through text::Record: the finger as an
 * integer, and the position and movement as numbers.
 */
#include "platform/types/TouchEvent.h"

#include "platform/text/Record.h"

namespace loom::types {

// Overwrites all six fields, so no value from an earlier touch remains.
void TouchEvent::set(TouchEventType type, int32_t touch_id, double x, double y, double dx,
                     double dy) {
    this->type = type;
    this->touch_id = touch_id;
    this->x = x;
    this->y = y;
    this->dx = dx;
    this->dy = dy;
}

std::string TouchEvent::to_string() const {
    return text::Record("TouchEvent")
        .text("type", types::to_string(type))
        .integer("touch_id", touch_id)
        .number("x", x)
        .number("y", y)
        .number("dx", dx)
        .number("dy", dy)
        .str();
}

}  // namespace loom::types
