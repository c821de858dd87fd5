/*
 * Refills a touch event in place, moving its one position vector to the new point rather than
 * replacing it.
 */
#include "engine/TouchEvent.h"

namespace kiln {

void TouchEvent::set(double x, double y, double dx, double dy, int32_t touch_id,
                     InteractState state, double timestamp) {
    this->x = x;
    this->y = y;
    this->dx = dx;
    this->dy = dy;
    this->touch_id = touch_id;
    this->state = state;
    this->timestamp = timestamp;
    pos->set_xy(x, y);
}

}  // namespace kiln
