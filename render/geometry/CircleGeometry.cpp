/*
 * Lays out a filled triangle fan. construct forces the triangle primitive, resolves the options
 * into a shape and checks its vertex count before Geometry::construct can add it to a batcher,
 * then set appends the vertices. The rim is walked by repeated rotation, so the fan costs two
 * trigonometric calls besides the start point.
 */
#include "render/geometry/CircleGeometry.h"

#include <cmath>
#include <vector>

#include "utilities/Maths.h"
#include "render/geometry/RoundShape.h"

namespace pigment::geometry {

namespace {

constexpr int32_t triangles = 4;
constexpr double degrees_to_radians = kiln::utils::Maths::PI_OVER_180;
constexpr double pi = 3.141592653589793;

}  // namespace

CircleGeometryPtr CircleGeometry::create(CircleGeometryOptions& options) {
    CircleGeometryPtr circle(new CircleGeometry());
    circle->construct(options);
    return circle;
}

CircleGeometryPtr CircleGeometry::create(CircleGeometryOptions&& options) {
    return create(options);
}

void CircleGeometry::construct(CircleGeometryOptions& options) {
    options.geometry.primitive_type = triangles;
    const RoundShape s = round_shape(options);
    // Refused before the geometry joins its batcher.
    check_shape_vertices("circle", options.geometry.id.value_or(""), circle_vertices(s));
    Geometry::construct(options.geometry);
    set(s.x, s.y, s.rx, s.ry, s.steps, s.start_angle, s.end_angle);
}

void CircleGeometry::set(double x, double y, double rx, double ry, int32_t steps,
                         double start_angle, double end_angle) {
    // The first rim point lies a quarter turn before the start angle: 0 is straight up.
    const double a0 = start_angle * degrees_to_radians - 0.5 * pi;
    const double a1 = end_angle * degrees_to_radians - 0.5 * pi;
    if (lays_out(rx, ry, steps)) {
        // Checked again here because set may be called directly with values construct never saw.
        check_shape_vertices("circle", id,
                             circle_vertices({x, y, rx, ry, steps, start_angle, end_angle}));
        const int32_t n = circle_segments(start_angle, end_angle, steps);
        const double d = (a1 - a0) / n;
        // (px − py·tan d)·cos d equals px·cos d − py·sin d: one rotation by d per step.
        const double t = std::tan(d), c = std::cos(d);
        double px = std::cos(a0) * rx, py = std::sin(a0) * rx;
        const double q = ellipse_ratio(rx, ry);

        // Each rim point is one vector shared by the vertices at it.
        VectorPtr point;
        // Each pass closes the open triangle at this point and opens the next from a new centre
        // vector; with the last add this makes 3n + 3 vertices, 9 for n = 2.
        for (int32_t i = 0; i <= n; ++i) {
            point = Vector::create(px, py / q);
            if (i > 0) add(Vertex::create(point, color));
            add(Vertex::create(Vector::create(0, 0), color));
            add(Vertex::create(point, color));
            const double next_x = (px - py * t) * c;
            py = (py + px * t) * c;
            px = next_x;
        }
        if (point) add(Vertex::create(point, color));
    }
    // Moved even when no vertex was laid out; the vertices are relative to this centre.
    transform->set_pos(Vector::create(x, y));
}

}  // namespace pigment::geometry
