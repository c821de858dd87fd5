#include <gtest/gtest.h>

#include "sandbox/Materials.h"

namespace {

// The world's decoding reads a grey g back as floor(g * 7 + 0.5); every grey the game writes
// must land on its id after the world targets keep it in 8 bits.
int decode(double grey) {
    const int byte = static_cast<int>(grey * 255.0 + 0.5);
    return static_cast<int>(byte / 255.0 * 7.0 + 0.5);
}

TEST(Materials, EveryWrittenGreyDecodesToItsId) {
    for (int id = 0; id <= Materials::MAX; ++id) {
        const double painted = static_cast<double>(id) / (Materials::NUM_MATERIALS - 1);
        EXPECT_EQ(decode(painted), id) << "painted id " << id;
        const double swatch = static_cast<double>(id) / Materials::MAX;
        EXPECT_EQ(swatch, painted) << "a swatch shows the grey its material paints";
    }
    const double cleared = static_cast<double>(Materials::AIR) / Materials::NUM_MATERIALS;
    EXPECT_EQ(cleared, 0.25);
    EXPECT_EQ(decode(cleared), Materials::AIR);
}

}  // namespace
