#pragma once

#include <cstdint>

#include "render/geometry/CircleGeometryOptions.h"

namespace pigment::geometry {

// The parameters that circles, rings and arcs lay out from.
struct RoundShape {
    double x = 0;
    double y = 0;
    double rx = 32;
    double ry = 32;
    int32_t steps = 0;
    double start_angle = 0;
    double end_angle = 360;
};

// Reads the options, writing the defaults of the angles and the segment count back.
RoundShape round_shape(CircleGeometryOptions& options);

// Whether radii and count describe a shape: a NaN radius or a negative count would lay
// out points from values that mean nothing. A negative radius mirrors the shape.
bool lays_out(double rx, double ry, int32_t steps);

// The vertical radius over the horizontal one, as a divisor that is never 0.
double ellipse_ratio(double rx, double ry);

}  // namespace pigment::geometry
