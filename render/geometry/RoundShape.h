#pragma once

#include <cstdint>
#include <string_view>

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

// The circle's segment count: the steps scaled by the share of a full turn between the angles
// (degrees), rounded up and held to the 32-bit range (NaN gives 0).
int32_t circle_segments(double start_angle, double end_angle, int32_t steps);

// How many vertices a circle, or a ring, lays out from these values.
int64_t circle_vertices(const RoundShape& shape);
int64_t ring_vertices(const RoundShape& shape);

// The most vertices one shape laid out from a count (a circle, ring or arc, the drawing
// helpers' regular polygon) may have. No ordinary drawing comes near it; a count past it
// would only exhaust memory.
inline constexpr int64_t max_shape_vertices = 1048576;

// Fails, naming the shape, its id and the count, when `vertices` passes the ceiling.
void check_shape_vertices(std::string_view shape, std::string_view id, int64_t vertices);

}  // namespace pigment::geometry
