#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/geometry/GeometryOptions.h"

namespace pigment {
class BitmapFont;
}

namespace pigment::geometry {

// What a text geometry is made from; every key is optional. Its "shader" is the geometry's.
struct TextGeometryOptions {
    // The text writes 4 (triangles) into its primitive type, and the renderer's font shader
    // (or textured shader) into its shader when absent.
    GeometryOptions geometry = {};
    std::optional<bool> sdf = std::nullopt;
    // The renderer's default font when absent, written back.
    std::shared_ptr<BitmapFont> font = nullptr;
    std::optional<std::string> text = std::nullopt;
    std::optional<double> point_size = std::nullopt;
    std::optional<double> line_spacing = std::nullopt;
    std::optional<double> letter_spacing = std::nullopt;
    std::optional<bool> letter_snapping = std::nullopt;
    RectanglePtr bounds = nullptr;
    std::optional<bool> bounds_wrap = std::nullopt;
    // TextAlign values; left and top written back when absent.
    std::optional<int32_t> align = std::nullopt;
    std::optional<int32_t> align_vertical = std::nullopt;
    std::optional<double> smoothness = std::nullopt;
    std::optional<double> thickness = std::nullopt;
    std::optional<double> outline = std::nullopt;
    ColorPtr outline_color = nullptr;
    std::optional<double> glow_threshold = std::nullopt;
    std::optional<double> glow_amount = std::nullopt;
    ColorPtr glow_color = nullptr;
};

}  // namespace pigment::geometry
