/*
 * Builds a ring under the name "arc", then pops its last two vertices.
 */
#include "render/geometry/ArcGeometry.h"

namespace pigment::geometry {

ArcGeometryPtr ArcGeometry::create(CircleGeometryOptions& options) {
    ArcGeometryPtr arc(new ArcGeometry());
    arc->construct(options);
    return arc;
}

ArcGeometryPtr ArcGeometry::create(CircleGeometryOptions&& options) {
    return create(options);
}

void ArcGeometry::construct(CircleGeometryOptions& options) {
    construct_as(options, "arc");
    // The two vertices of the ring's closing segment.
    if (!vertices.empty()) vertices.pop_back();
    // Each pop is guarded, so a ring with fewer than two vertices ends empty.
    if (!vertices.empty()) vertices.pop_back();
}

}  // namespace pigment::geometry
