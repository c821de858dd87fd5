/*
 * Checks two pure helpers. The first maps blend modes to GL blend factors. The second turns a
 * horizontal field of view into a vertical one for a given aspect ratio, including the results
 * when the aspect is 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/utils/Rendering.h"

namespace {

using pigment::utils::Rendering;

TEST(Rendering, BlendModesPassOnlyGLBlendFactors) {
    struct Case {
        int32_t mode;
        int32_t factor;
    };
    // Values 0, 1 and 768 to 776 are passed through; these are GL's ZERO, ONE and the
    // source/destination factors. Values just outside that range, negatives and the blend equation
    // 0x8006 all yield 0.
    const Case cases[] = {
        {0, 0},     {1, 1},     {2, 0},   {767, 0}, {768, 768},  {770, 770},
        {771, 771}, {776, 776}, {777, 0}, {-1, 0},  {0x8006, 0}, {-768, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rendering::gl_blend_mode_from_BlendMode(c.mode), c.factor) << c.mode;
    }
}

TEST(Rendering, HorizontalFieldOfViewBecomesVertical) {
    EXPECT_DOUBLE_EQ(Rendering::fovx_to_y(90, 1), 90);
    // The expected values agree with 2·atan(tan(fovx/2)/aspect) in degrees. For example, 90 at
    // aspect 2 gives 2·atan(0.5) ≈ 53.1301.
    EXPECT_NEAR(Rendering::fovx_to_y(90, 2), 53.1301, 1e-4);
    EXPECT_NEAR(Rendering::fovx_to_y(60, 1.5), 42.1034, 1e-4);
    EXPECT_EQ(Rendering::fovx_to_y(0, 1), 0);
    // An aspect of 0 makes the factor infinite.
    EXPECT_DOUBLE_EQ(Rendering::fovx_to_y(60, 0), 180);
    // Both the tangent and the aspect are 0 here, so the quotient 0/0 is not a number.
    EXPECT_TRUE(std::isnan(Rendering::fovx_to_y(0, 0)));
}

}  // namespace
