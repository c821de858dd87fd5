#pragma once

#include <memory>

#include "render/Vector.h"

namespace pigment::geometry {

class Vertex;
using VertexPtr = std::shared_ptr<Vertex>;

// Stand-in for the geometry layer's vertex until it is built: only the
// position, in the geometry's local space.
class Vertex {
public:
    VectorPtr pos = Vector::create();
};

}  // namespace pigment::geometry
