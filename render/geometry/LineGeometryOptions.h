#pragma once

#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/GeometryOptions.h"

namespace pigment::geometry {

// What a line is made from; every key is optional and gets its default written back. The
// line's "color" is the geometry's.
struct LineGeometryOptions {
    // The line writes 1 (lines) into its primitive type.
    GeometryOptions geometry = {};
    // Each end's colour; the geometry's colour when absent.
    ColorPtr color0 = nullptr;
    ColorPtr color1 = nullptr;
    // Held by the vertices themselves: (0, 0) and (64, 64) when absent.
    VectorPtr p0 = nullptr;
    VectorPtr p1 = nullptr;
};

}  // namespace pigment::geometry
