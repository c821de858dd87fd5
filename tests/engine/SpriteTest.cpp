/*
 * Tests sprites: how a texture, a uv rectangle and flips set the quad's texture coordinates, how
 * the box and quad point tests treat scale and rotation, how resizing moves the origin, and what
 * destroy releases. sized(name, w, h) is used as a texture of that width and height. uvs and
 * positions read a geometry's vertices in order, and same_points compares the results.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Sprite.h"
#include "utilities/base/DebugError.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "tests/engine/VisualHarness.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Points;
using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::uvs;
using kiln::Sprite;
using kiln::SpriteOptions;
using pigment::Rectangle;
using pigment::Vector;

// The UVs of the quad's two triangles: the four corners, then the two ends of the diagonal;
// mirrored swaps x between 0 and 1.
const Points whole{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}};
const Points mirrored{{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}};

class SpriteTest : public cellarnix::test::VisualHarness {
protected:
    // ASSERT_TRUE returns only from this helper, so the calling test goes on after a null vector.
    static void expect_vector(const pigment::VectorPtr& v, double x, double y, double z = 0) {
        ASSERT_TRUE(v);
        EXPECT_EQ(v->x(), x);
        EXPECT_EQ(v->y(), y);
        EXPECT_EQ(v->z(), z);
    }
};

TEST_F(SpriteTest, ATexturedSpriteIsCentredAndShowsTheWholeImage) {
    // options is passed by name so the test can read the uv that create writes into it.
    SpriteOptions options{.visual = {.texture = sized("t", 32, 32)}};
    auto sprite = Sprite::create(options);
    ASSERT_TRUE(sprite->geometry_quad);
    EXPECT_EQ(sprite->geometry_quad, sprite->geometry);
    EXPECT_EQ(sprite->size->x(), 32);
    EXPECT_EQ(sprite->size->y(), 32);
    expect_vector(sprite->get_origin(), 16, 16);
    ASSERT_TRUE(options.uv);
    EXPECT_EQ(options.uv, sprite->uv);
    // With no uv given, the rectangle covers the whole 32 x 32 texture.
    EXPECT_EQ(options.uv->toString(), Rectangle::create(0, 0, 32, 32)->toString());
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), whole));
    EXPECT_FALSE(sprite->flipy);
}

TEST_F(SpriteTest, AUvRectangleIsAppliedAndFollowedWhenItChanges) {
    auto uv = Rectangle::create(8, 0, 8, 16);
    auto sprite = Sprite::create({.visual = {.texture = sized("t", 32, 16)}, .uv = uv});
    // On a 32 x 16 texture the rectangle (8, 0, 8, 16) gives u from 8 / 32 = 0.25 to 16 / 32 = 0.5
    // and v from 0 to 16 / 16 = 1.
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), {{0.25, 0}, {0.5, 0}, {0.5, 1}, {0.25, 1},
                                                     {0.25, 0}, {0.5, 1}}));
    // Moving x to 16 shifts u to 16 / 32 = 0.5 through 24 / 32 = 0.75 without another call to the
    // sprite.
    uv->set_x(16);
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), {{0.5, 0}, {0.75, 0}, {0.75, 1}, {0.5, 1},
                                                     {0.5, 0}, {0.75, 1}}));
}

TEST_F(SpriteTest, FlipsAreStoredAndAppliedOnlyWhenTheyChange) {
    auto sprite = Sprite::create({.visual = {.texture = sized("t", 4, 4)}, .flipx = true});
    EXPECT_TRUE(sprite->flipx);
    EXPECT_TRUE(sprite->geometry_quad->flipx);
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), mirrored));

    // The dirty flag is cleared so the next check shows whether setting the same flip touched the
    // geometry.
    sprite->geometry->set_dirty(false);
    EXPECT_TRUE(sprite->set_flipx(true));
    EXPECT_FALSE(sprite->geometry->get_dirty());
    // set_flipx returns the value it was given; false restores the unmirrored UVs.
    EXPECT_FALSE(sprite->set_flipx(false));
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), whole));
}

TEST_F(SpriteTest, TheAxisAlignedTestCoversTheScaledBoxEdgesIncluded) {
    struct Probe {
        double x, y;
        bool inside;
    };
    struct Case {
        const char* what;
        bool centered;
        Probe probes[4];
    };
    // A 100 x 50 size at scale 2 gives a 200 x 100 box; centred on (200, 100) it spans x 100 to
    // 300 and y 50 to 150, and from the corner it spans x 200 to 400 and y 100 to 200.
    const Case cases[] = {
        {"centred", true, {{100, 50, true}, {300, 150, true}, {99.9, 100, false}, {200, 150.1, false}}},
        {"from the corner", false,
         {{200, 100, true}, {400, 200, true}, {199.9, 150, false}, {300, 99.9, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprite = Sprite::create({.visual = {.entity = {.pos = Vector::create(200, 100),
                                                            .scale = Vector::create(2, 2, 1)},
                                                 .size = Vector::create(100, 50)},
                                      .centered = c.centered});
        if (!c.centered) expect_vector(sprite->get_origin(), 0, 0);
        for (const Probe& p : c.probes)
            EXPECT_EQ(sprite->point_inside_AABB(*Vector::create(p.x, p.y)), p.inside)
                << p.x << "," << p.y;
    }
}

TEST_F(SpriteTest, TheQuadTestFollowsRotationWhileTheBoxTestDoesNot) {
    auto sprite = Sprite::create(
        {.visual = {.entity = {.pos = Vector::create(200, 100)}, .size = Vector::create(100, 20),
                    .rotation_z = 90}});
    // Turned a quarter, the 100 x 20 sprite stands upright about its centre.
    EXPECT_TRUE(sprite->point_inside(*Vector::create(200, 140)));
    EXPECT_FALSE(sprite->point_inside(*Vector::create(240, 100)));
    EXPECT_FALSE(sprite->point_inside_AABB(*Vector::create(200, 140)));
    EXPECT_TRUE(sprite->point_inside_AABB(*Vector::create(240, 100)));
}

TEST_F(SpriteTest, ResizingKeepsTheSpriteCentredUnlessItsOriginWasGiven) {
    auto sprite = Sprite::create({.visual = {.size = Vector::create(10, 10)}});
    sprite->set_size(Vector::create(40, 20, 6));
    // The origin is half of each size component: (40, 20, 6) gives (20, 10, 3).
    expect_vector(sprite->get_origin(), 20, 10, 3);
    EXPECT_TRUE(same_points(positions(*sprite->geometry),
                            {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}, {40, 20}}));
    sprite->set_centered(true);
    // set_centered gives z 0, while a resize gives half the size's z.
    expect_vector(sprite->get_origin(), 20, 10, 0);

    // A change of one component of the size vector resizes through the listener.
    sprite->size->set_x(60);
    // A width of 60 gives an origin x of 30, and z is back at 6 / 2 = 3.
    expect_vector(sprite->get_origin(), 30, 10, 3);
    EXPECT_EQ(sprite->geometry->vertices[2]->pos->x(), 60);

    auto origin = Vector::create(1, 2);
    auto custom = Sprite::create({.visual = {.origin = origin}});
    custom->set_size(Vector::create(40, 20));
    // A given origin is kept through a resize until set_centered replaces it.
    EXPECT_EQ(custom->get_origin(), origin);
    custom->set_centered(true);
    expect_vector(custom->get_origin(), 20, 10);
}

TEST_F(SpriteTest, WithoutTextureTheEmptyUvIsKeptAndNeverApplied) {
    auto sprite = Sprite::create({});
    ASSERT_TRUE(sprite->uv);
    // Without a texture the uv is an empty rectangle, and the quad keeps the whole-image UVs.
    EXPECT_EQ(sprite->uv->toString(), Rectangle::create()->toString());
    EXPECT_TRUE(same_points(uvs(*sprite->geometry), whole));
}

TEST_F(SpriteTest, ASizeOfNothingIsRefusedWhileThereIsAQuad) {
    auto sprite = Sprite::create({});
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { sprite->set_size(nullptr); }),
              "null_assertion(size was null ( a sprite's quad needs a size ))");
    // The refused call leaves the size of 64 that the sprite had.
    EXPECT_EQ(sprite->size->x(), 64);
}

TEST_F(SpriteTest, AfterDestroyItsSizeAndUvObjectsCallIntoNothing) {
    auto uv = Rectangle::create(0, 0, 2, 2);
    auto size = Vector::create(10, 10);
    auto sprite = Sprite::create({.visual = {.texture = sized("t", 4, 4), .size = size}, .uv = uv});
    auto quad = sprite->geometry_quad;
    // destroy drops the quad and releases the size and uv; later changes to those objects must not
    // reach the sprite, and both point tests then report false.
    sprite->destroy();
    EXPECT_FALSE(sprite->geometry_quad);
    EXPECT_FALSE(sprite->uv);
    EXPECT_TRUE(quad->dropped);
    size->set_x(20);
    uv->set_w(4);
    EXPECT_FALSE(sprite->size);
    EXPECT_FALSE(sprite->uv);
    EXPECT_FALSE(sprite->point_inside(*Vector::create()));
    EXPECT_FALSE(sprite->point_inside_AABB(*Vector::create()));
}

}  // namespace
