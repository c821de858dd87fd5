#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/VisualOptions.h"
#include "render/Color.h"
#include "render/Rectangle.h"

namespace pigment {
class BitmapFont;
}

namespace kiln {

// What a text visual is made from: the visual's record and the text geometry's keys, every one
// optional; their defaults are the text geometry's. The text visual writes its geometry and
// that geometry's shader into the visual's record, and the entity's position into the entity's
// record whenever it moves.
struct TextOptions {
    VisualOptions visual = {};
    std::optional<bool> immediate = std::nullopt;
    std::optional<std::string> text = std::nullopt;
    std::shared_ptr<pigment::BitmapFont> font = nullptr;
    std::optional<double> point_size = std::nullopt;
    std::optional<double> line_spacing = std::nullopt;
    std::optional<double> letter_spacing = std::nullopt;
    pigment::RectanglePtr bounds = nullptr;
    std::optional<bool> bounds_wrap = std::nullopt;
    // TextAlign values.
    std::optional<int32_t> align = std::nullopt;
    std::optional<int32_t> align_vertical = std::nullopt;
    std::optional<bool> sdf = std::nullopt;
    std::optional<double> smoothness = std::nullopt;
    std::optional<double> thickness = std::nullopt;
    std::optional<double> outline = std::nullopt;
    pigment::ColorPtr outline_color = nullptr;
    std::optional<double> glow_threshold = std::nullopt;
    std::optional<double> glow_amount = std::nullopt;
    pigment::ColorPtr glow_color = nullptr;
};

}  // namespace kiln
