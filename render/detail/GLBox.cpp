#include "render/detail/GLBox.h"

#include <algorithm>
#include <cmath>

namespace pigment::detail {

namespace {

// Edges are held to +-2^30, which GL's integers hold with room to spare.
constexpr double reach = 1073741824.0;

bool within(double value) {
    return value >= -reach && value <= reach;
}

double edge(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -reach, reach);
}

int32_t whole(double value) {
    return static_cast<int32_t>(std::trunc(value));
}

// Two edges held to the range may lie 2^31 apart, one more than a size holds.
int32_t size(double value) {
    if (value >= 2147483647.0) return 2147483647;
    return std::max(0, whole(value));
}

// One axis of the box, from its start, its length and its end.
void axis(double start, double length, double end, int32_t& at, int32_t& extent) {
    if (within(start) && within(length) && within(end)) {
        at = whole(start);
        extent = size(length);
        return;
    }
    if (std::isnan(length)) {
        at = whole(edge(start));
        extent = 0;
        return;
    }
    if (std::isnan(start)) {
        at = 0;
        extent = size(edge(length));
        return;
    }
    const double from = edge(start);
    at = whole(from);
    extent = size(edge(end) - from);
}

}  // namespace

GLBox gl_box(double x, double y, double w, double h, double area_h) {
    GLBox box;
    axis(x, w, x + w, box.x, box.w);
    axis(area_h - (y + h), h, area_h - y, box.y, box.h);
    return box;
}

}  // namespace pigment::detail
