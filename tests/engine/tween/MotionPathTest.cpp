#include <gtest/gtest.h>

#include <memory>

#include "utilities/tween/ComponentPath.h"
#include "utilities/tween/LinearPath.h"
#include "utilities/tween/MotionPath.h"

namespace {

using kiln::tween::BezierPath;
using kiln::tween::ComponentPath;
using kiln::tween::LinearPath;
using kiln::tween::MotionPath;

ComponentPath chain(std::initializer_list<std::pair<double, double>> segments) {
    ComponentPath path;
    for (const auto& [end, strength] : segments)
        path.addPath(std::make_shared<LinearPath>(end, strength));
    return path;
}

// Segments share the progress by strength, each starting where the one before ended; a
// boundary belongs to the earlier segment.
TEST(MotionPath, ChainsShareTheProgressByStrength) {
    auto motion = MotionPath::create()->line(10, 20);
    EXPECT_EQ(motion->get_x()->calculate(0.5), 5);
    EXPECT_EQ(motion->get_x()->calculate(1), 10);
    EXPECT_EQ(motion->get_y()->calculate(0.5), 10);
    EXPECT_EQ(motion->get_x()->get_end(), 10);
    EXPECT_EQ(motion->get_x()->calculate(2), 20) << "one segment extrapolates";

    ComponentPath two = chain({{10, 1}, {50, 3}});
    EXPECT_EQ(two.totalStrength, 4);
    EXPECT_EQ(two.calculate(0.25), 10);
    EXPECT_DOUBLE_EQ(two.calculate(0.5), 10 + (50 - 10) * (1.0 / 3));
    EXPECT_EQ(two.calculate(1), 50);

    ComponentPath empty;
    empty.start = 7;
    EXPECT_EQ(empty.calculate(0.5), 0);
    EXPECT_EQ(empty.get_end(), 7);

    auto curve = MotionPath::create()->bezier(100, 0, 50, 100);
    EXPECT_EQ(curve->get_x()->calculate(0.5), 50);
    EXPECT_EQ(curve->get_y()->calculate(0.5), 50);
    EXPECT_EQ(BezierPath(100, 50, 1).calculate(0, 1.5), 0.25 * 0 - 1.5 * 50 + 2.25 * 100);
}

// Strengths whose sum rounds up leave a remainder past the last segment at the end of the
// progress; the last segment takes it, so the chain ends on its end point and a little past
// it goes on along the last segment instead of dropping to 0.
TEST(MotionPath, TheLastSegmentTakesTheRemainders) {
    ComponentPath path = chain({{1, 0.1}, {3, 0.2}});
    path.start = 0.5;
    EXPECT_GT(path.totalStrength, 0.3);
    EXPECT_EQ(path.calculate(1), 3);
    EXPECT_NEAR(path.calculate(1.01), 3.03, 1e-9);
    EXPECT_NEAR(path.calculate(0.999999999), 3, 1e-6);
}

// The heading points from the point a little further on back to the current one; at the end
// of a chain of several segments it keeps the last segment's direction.
TEST(MotionPath, RotationIsTheHeadingOfTheMotion) {
    auto along_x = MotionPath::create()->line(100, 0);
    EXPECT_NEAR(along_x->get_rotation()->calculate(0.5), 180, 1e-12);
    auto along_y = MotionPath::create()->line(0, 100);
    EXPECT_NEAR(along_y->get_rotation()->calculate(0.5), -90, 1e-12);
    EXPECT_EQ(along_y->get_rotation(), along_y->get_rotation());
    EXPECT_NEAR(along_y->get_rotation()->start, -90, 1e-12);

    auto corner = MotionPath::create()->line(100, 0)->line(100, 100);
    EXPECT_NEAR(corner->get_rotation()->calculate(0.25), 180, 1e-9);
    EXPECT_NEAR(corner->get_rotation()->get_end(), -90, 1e-9) << "not towards the origin";
}

}  // namespace
