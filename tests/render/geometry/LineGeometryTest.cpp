/*
 * Tests line and rectangle-outline geometry, both of which force primitive type 1 into their
 * options. A line's two vertices hold the end points and colours it is given as objects, so later
 * edits to those objects show through, and the setters swap in new objects. A rectangle outline is
 * eight vertices, each corner appearing twice, forming four segments in local space, and its x and
 * y go to the transform position. The rectangle setters move the transform and reuse the
 * far-corner vectors.
 */
#include <gtest/gtest.h>

#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/LineGeometry.h"
#include "render/geometry/RectangleGeometry.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/ShapeTables.h"

namespace {

using cellarnix::test::positions;
using cellarnix::test::same_points;
using pigment::Color;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::LineGeometry;
using pigment::geometry::LineGeometryOptions;
using pigment::geometry::RectangleGeometry;
using pigment::geometry::RectangleGeometryOptions;
using pigment::geometry::ShapeBox;

class LineGeometryTest : public cellarnix::test::BatcherHarness {};

// Without options, both ends share the base white colour object, also written back as color0 and
// color1, and the points run from (0, 0) to (64, 64).
TEST_F(LineGeometryTest, ALineWithoutOptionsRunsWhiteFromTheOriginTo64) {
    LineGeometryOptions options;
    auto line = LineGeometry::create(options);
    EXPECT_EQ(options.geometry.primitive_type, 1);
    EXPECT_EQ(line->get_primitive_type(), 1);
    EXPECT_TRUE(same_points(positions(*line), {{0, 0}, {64, 64}}));
    ASSERT_TRUE(options.geometry.color && options.color0 && options.color1);
    EXPECT_EQ(options.color0, options.geometry.color);
    EXPECT_EQ(options.color1, options.geometry.color);
    EXPECT_EQ(line->vertices[0]->pos, options.p0);
    EXPECT_EQ(line->vertices[1]->pos, options.p1);
    EXPECT_EQ(line->p0, options.p0);
    EXPECT_EQ(line->vertices[0]->color->r(), 1);
    EXPECT_EQ(line->vertices[1]->color->a, 1);
}

TEST_F(LineGeometryTest, EndsHoldTheirPointsAndColoursThemselves) {
    auto red = Color::create(1, 0, 0, 1);
    auto blue = Color::create(0, 0, 1, 1);
    auto end = Vector::create(10, 20);
    auto pos = Vector::create(5, 6, 7);
    auto line = LineGeometry::create(
        {.geometry = {.color = red, .pos = pos}, .color1 = blue, .p1 = end});
    EXPECT_EQ(line->vertices[0]->color, red);
    EXPECT_EQ(line->vertices[1]->color, blue);
    // The color0 and color1 fields stay null after construction, even though color1 was given, and
    // are filled only by the setters.
    EXPECT_EQ(line->color0, nullptr);
    EXPECT_EQ(line->color1, nullptr);
    // A line leaves the base position alone.
    EXPECT_EQ(pos->x(), 5);
    EXPECT_EQ(pos->y(), 6);

    // The line holds the given end vector itself, so moving it to x 30 moves vertex 1.
    end->set_x(30);
    EXPECT_EQ(line->vertices[1]->pos->x(), 30);

    auto green = Color::create(0, 1, 0, 1);
    EXPECT_EQ(line->set_color1(green), green);
    EXPECT_EQ(line->vertices[0]->color, red);
    EXPECT_EQ(line->vertices[1]->color, green);
    EXPECT_EQ(line->color1, green);

    auto start = Vector::create(-1, -2);
    EXPECT_EQ(line->set_p0(start), start);
    EXPECT_EQ(line->vertices[0]->pos, start);
    EXPECT_EQ(line->set_color0(blue), blue);
    EXPECT_EQ(line->vertices[0]->color, blue);
}

TEST_F(LineGeometryTest, RectangleOutlinesAreFourSegments) {
    struct Case {
        const char* what;
        RectangleGeometryOptions options;
        double x, y, w, h;
    };
    // Each case gives the expected transform x and y and the outline's w and h. A rect replaces
    // all four separate values, and any field it leaves out counts as 0, even when x is set
    // alongside it.
    Case cases[] = {
        {"size only", {.w = 10, .h = 5}, 0, 0, 10, 5},
        {"place and size", {.x = 3, .y = 4, .w = 2, .h = 1}, 3, 4, 2, 1},
        {"rect wins over w", {.w = 99, .rect = ShapeBox{1, 2, 6, 8}}, 1, 2, 6, 8},
        {"rect with missing fields", {.x = 5, .rect = ShapeBox{.w = 4}}, 0, 0, 4, 0},
    };
    for (Case& c : cases) {
        auto rectangle = RectangleGeometry::create(c.options);
        const double w = c.w, h = c.h;
        EXPECT_EQ(c.options.geometry.primitive_type, 1) << c.what;
        EXPECT_EQ(rectangle->get_primitive_type(), 1) << c.what;
        // The outline runs (0,0)-(w,0), (w,0)-(w,h), (w,h)-(0,h), (0,h)-(0,0), in local space.
        EXPECT_TRUE(same_points(positions(*rectangle), {{0, 0}, {w, 0}, {w, 0}, {w, h}, {w, h},
                                                        {0, h}, {0, h}, {0, 0}}))
            << c.what;
        EXPECT_EQ(rectangle->transform->get_pos()->x(), c.x) << c.what;
        EXPECT_EQ(rectangle->transform->get_pos()->y(), c.y) << c.what;
        for (const auto& vertex : rectangle->vertices)
            EXPECT_EQ(vertex->color, rectangle->color) << c.what;
    }
}

TEST_F(LineGeometryTest, RectangleSetMovesTheTransformAndTheFarCorner) {
    auto pos = Vector::create(7, 8, 9);
    auto rectangle = RectangleGeometry::create({.geometry = {.pos = pos}, .w = 1, .h = 1});
    // The given pos object is moved to x and y of 0, while z keeps 9.
    EXPECT_EQ(pos->x(), 0);
    EXPECT_EQ(pos->y(), 0);
    EXPECT_EQ(pos->z(), 9);

    auto corner = rectangle->vertices[3]->pos;
    // set_xywh reuses the far-corner vector, moves the transform to (3, 4) and leaves dirty false.
    rectangle->set_xywh(3, 4, 20, 10);
    EXPECT_EQ(rectangle->vertices[3]->pos, corner);
    EXPECT_EQ(corner->x(), 20);
    EXPECT_EQ(corner->y(), 10);
    EXPECT_EQ(rectangle->transform->get_pos()->x(), 3);
    EXPECT_EQ(rectangle->transform->get_pos()->y(), 4);
    EXPECT_FALSE(rectangle->get_dirty());

    rectangle->set(*Rectangle::create(1, 1, 2, 2));
    // Vertex 4 is the second copy of the far corner, so after a 2 by 2 set its x is 2.
    EXPECT_EQ(rectangle->vertices[4]->pos->x(), 2);
    EXPECT_EQ(rectangle->transform->get_pos()->x(), 1);
}

}  // namespace
