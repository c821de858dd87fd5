#pragma once

#include <cstdint>
#include <optional>

#include "render/geometry/GeometryOptions.h"

namespace pigment::geometry {

// What a circle, ring or arc is made from; every key is optional. The angles and the segment
// count get their defaults written back.
struct CircleGeometryOptions {
    // The shape writes its primitive type: 4 (triangles) for a circle, 1 (lines) otherwise.
    GeometryOptions geometry = {};
    // The centre.
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    // Both radii; "rx" and "ry" replace it for their axis; 32 when none is given.
    std::optional<double> r = std::nullopt;
    std::optional<double> rx = std::nullopt;
    std::optional<double> ry = std::nullopt;
    // Degrees.
    std::optional<double> start_angle = std::nullopt;
    std::optional<double> end_angle = std::nullopt;
    // Computed from the larger radius and `smooth` when absent.
    std::optional<int32_t> steps = std::nullopt;
    std::optional<double> smooth = std::nullopt;
};

}  // namespace pigment::geometry
