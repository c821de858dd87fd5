/*
 * Refills one mouse event in place: each setter overwrites timestamp, window, state, button and
 * all four coordinates, so no field keeps a value from an earlier kind of event. Presses and moves
 * also write the position into the shared pos vector; a wheel turn leaves it at the last pointer
 * position.
 */
#include "engine/MouseEvent.h"

#include <cmath>

#include "platform/text/Number.h"

namespace kiln {

void MouseEvent::set_press(int32_t x, int32_t y, int32_t button, InteractState state,
                           double timestamp, int32_t window_id) {
    this->x = x;
    this->y = y;
    this->button = button;
    this->state = state;
    this->timestamp = timestamp;
    this->window_id = window_id;
    // A press has no motion of its own.
    x_rel = 0;
    y_rel = 0;
    pos->set_xy(x, y);
}

void MouseEvent::set_move(int32_t x, int32_t y, int32_t x_rel, int32_t y_rel, double timestamp,
                          int32_t window_id) {
    this->x = x;
    this->y = y;
    this->x_rel = x_rel;
    this->y_rel = y_rel;
    this->timestamp = timestamp;
    this->window_id = window_id;
    state = InteractState::move;
    button = 0;
    pos->set_xy(x, y);
}

void MouseEvent::set_wheel(double x, double y, double timestamp, int32_t window_id) {
    this->x = loom::text::to_int32(std::floor(x));
    this->y = loom::text::to_int32(std::floor(y));
    x_rel = 0;
    y_rel = 0;
    state = InteractState::wheel;
    button = 0;
    this->timestamp = timestamp;
    this->window_id = window_id;
}

}  // namespace kiln
