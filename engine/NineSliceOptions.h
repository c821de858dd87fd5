#pragma once

#include <optional>

#include "engine/VisualOptions.h"

namespace kiln {

// What a nine-slice is made from: the visual's record and the insets and source rectangle, in
// texture pixels, every one optional. The nine-slice writes "no_geometry" into the visual's
// record: it builds its quads only when asked to.
struct NineSliceOptions {
    VisualOptions visual = {};
    // 32 each when absent.
    std::optional<double> top = std::nullopt;
    std::optional<double> left = std::nullopt;
    std::optional<double> right = std::nullopt;
    std::optional<double> bottom = std::nullopt;
    std::optional<double> source_x = std::nullopt;
    std::optional<double> source_y = std::nullopt;
    // The texture's size when absent; 0 without a texture.
    std::optional<double> source_w = std::nullopt;
    std::optional<double> source_h = std::nullopt;
};

}  // namespace kiln
