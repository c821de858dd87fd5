#pragma once

#include <cstdint>

// The world's materials. A cell stores its material as a grey level; the world and palette
// shaders are the only readers of those greys.
class Materials {
public:
    Materials() = delete;

    static constexpr int32_t FIRE = 0;
    static constexpr int32_t STEAM = 1;
    static constexpr int32_t AIR = 2;
    static constexpr int32_t WATER = 3;
    static constexpr int32_t SAND = 4;
    static constexpr int32_t WALL = 5;
    static constexpr int32_t PLANT = 6;
    static constexpr int32_t SMOLDER = 7;
    // The highest id; painting, swatches and rings divide by it.
    static constexpr int32_t MAX = 7;
    // Clearing and erasing write AIR / NUM_MATERIALS, a grey that also decodes as air.
    static constexpr int32_t NUM_MATERIALS = 8;
};
