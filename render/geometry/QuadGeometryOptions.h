#pragma once

#include <optional>

#include "render/Rectangle.h"
#include "render/geometry/GeometryOptions.h"
#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

// What a quad is made from: the geometry's own record and the quad's keys, every one optional.
struct QuadGeometryOptions {
    // The quad writes 4 (triangles) into its primitive type.
    GeometryOptions geometry = {};
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> w = std::nullopt;
    std::optional<double> h = std::nullopt;
    // Replaces x, y, w and h when given.
    std::optional<ShapeBox> rect = std::nullopt;
    // In texture pixels.
    RectanglePtr uv = nullptr;
    std::optional<bool> flipx = std::nullopt;
    std::optional<bool> flipy = std::nullopt;
};

}  // namespace pigment::geometry
