#pragma once

#include <memory>
#include <vector>

#include "render/Transform.h"
#include "render/geometry/Vertex.h"

namespace pigment::geometry {

class Geometry;
using GeometryPtr = std::shared_ptr<Geometry>;

// Stand-in for the drawable geometry until the geometry layer is built: only
// what the point-in-geometry test reads, its vertices in drawing order and
// the transform that places them in the world.
class Geometry {
public:
    std::vector<VertexPtr> vertices;
    TransformPtr transform;
};

}  // namespace pigment::geometry
