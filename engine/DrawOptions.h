#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/GeometryOptions.h"
#include "render/geometry/QuadGeometryOptions.h"

namespace kiln {

// What `Draw::ngon` makes a regular polygon from; every key is optional. The polygon's colour
// is the geometry's, and its primitive type is always written: a fan when solid, lines when not.
struct NgonOptions {
    pigment::geometry::GeometryOptions geometry = {};
    std::optional<int32_t> sides = std::nullopt;
    // The radius.
    std::optional<double> r = std::nullopt;
    // The centre.
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    // Degrees from the positive y axis towards the positive x axis.
    std::optional<double> angle = std::nullopt;
    std::optional<bool> solid = std::nullopt;
};

// What `Draw::poly` makes a polygon from. The vertices hold the point and colour objects
// themselves. A fan when solid (the default), else an outline of segments, closed on request.
struct PolyOptions {
    pigment::geometry::GeometryOptions geometry = {};
    std::optional<bool> solid = std::nullopt;
    std::optional<bool> close = std::nullopt;
    // One per point; a point without an entry takes the geometry's colour.
    std::optional<std::vector<pigment::ColorPtr>> colors = std::nullopt;
    std::vector<pigment::VectorPtr> points = {};
};

// What `Draw::texture` makes a textured quad from: the quad's own record ("texture" and "pos"
// in its geometry's, "uv" in texture pixels) and the drawn size.
struct TextureDrawOptions {
    pigment::geometry::QuadGeometryOptions quad = {};
    // The texture's size when absent.
    pigment::VectorPtr size = nullptr;
};

}  // namespace kiln
