/*
 * Builds a rectangle outline as eight line vertices made at the local origin with the box's size,
 * then moves its transform to the box's corner. set_xywh later moves the same vertices to a new
 * size and places the transform again.
 */
#include "render/geometry/RectangleGeometry.h"

#include <array>

#include "render/geometry/Corners.h"
#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

namespace {

constexpr int32_t lines = 1;

// The eight vertices of an outline of size (w, h).
std::array<std::array<double, 2>, 8> outline(double w, double h) {
    // Consecutive pairs form the segments: for w 100 and h 50, top (0, 0)-(100, 0), right (100,
    // 0)-(100, 50), then bottom and left back to the origin.
    return {{{0, 0}, {w, 0}, {w, 0}, {w, h}, {w, h}, {0, h}, {0, h}, {0, 0}}};
}

}  // namespace

RectangleGeometryPtr RectangleGeometry::create(RectangleGeometryOptions& options) {
    RectangleGeometryPtr rectangle(new RectangleGeometry());
    rectangle->construct(options);
    return rectangle;
}

RectangleGeometryPtr RectangleGeometry::create(RectangleGeometryOptions&& options) {
    return create(options);
}

void RectangleGeometry::construct(RectangleGeometryOptions& options) {
    options.geometry.primitive_type = lines;
    Geometry::construct(options.geometry);

    const ShapeBox box = box_of(options.x, options.y, options.w, options.h, options.rect);
    for (const auto& [x, y] : outline(box.w, box.h))
        add(Vertex::create(Vector::create(x, y), color));
    place(*transform, box.x, box.y);
}

void RectangleGeometry::set_xywh(double x, double y, double w, double h) {
    if (vertices.empty()) return;
    // Held: the vertices' position listeners may drop it, and its transform with it.
    const GeometryPtr self = shared_from_this();
    // When move_corners reports false, the transform stays where it is.
    if (!move_corners(*this, outline(w, h))) return;
    place(*transform, x, y);
}

void RectangleGeometry::set(const Rectangle& rect) {
    set_xywh(rect.x(), rect.y(), rect.w(), rect.h());
}

}  // namespace pigment::geometry
