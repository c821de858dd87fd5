/*
 * Writes new positions into a geometry's first vertices, holding the geometry so that a listener
 * that drops it cannot free it mid-walk.
 */
#include "render/geometry/Corners.h"

#include "render/geometry/Geometry.h"

namespace pigment::geometry {

bool move_corners(Geometry& geometry, std::span<const std::array<double, 2>> at) {
    const GeometryPtr held = geometry.shared_from_this();
    for (size_t i = 0; i < geometry.vertices.size() && i < at.size(); ++i) {
        // Held: a listener may swap the vertex's position.
        const VectorPtr pos = geometry.vertices[i]->pos;
        pos->set_xy(at[i][0], at[i][1]);
        if (geometry.dropped) return false;
    }
    return true;
}

}  // namespace pigment::geometry
