#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kiln {

// What the typed loaders pass on to a new resource; each loader reads only its kind's keys.
struct LoadOptions {
    // Textures: GL filter and wrap values, and premultiplication on load.
    std::optional<int32_t> filter_min = std::nullopt;
    std::optional<int32_t> filter_mag = std::nullopt;
    std::optional<int32_t> clamp_s = std::nullopt;
    std::optional<int32_t> clamp_t = std::nullopt;
    std::optional<bool> load_premultiply_alpha = std::nullopt;
    // Fonts: the folder of the page images.
    std::optional<std::string> texture_path = std::nullopt;
    // Shaders: the ids of the two sources.
    std::optional<std::string> frag_id = std::nullopt;
    std::optional<std::string> vert_id = std::nullopt;
    // Sounds.
    std::optional<bool> is_stream = std::nullopt;
};

}  // namespace kiln
