#pragma once

#include <optional>

#include "render/Color.h"
#include "render/Rectangle.h"

namespace pigment::geometry {

// What `QuadPackGeometry::quad_add` makes a quad from; every key is optional, and the flags
// it defaults are written back.
struct PackedQuadOptions {
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> w = std::nullopt;
    std::optional<double> h = std::nullopt;
    // Shared by the six vertices; without it each gets its own white.
    ColorPtr color = nullptr;
    // In texture pixels.
    RectanglePtr uv = nullptr;
    std::optional<bool> flipx = std::nullopt;
    std::optional<bool> flipy = std::nullopt;
    std::optional<bool> visible = std::nullopt;
};

}  // namespace pigment::geometry
