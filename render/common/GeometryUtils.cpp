#include "render/common/GeometryUtils.h"

#include <cmath>

#include "utilities/GeneralRandom.h"
#include "platform/text/Number.h"

namespace kiln::utils {

using pigment::Vector;
using pigment::VectorPtr;

namespace {

struct Point {
    double x;
    double y;
};

// Whether the edge from a to b crosses the horizontal line through p to the
// right of p: one even-odd step.
bool crosses_right_of(const Point& a, const Point& b, const Vector& p) {
    return (a.y > p.y()) != (b.y > p.y()) &&
           p.x() < (b.x - a.x) * (p.y() - a.y) / (b.y - a.y) + a.x;
}

}  // namespace

int32_t GeometryUtils::segments_for_smooth_circle(double radius, double smooth) const {
    // Saturated: a wrapped count would turn a huge circle into none, or a few segments.
    return loom::text::to_int32_saturated(std::sqrt(radius) * smooth);
}

VectorPtr GeometryUtils::random_point_in_unit_circle() const {
    // The square root spreads the points evenly over the area.
    double r = std::sqrt(GeneralRandom::float_());
    double a = (2 * GeneralRandom::float_() - 1) * two_pi;
    return Vector::create(std::cos(a) * r, std::sin(a) * r, 0, 0);
}

bool GeometryUtils::point_in_polygon(const Vector& point, const VectorPtr& offset,
                                     const std::vector<VectorPtr>& vertices) const {
    double ox = offset ? offset->x() : 0;
    double oy = offset ? offset->y() : 0;
    auto corner = [&](size_t k) { return Point{vertices[k]->x() + ox, vertices[k]->y() + oy}; };
    bool inside = false;
    for (size_t i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        if (crosses_right_of(corner(i), corner(j), point)) inside = !inside;
    }
    return inside;
}

bool GeometryUtils::point_in_geometry(const Vector& point,
                                      const pigment::geometry::Geometry& geometry) {
    const auto& vertices = geometry.vertices;
    // Only x and y are set: z keeps what the previous point left, which a
    // flat placement never mixes into x and y.
    auto placed = [&](size_t k) {
        v_cache_->set_x(vertices[k]->pos->x());
        v_cache_->set_y(vertices[k]->pos->y());
        v_cache_->transform(*geometry.transform->get_world()->get_matrix());
        return Point{v_cache_->x(), v_cache_->y()};
    };
    bool inside = false;
    for (size_t i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        Point a = placed(i);
        Point b = placed(j);
        if (crosses_right_of(a, b, point)) inside = !inside;
    }
    return inside;
}

VectorPtr GeometryUtils::intersect_ray_plane(const Vector& start, const Vector& dir,
                                             const Vector& normal, const Vector& origin) const {
    VectorPtr diff = Vector::Subtract(origin, start);
    double t = diff->dot(normal) / dir.dot(normal);
    return Vector::Add(start, *Vector::Multiply(dir, t));
}

}  // namespace kiln::utils
