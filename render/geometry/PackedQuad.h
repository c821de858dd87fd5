#pragma once

#include <cstdint>
#include <vector>

#include "render/Rectangle.h"
#include "render/geometry/Vertex.h"

namespace pigment::geometry {

// One quad of a quad pack: its six vertices in the order made and how its texture rectangle
// is applied.
struct PackedQuad {
    int32_t uid = 0;
    std::vector<VertexPtr> verts;
    bool flipx = false;
    bool flipy = false;
    // Whether its vertices are in the pack's vertex list.
    bool visible = true;
    // The texture rectangle last applied, normalised.
    RectanglePtr uv_cache;
};

}  // namespace pigment::geometry
