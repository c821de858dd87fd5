#pragma once

#include <cstdint>

namespace pigment::geometry {

// Alignment values of laid-out text, plain integers: horizontal left, right, center; vertical
// top, center, bottom. Any other value lays out as left or top.
struct TextAlign {
    static constexpr int32_t left = 0;
    static constexpr int32_t right = 1;
    static constexpr int32_t center = 2;
    static constexpr int32_t top = 3;
    static constexpr int32_t bottom = 4;
};

}  // namespace pigment::geometry
