/*
 * Tests the linear and quadratic easings through calculate, which maps progress to eased progress,
 * and through ease, which scales that result by a start value, a change and a duration. The
 * easings table pairs each name with a getter so that the shared checks run over every easing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "utilities/tween/easing/Linear.h"
#include "utilities/tween/easing/Quad.h"

namespace {

using kiln::tween::easing::EasingPtr;
using kiln::tween::easing::Linear;
using kiln::tween::easing::Quad;

struct Made {
    const char* name;
    std::function<EasingPtr()> make;
};

const Made easings[] = {
    {"linear", &Linear::get_easeNone},
    {"quad in", &Quad::get_easeIn},
    {"quad out", &Quad::get_easeOut},
    {"quad in-out", &Quad::get_easeInOut},
};

// Progress outside 0..1 extrapolates; the in-out halfway point takes the second branch, which
// meets the first there.
TEST(Easing, CalculateFollowsEachCurveWithoutClamping) {
    struct Case {
        EasingPtr easing;
        double k;
        double eased;
    } cases[] = {
        {Linear::get_easeNone(), 0.3, 0.3}, {Quad::get_easeIn(), 0.5, 0.25},
        {Quad::get_easeIn(), -1, 1},        {Quad::get_easeOut(), 0.5, 0.75},
        {Quad::get_easeOut(), 1.5, 0.75},   {Quad::get_easeInOut(), 0.25, 0.125},
        {Quad::get_easeInOut(), 0.5, 0.5},  {Quad::get_easeInOut(), 0.75, 0.875},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, while the endpoint checks below
    // demand exactly 0 and 1.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.easing->calculate(c.k), c.eased) << c.k;
    for (const auto& [name, make] : easings) {
        EXPECT_EQ(make()->calculate(0), 0) << name;
        EXPECT_EQ(make()->calculate(1), 1) << name;
        // With arguments 10, 20 and 4, time 0 gives 10 and time 4 gives 10 + 20 = 30.
        EXPECT_EQ(make()->ease(0, 10, 20, 4), 10) << name;
        EXPECT_EQ(make()->ease(4, 10, 20, 4), 30) << name;
    }
}

TEST(Easing, EaseWorksOnAbsoluteValues) {
    // Time 1 of 4 is progress 0.25, which in-out eases to 0.125, so the result is 10 + 20 * 0.125
    // = 12.5.
    EXPECT_DOUBLE_EQ(Quad::get_easeInOut()->ease(1, 10, 20, 4), 12.5);
    EXPECT_DOUBLE_EQ(Quad::get_easeInOut()->ease(3, 10, 20, 4), 27.5);
    EXPECT_DOUBLE_EQ(Quad::get_easeInOut()->ease(2, 10, 20, 4), 20);
    EXPECT_DOUBLE_EQ(Linear::get_easeNone()->ease(1, 10, 20, 4), 15);
    // Time 2 of 4 is progress 0.5, which quad out eases to 0.75, so the result is 0 + 10 * 0.75 =
    // 7.5.
    EXPECT_DOUBLE_EQ(Quad::get_easeOut()->ease(2, 0, 10, 4), 7.5);
    EXPECT_TRUE(std::isnan(Linear::get_easeNone()->ease(0, 1, 0, 0))) << "0 / 0 stays as it comes";
}

TEST(Easing, EveryReadMakesANewEasingThatBehavesTheSame) {
    for (const auto& [name, make] : easings) {
        EasingPtr first = make();
        EasingPtr second = make();
        // The pointers differ, so each getter call makes a new easing rather than returning a
        // shared one.
        EXPECT_NE(first, second) << name;
        for (double k : {-0.5, 0.0, 0.1, 0.5, 0.9, 1.0, 2.0}) {
            EXPECT_EQ(first->calculate(k), second->calculate(k)) << name << " " << k;
        }
    }
}

}  // namespace
