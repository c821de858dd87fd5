#pragma once

#include <optional>

#include "engine/VisualOptions.h"
#include "render/Rectangle.h"

namespace kiln {

// What a sprite is made from: the visual's record and the sprite's keys, every one optional.
struct SpriteOptions {
    VisualOptions visual = {};
    std::optional<bool> centered = std::nullopt;
    std::optional<bool> flipx = std::nullopt;
    std::optional<bool> flipy = std::nullopt;
    // In texture pixels; with a texture and none given, the whole image, written back.
    pigment::RectanglePtr uv = nullptr;
};

}  // namespace kiln
