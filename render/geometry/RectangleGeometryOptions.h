#pragma once

#include <optional>

#include "render/geometry/GeometryOptions.h"
#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

// What a rectangle outline is made from; every key is optional.
struct RectangleGeometryOptions {
    // The outline writes 1 (lines) into its primitive type.
    GeometryOptions geometry = {};
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> w = std::nullopt;
    std::optional<double> h = std::nullopt;
    // Replaces x, y, w and h when given.
    std::optional<ShapeBox> rect = std::nullopt;
};

}  // namespace pigment::geometry
