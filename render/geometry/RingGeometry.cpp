/*
 * Builds the outline of an ellipse as line segments. construct_as works out the shape from the
 * options and checks its vertex count under the given shape name before the base is constructed.
 * It then calls set, which adds the segments around the local origin and places the transform at
 * the centre.
 */
#include "render/geometry/RingGeometry.h"

#include <cmath>

#include "utilities/Maths.h"
#include "render/geometry/RoundShape.h"

namespace pigment::geometry {

namespace {

constexpr int32_t lines = 1;
constexpr double degrees_to_radians = kiln::utils::Maths::PI_OVER_180;

}  // namespace

RingGeometryPtr RingGeometry::create(CircleGeometryOptions& options) {
    RingGeometryPtr ring(new RingGeometry());
    ring->construct(options);
    return ring;
}

RingGeometryPtr RingGeometry::create(CircleGeometryOptions&& options) {
    return create(options);
}

void RingGeometry::construct(CircleGeometryOptions& options) {
    construct_as(options, "ring");
}

void RingGeometry::construct_as(CircleGeometryOptions& options, std::string_view shape) {
    options.geometry.primitive_type = lines;
    const RoundShape s = round_shape(options);
    // Refused before the geometry joins its batcher.
    check_shape_vertices(shape, options.geometry.id.value_or(""), ring_vertices(s));
    Geometry::construct(options.geometry);
    set(s.x, s.y, s.rx, s.ry, s.steps, s.start_angle, s.end_angle);
}

void RingGeometry::set(double x, double y, double rx, double ry, int32_t steps,
                       double start_angle, double end_angle) {
    if (lays_out(rx, ry, steps)) {
        check_shape_vertices("ring", id, ring_vertices({x, y, rx, ry, steps}));
        const double a0 = start_angle * degrees_to_radians;
        const double a1 = end_angle * degrees_to_radians;
        // Each step turns the point by d. With 8 steps over 0 to 360 degrees, d is 45 degrees, tan
        // d is 1 and cos d about 0.7071, so (rx, 0) becomes about (0.7071 rx, 0.7071 rx).
        const double d = (a1 - a0) / steps;
        const double t = std::tan(d), c = std::cos(d);
        double px = std::cos(a0) * rx, py = std::sin(a0) * rx;
        const double q = ellipse_ratio(rx, ry);

        VectorPtr first;
        for (int32_t i = 0; i < steps; ++i) {
            VectorPtr point = Vector::create(px, py / q);
            if (!first) first = point;
            add(Vertex::create(point, color));
            // Points after the first go in twice, ending one segment and starting the next, each
            // copy its own object; with n steps, the loop and the closing vertex give 2n vertices,
            // so n segments.
            if (i > 0) add(Vertex::create(point->clone(), color));
            const double next_x = (px - py * t) * c;
            py = (py + px * t) * c;
            px = next_x;
        }
        // Closes the loop back to the first point.
        if (first) add(Vertex::create(first->clone(), color));
    }
    // Runs whether or not lays_out allowed the segments.
    transform->set_pos(Vector::create(x, y));
}

}  // namespace pigment::geometry
