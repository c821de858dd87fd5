/*
 * Tests quad geometry: six vertices forming two triangles from the top-left corner, with primitive
 * type 4 forced into the options. Texture coordinates come from a rectangle that can be turned in
 * multiples of 90 degrees and mirrored on either axis. Pixel rectangles are divided by the
 * texture's actual size. A failing call throws its assertion text and leaves the quad unchanged,
 * and resizing moves only vertex positions while set also moves the transform.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/QuadGeometry.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::Point;
using cellarnix::test::Points;
using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::state_texture;
using cellarnix::test::thrown_text;
using cellarnix::test::uvs;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::QuadGeometry;
using pigment::geometry::QuadGeometryOptions;
using pigment::geometry::ShapeBox;

class QuadGeometryTest : public cellarnix::test::BatcherHarness {};

TEST_F(QuadGeometryTest, SixVerticesOfTwoTrianglesFromTheTopLeftCorner) {
    // The requested primitive type 1 is overwritten with 4, both in the record and in the
    // geometry.
    QuadGeometryOptions options{.geometry = {.primitive_type = 1}, .w = 100, .h = 50};
    auto quad = QuadGeometry::create(options);

    EXPECT_EQ(options.geometry.primitive_type, 4);
    EXPECT_EQ(quad->get_primitive_type(), 4);
    // Vertex order is (0,0), (w,0), (w,h), (0,h), then (0,0) and (w,h) again for the second
    // triangle.
    EXPECT_TRUE(same_points(positions(*quad),
                            {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {100, 50}}));
    EXPECT_TRUE(same_points(uvs(*quad), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}}));
    EXPECT_EQ(quad->transform->get_pos()->x(), 0);
    EXPECT_EQ(quad->transform->get_pos()->y(), 0);
    EXPECT_TRUE(quad->get_dirty());
    for (const auto& vertex : quad->vertices) EXPECT_EQ(vertex->color, quad->color);
    quad->color->set_r(0);
    EXPECT_EQ(quad->vertices[5]->color->r(), 0);
}

TEST_F(QuadGeometryTest, ARectReplacesTheSeparateValues) {
    // The rect sets the transform to (10, 20) and the size to 30 by 40; the separate x of 5 is
    // ignored.
    auto quad = QuadGeometry::create({.x = 5, .rect = ShapeBox{10, 20, 30, 40}});
    EXPECT_EQ(quad->transform->get_pos()->x(), 10);
    EXPECT_EQ(quad->transform->get_pos()->y(), 20);
    EXPECT_TRUE(same_points(positions(*quad),
                            {{0, 0}, {30, 0}, {30, 40}, {0, 40}, {0, 0}, {30, 40}}));
}

TEST_F(QuadGeometryTest, TheBasePositionIsMovedToXAndY) {
    auto pos = Vector::create(7, 8, 9);
    auto quad = QuadGeometry::create({.geometry = {.pos = pos}, .w = 1, .h = 1});
    // The quad keeps the given pos object as its transform position, zeroing x and y but keeping
    // z.
    EXPECT_EQ(quad->transform->get_pos(), pos);
    EXPECT_EQ(pos->x(), 0);
    EXPECT_EQ(pos->y(), 0);
    EXPECT_EQ(pos->z(), 9);
}

// The rectangle (0.25, 0.5, 0.5, 0.25) turned and mirrored: each case lists the corner that
// vertices 0 to 5 receive.
TEST_F(QuadGeometryTest, TurnsAndFlipsMapTheCornersOfTheTextureRectangle) {
    // The corners of the rectangle (0.25, 0.5, 0.5, 0.25): top-left is (x, y), bottom-right is (x
    // + w, y + h).
    const Point tl{0.25, 0.5}, tr{0.75, 0.5}, br{0.75, 0.75}, bl{0.25, 0.75};
    struct Case {
        int32_t angle;
        bool flipx, flipy;
        Points corners;
    };
    const Case cases[] = {
        {0, false, false, {tl, tr, br, bl, tl, br}},
        {90, false, false, {bl, tl, tr, br, bl, tr}},
        {180, false, false, {br, bl, tl, tr, br, tl}},
        {270, false, false, {tr, br, bl, tl, tr, bl}},
        {-90, false, false, {tr, br, bl, tl, tr, bl}},
        {450, false, false, {bl, tl, tr, br, bl, tr}},
        {-180, false, false, {br, bl, tl, tr, br, tl}},
        {0, true, false, {tr, tl, bl, br, tr, bl}},
        {0, false, true, {bl, br, tr, tl, bl, tr}},
        {0, true, true, {br, bl, tl, tr, br, tl}},
        // After a quarter turn, the horizontal flip swaps corners that are vertically adjacent
        // in the texture.
        {90, true, false, {tl, bl, br, tr, tl, br}},
        {90, false, true, {br, tr, tl, bl, br, tl}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh quad, so no turn or flip carries over.
        auto quad = QuadGeometry::create({.w = 10, .h = 10});
        quad->uv_space(0.25, 0.5, 0.5, 0.25);
        EXPECT_EQ(quad->set_uv_angle(c.angle), c.angle);
        quad->set_flipx(c.flipx);
        quad->set_flipy(c.flipy);
        EXPECT_TRUE(same_points(uvs(*quad), c.corners))
            << "angle " << c.angle << " flipx " << c.flipx << " flipy " << c.flipy;
    }
}

TEST_F(QuadGeometryTest, FlipsFromTheOptionsAndStoredNotToggled) {
    auto quad = QuadGeometry::create({.w = 1, .h = 1, .flipx = true});
    EXPECT_TRUE(quad->flipx);
    const Points once = uvs(*quad);
    // flipx swaps left and right, so vertex 0 takes u = 1.
    EXPECT_TRUE(same_points(once, {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}}));
    // The flip is stored as a value, so setting it true again does not mirror back.
    quad->set_flipx(true);
    EXPECT_TRUE(same_points(uvs(*quad), once));
}

TEST_F(QuadGeometryTest, PixelRectanglesAreDividedByTheTexturesActualSize) {
    auto texture = state_texture("page");
    texture->width_actual = 64;
    texture->height_actual = 128;
    auto quad = QuadGeometry::create(
        {.geometry = {.texture = texture}, .w = 1, .h = 1, .uv = Rectangle::create(0, 0, 32, 32)});
    // 32 / 64 gives a width of 0.5, and 32 / 128 a height of 0.25.
    EXPECT_EQ(quad->uv_x(), 0);
    EXPECT_EQ(quad->uv_y(), 0);
    EXPECT_EQ(quad->uv_w(), 0.5);
    EXPECT_EQ(quad->uv_h(), 0.25);
    EXPECT_TRUE(same_points(uvs(*quad), {{0, 0}, {0.5, 0}, {0.5, 0.25}, {0, 0.25}, {0, 0},
                                         {0.5, 0.25}}));

    // (16, 32, 16, 32) becomes (0.25, 0.25, 0.25, 0.25), so the far corner is (0.5, 0.5).
    quad->uv(*Rectangle::create(16, 32, 16, 32));
    EXPECT_TRUE(same_points(uvs(*quad), {{0.25, 0.25}, {0.5, 0.25}, {0.5, 0.5}, {0.25, 0.5},
                                         {0.25, 0.25}, {0.5, 0.5}}));
}

TEST_F(QuadGeometryTest, FailuresChangeNothing) {
    const std::string no_texture =
        "null_assertion(texture was null ( QuadGeometry; Calling UV on a geometry with null "
        "texture. ))";
    auto quad = QuadGeometry::create({.w = 1, .h = 1});
    const Points before = uvs(*quad);
    // uv needs a texture, both when called on the quad and when given as an option to create.
    EXPECT_EQ(thrown_text([&] { quad->uv(*Rectangle::create(0, 0, 1, 1)); }), no_texture);
    EXPECT_EQ(thrown_text([] {
                  QuadGeometry::create({.w = 1, .uv = Rectangle::create(0, 0, 1, 1)});
              }),
              no_texture);

    // An angle that is not a multiple of 90 throws before anything changes, so uv_angle stays 0
    // and the coordinates are unchanged.
    EXPECT_EQ(thrown_text([&] { quad->set_uv_angle(45); }),
              "assertion(_val % 90 == 0 ( uv_angle has to be a multiple of 90 ))");
    EXPECT_EQ(quad->uv_angle, 0);
    EXPECT_TRUE(same_points(uvs(*quad), before));
}

TEST_F(QuadGeometryTest, ResizingMovesVerticesOnlyAndSetMovesTheTransform) {
    auto quad = QuadGeometry::create({.w = 1, .h = 1});
    quad->uv_space(0, 0, 0.5, 0.5);
    quad->set_dirty(false);
    const Points before = uvs(*quad);

    auto corner = quad->vertices[2]->pos;
    int changes = 0;
    // The listener counts writes to vertex 2's x, and resize_xy makes exactly one.
    corner->listen_x = [&changes](double) { ++changes; };
    quad->resize_xy(20, 10);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(quad->vertices[2]->pos, corner);
    EXPECT_TRUE(same_points(positions(*quad),
                            {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {20, 10}}));
    EXPECT_TRUE(same_points(uvs(*quad), before));
    // Resizing leaves the texture coordinates and the dirty flag alone.
    EXPECT_FALSE(quad->get_dirty());

    // set moves the transform to (3, 4) and resizes to 8 by 6; resize then sets only the size.
    quad->set(*Rectangle::create(3, 4, 8, 6));
    EXPECT_EQ(quad->transform->get_pos()->x(), 3);
    EXPECT_EQ(quad->transform->get_pos()->y(), 4);
    EXPECT_TRUE(same_points(positions(*quad), {{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}, {8, 6}}));
    quad->resize(*Vector::create(2, 2));
    EXPECT_TRUE(same_points(positions(*quad), {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {2, 2}}));

    // Changing the texture space marks the quad dirty.
    quad->uv_space(0, 0, 1, 1);
    EXPECT_TRUE(quad->get_dirty());
}

}  // namespace
