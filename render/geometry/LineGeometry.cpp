/*
 * Builds a two-vertex line segment on the geometry base. construct fills each missing key of the
 * options record with its default and writes it back, then makes vertex 0 from p0 and color0 and
 * vertex 1 from p1 and color1. Each setter stores the new object and, once the matching vertex
 * exists, hands that same object to it.
 */
#include "render/geometry/LineGeometry.h"

#include <utility>

namespace pigment::geometry {

namespace {

constexpr int32_t lines = 1;

}  // namespace

LineGeometryPtr LineGeometry::create(LineGeometryOptions& options) {
    LineGeometryPtr line(new LineGeometry());
    line->construct(options);
    return line;
}

LineGeometryPtr LineGeometry::create(LineGeometryOptions&& options) {
    return create(options);
}

void LineGeometry::construct(LineGeometryOptions& options) {
    options.geometry.primitive_type = lines;
    Geometry::construct(options.geometry);

    // The base has written its colour into the record.
    if (!options.geometry.color) options.geometry.color = Color::create();
    // Both ends share the geometry's colour object by default, so changing that object recolours
    // both ends.
    if (!options.color0) options.color0 = options.geometry.color;
    if (!options.color1) options.color1 = options.geometry.color;

    if (!options.p0) options.p0 = Vector::create(0, 0, 0, 0);
    // The vertex list is still empty here, so set_p0 and set_p1 only store the point; the vertices
    // made below pick it up.
    set_p0(options.p0);
    if (!options.p1) options.p1 = Vector::create(64, 64, 0, 0);
    set_p1(options.p1);

    add(Vertex::create(p0, options.color0));
    add(Vertex::create(p1, options.color1));
}

VectorPtr LineGeometry::set_p0(VectorPtr value) {
    p0 = std::move(value);
    if (!vertices.empty()) vertices[0]->pos = p0;
    return p0;
}

VectorPtr LineGeometry::set_p1(VectorPtr value) {
    p1 = std::move(value);
    if (vertices.size() > 1) vertices[1]->pos = p1;
    return p1;
}

ColorPtr LineGeometry::set_color0(ColorPtr value) {
    color0 = std::move(value);
    if (!vertices.empty()) vertices[0]->color = color0;
    return color0;
}

ColorPtr LineGeometry::set_color1(ColorPtr value) {
    color1 = std::move(value);
    if (vertices.size() > 1) vertices[1]->color = color1;
    return color1;
}

}  // namespace pigment::geometry
