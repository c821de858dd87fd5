/*
 * Turns circle options into a RoundShape record and counts the vertices a circle or ring would lay
 * out from it. round_shape fills in absent angles and an absent segment count, and writes those
 * values back into the options. The counts go to check_shape_vertices, which fails with the shape
 * and id named once a count passes max_shape_vertices.
 */
#include "render/geometry/RoundShape.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "utilities/Maths.h"
#include "utilities/base/DebugError.h"
#include "platform/text/Number.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"
#include "render/Services.h"

namespace pigment::geometry {

namespace {

constexpr double degrees_to_radians = kiln::utils::Maths::PI_OVER_180;
constexpr double pi = 3.141592653589793;

}  // namespace

RoundShape round_shape(CircleGeometryOptions& options) {
    RoundShape shape;
    // Absent angles go back into the options as 0 and 360, so the caller's record holds the values
    // that were laid out.
    if (!options.end_angle) options.end_angle = 360;
    if (!options.start_angle) options.start_angle = 0;
    // r sets both radii first, so an rx or ry given with it overrides only that axis; with none of
    // the three the record keeps its default of 32.
    if (options.r) shape.rx = shape.ry = *options.r;
    if (options.rx) shape.rx = *options.rx;
    if (options.ry) shape.ry = *options.ry;
    // The count comes from the larger radius, passing smooth only when it was given, and it is
    // written back like the angles.
    if (!options.steps) {
        kiln::DebugError::assert_not_null(Services::utils, "Kiln.utils");
        const auto& utils = *Services::utils->geometry;
        const double radius = std::max(shape.rx, shape.ry);
        options.steps = options.smooth ? utils.segments_for_smooth_circle(radius, *options.smooth)
                                       : utils.segments_for_smooth_circle(radius);
    }
    shape.x = options.x.value_or(0);
    shape.y = options.y.value_or(0);
    shape.steps = *options.steps;
    shape.start_angle = *options.start_angle;
    shape.end_angle = *options.end_angle;
    return shape;
}

bool lays_out(double rx, double ry, int32_t steps) {
    return !std::isnan(rx) && !std::isnan(ry) && steps >= 0;
}

double ellipse_ratio(double rx, double ry) {
    const double q = rx / ry;
    // An rx of 0 would give 0, so the tiny value stands in and the ratio can serve as a divisor.
    return q == 0 ? 0.000000001 : q;
}

int32_t circle_segments(double start_angle, double end_angle, int32_t steps) {
    // The first rim point lies a quarter turn before the start angle: 0 is straight up.
    const double a0 = start_angle * degrees_to_radians - 0.5 * pi;
    const double a1 = end_angle * degrees_to_radians - 0.5 * pi;
    // The quarter-turn offset cancels in the difference; from 0 to 90 degrees with 32 steps,
    // (pi/2)/(2pi)*32 = 8 segments.
    return loom::text::to_int32_saturated(std::ceil(std::abs(a1 - a0) / (2 * pi) * steps));
}

int64_t circle_vertices(const RoundShape& s) {
    if (!lays_out(s.rx, s.ry, s.steps)) return 0;
    // Three vertices per segment plus one more segment's worth: 8 segments give 3*9 = 27.
    return 3 * (int64_t{circle_segments(s.start_angle, s.end_angle, s.steps)} + 1);
}

int64_t ring_vertices(const RoundShape& s) {
    if (!lays_out(s.rx, s.ry, s.steps)) return 0;
    // Two vertices per step: 32 steps give 64.
    return 2 * int64_t{s.steps};
}

void check_shape_vertices(std::string_view shape, std::string_view id, int64_t vertices) {
    // A count equal to the ceiling still passes.
    if (vertices <= max_shape_vertices) return;
    kiln::DebugError::assert_that(
        false, "_vertices <= max_shape_vertices",
        std::string(shape) + " `" + std::string(id) + "` would have " + std::to_string(vertices) +
            " vertices, more than the " + std::to_string(max_shape_vertices) +
            " one shape may have");
}

}  // namespace pigment::geometry
