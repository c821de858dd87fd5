/*
 * Declares the mouse record: position, relative movement, button and wheel, all plain values whose
 * defaults are zero and me_unknown.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/types/Enums.h"

namespace loom::types {

struct MouseEvent {
    MouseEventType type = MouseEventType::me_unknown;
    int32_t x = 0;
    int32_t y = 0;
    int32_t x_rel = 0;  // movement since the last mouse event
    int32_t y_rel = 0;
    int32_t button = 0;
    // The wheel amounts are doubles, unlike the integer position and movement fields.
    double wheel_x = 0;
    double wheel_y = 0;

    void set(MouseEventType type, int32_t x, int32_t y, int32_t x_rel, int32_t y_rel,
             int32_t button, double wheel_x, double wheel_y);
    std::string to_string() const;
};

}  // namespace loom::types
