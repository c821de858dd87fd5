/*
 * Tests the screen's sizes, middle and text, which are derived from its stored size, its point
 * tests, which include the edges, and its cursor. Every screen is built without a platform.
 */
#include "engine/Screen.h"

#include <gtest/gtest.h>

#include "render/Rectangle.h"
#include "render/Vector.h"

namespace {

using kiln::Screen;

TEST(Screen, DerivesWholeSizesMiddleAndTextFromTheStoredSize) {
    Screen screen(nullptr, 961, 641);
    EXPECT_EQ(screen.w(), 961);
    EXPECT_EQ(screen.h(), 641);
    // 961 / 2 = 480.5 and 641 / 2 = 320.5 give 481 and 321, so the middle rounds half up.
    EXPECT_EQ(screen.get_mid()->x(), 481);
    EXPECT_EQ(screen.get_mid()->y(), 321);
    EXPECT_EQ(screen.toString(), "kiln.Screen({ w:961, h:641 })");
    // A stored width of 960.9 reads back as the whole 960.
    screen.internal_resized(960.9, 10);
    EXPECT_EQ(screen.w(), 960);
    // Size and bounds are the whole pixels; only the point tests read the stored size.
    EXPECT_EQ(screen.get_bounds()->w(), 960);
    EXPECT_EQ(screen.get_bounds()->h(), 10);
    EXPECT_EQ(screen.get_size()->x(), 960);
    // The two reads return distinct vectors that hold equal values.
    EXPECT_NE(screen.get_size(), screen.get_size()) << "a new vector on every read";
    EXPECT_EQ(screen.get_size()->x(), screen.get_size()->x());
}

TEST(Screen, PointsOnTheEdgesAreInsideAndBeyondThemOutside) {
    Screen screen(nullptr, 100.5, 50);
    struct Case {
        double x, y;
        bool inside;
    };
    // The stored width of 100.5 is used here, so x = 100.5 is inside and 100.51 is outside, though
    // w() reads 100.
    for (auto [x, y, inside] : std::vector<Case>{{0, 0, true},
                                                  {100.5, 50, true},
                                                  {100.2, 10, true},
                                                  {-0.01, 10, false},
                                                  {10, -1, false},
                                                  {100.51, 10, false},
                                                  {10, 50.01, false}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(screen.point_inside_xy(x, y), inside);
        // Both forms of the test must agree on every case.
        EXPECT_EQ(screen.point_inside(*pigment::Vector::create(x, y)), inside);
    }
}

TEST(Cursor, StartsAtTheOriginAndKeepsTheGrabAskedFor) {
    Screen screen(nullptr, 10, 10);
    // The cursor belongs to the screen and starts at (0, 0).
    auto& cursor = *screen.cursor;
    EXPECT_EQ(cursor.get_pos()->x(), 0);
    EXPECT_EQ(cursor.get_pos()->y(), 0);
    auto first = cursor.get_pos();
    cursor.set_internal(3, 4);
    // get_pos returns a new vector on each read, so an earlier one keeps its old values.
    EXPECT_EQ(first->x(), 0) << "an earlier vector keeps its values";
    EXPECT_EQ(cursor.get_pos()->x(), 3);
    EXPECT_FALSE(cursor.ignore);
    // No platform to ask: the value is stored all the same.
    EXPECT_TRUE(cursor.set_grab(true));
    EXPECT_TRUE(cursor.get_grab());
}

}  // namespace
