#pragma once

#include <cstdint>

namespace pigment::detail {

// A rectangle as GL's scissor and viewport calls take it: whole pixels from the bottom-left.
struct GLBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const GLBox&) const = default;
};

// The rectangle (x, y, w, h), whose y runs down from the top of an area `area_h` high, as GL's
// box from that area's bottom: (x, area_h - (y + h), w, h), each value truncated toward zero.
// GL refuses a negative size, so a negative or NaN size gives an empty box; a NaN position is 0.
// Along an axis whose values pass +-2^30 the box is taken by its edges, each brought into that
// range, so that a huge box still covers the area and nothing wraps.
GLBox gl_box(double x, double y, double w, double h, double area_h);

}  // namespace pigment::detail
