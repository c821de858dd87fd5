/*
 * Checks the scalar helpers of Maths against fixed expected values, including reversed bounds, NaN
 * input, empty ranges and integer arithmetic past the 32-bit range. Every comparison uses exact
 * equality, so each expected value records the precise double a helper returns, not an
 * approximation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "utilities/Maths.h"
#include "platform/text/Number.h"

namespace {

using kiln::utils::Maths;

TEST(Maths, ScalarHelpersGiveTheDocumentedValues) {
    struct Case {
        const char* what;
        double got;
        double expected;
    } cases[] = {
        {"fixed 1.239, 2", Maths::fixed(1.239, 2), 1.23},
        {"fixed -1.239, 2", Maths::fixed(-1.239, 2), -1.23},
        {"fixed 0.29, 2 cuts below 29", Maths::fixed(0.29, 2), 0.28},
        {"fixed 7.9, 0", Maths::fixed(7.9, 0), 7},
        {"lerp past 1", Maths::lerp(0, 10, 1.5), 10},
        {"lerp below 0", Maths::lerp(0, 10, -1), 0},
        {"lerp half", Maths::lerp(2, 4, 0.5), 3},
        {"weighted_avg 2", Maths::weighted_avg(0, 10, 2), 5},
        {"weighted_avg 0", Maths::weighted_avg(0, 10, 0), 1e9},
        {"clamp reversed, below", Maths::clamp(5, 10, 0), 10},
        {"clamp reversed, above", Maths::clamp(15, 10, 0), 0},
        {"clamp inside", Maths::clamp(5, 0, 10), 5},
        {"clampi reversed", static_cast<double>(Maths::clampi(15, 10, 0)), 0},
        {"clampi below", static_cast<double>(Maths::clampi(-3, 0, 10)), 0},
        {"clamp_bottom", Maths::clamp_bottom(-1, 0), 0},
        {"wrap 370", Maths::wrap_angle(370, 0, 360), 10},
        {"wrap -10", Maths::wrap_angle(-10, 0, 360), 350},
        {"wrap 360", Maths::wrap_angle(360, 0, 360), 0},
        {"wrap 180 into [-180, 180)", Maths::wrap_angle(180, -180, 180), -180},
        {"map_linear", Maths::map_linear(5, 0, 10, 0, 100), 50},
        {"smoothstep mid", Maths::smoothstep(5, 0, 10), 0.5},
        {"smoothstep low", Maths::smoothstep(0, 0, 10), 0},
        {"smoothstep high", Maths::smoothstep(10, 0, 10), 1},
        {"smoothstep equal bounds", Maths::smoothstep(3, 3, 3), 0},
        {"smootherstep mid", Maths::smootherstep(5, 0, 10), 0.5},
        {"smootherstep low", Maths::smootherstep(-1, 0, 10), 0},
        {"smootherstep high", Maths::smootherstep(11, 0, 10), 1},
        {"degrees of radians 180", Maths::degrees(Maths::radians(180)), 180},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    // within_range includes both of its bounds.
    EXPECT_TRUE(Maths::within_range(5, 0, 5));
    EXPECT_TRUE(Maths::within_range(0, 0, 5));
    EXPECT_FALSE(Maths::within_range(5.5, 0, 5));
}

// The constants are compared bit for bit. With them, radians(180) lands just below the double
// nearest π, yet number still prints it as 3.14159265358979.
TEST(Maths, DegreeConversionsUseTheirOwnLiterals) {
    EXPECT_EQ(Maths::PI_OVER_180, 0.017453292519943278);
    EXPECT_EQ(Maths::ONE_EIGHTY_OVER_PI, 57.29577951308238);
    double half_turn = Maths::radians(180);
    EXPECT_LT(half_turn, 3.141592653589793);
    EXPECT_EQ(loom::text::number(half_turn), "3.14159265358979");
}

// nearest_power_of_two rounds up to the next power of two and keeps exact powers. It maps zero and
// every negative input to 0.
TEST(Maths, NearestPowerOfTwo) {
    struct Case {
        int32_t value;
        int32_t expected;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {8, 8},
        {9, 16},
        {-1, 0},
        {-100, 0},
        {1 << 30, 1 << 30},
        {(1 << 29) + 1, 1 << 30},
        // Every negative value gives 0, the least one too; above 2^30 the arithmetic wraps
        // instead of overflowing.
        {std::numeric_limits<int32_t>::min(), 0},
        {std::numeric_limits<int32_t>::min() + 1, 0},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Maths::nearest_power_of_two(c.value), c.expected) << c.value;
}

// sign treats both zeros as positive and gives -1 for NaN. sign0 gives 0 for zero and for NaN.
TEST(Maths, SignsAndNaN) {
    EXPECT_EQ(Maths::sign(0.0), 1);
    EXPECT_EQ(Maths::sign(-0.0), 1);
    EXPECT_EQ(Maths::sign(-2), -1);
    EXPECT_EQ(Maths::sign0(0), 0);
    EXPECT_EQ(Maths::sign0(-3), -1);
    EXPECT_EQ(Maths::sign0(3), 1);

    double nan = std::nan("");
    EXPECT_EQ(Maths::sign(nan), -1);
    EXPECT_EQ(Maths::sign0(nan), 0);
    EXPECT_FALSE(Maths::within_range(nan, 0, 1));
    EXPECT_TRUE(std::isnan(Maths::clamp(nan, 0, 1)));
    EXPECT_TRUE(std::isnan(Maths::lerp(0, 10, nan)));
    // An empty source range, 2 to 2, makes map_linear return an infinity rather than fail.
    EXPECT_TRUE(std::isinf(Maths::map_linear(1, 2, 2, 0, 1)));
    // Out of the 32-bit range the intermediate integer wraps; still no undefined cast.
    EXPECT_TRUE(std::isfinite(Maths::fixed(1e300, 2)));
}

}  // namespace
