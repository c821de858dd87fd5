/*
 * Parameterised over the GL profiles, these tests build sprites, a nine-slice and text through the
 * engine, draw a frame with the EngineDrawTest fixture and read the window back. `texels` builds a
 * texture from rows of letter codes. `expect_probes` checks named pixels against expected colours,
 * and the text test scans every pixel. Each test draws into the fixture's own window of `size`
 * pixels.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Vector.h"
#include "render/geometry/TextAlign.h"
#include "tests/engine/DrawFixture.h"

namespace {

using cellarnix::test::near;
using cellarnix::test::Pixels;
using cellarnix::test::RGBA;
using pigment::Color;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::TextAlign;

using VisualDraw = cellarnix::test::EngineDrawTest;
using cellarnix::test::red;
using cellarnix::test::green;
using cellarnix::test::blue;
using cellarnix::test::white;
using cellarnix::test::clear_grey;

// The top-right 2 x 2 texels of a 4 x 4 texture are red, green / blue, white. Each sprite
// shows that corner: plain, mirrored in x, mirrored in y and turned a quarter.
TEST_P(VisualDraw, SpritesShowTheirUvRectangleMirroredAndTurned) {
    auto tex = texels("corners", {"kkrg", "kkbw", "kkkk", "kkkk"});
    // Placed by the top-left corner, or by the centre.
    auto sprite = [&](double x, double y, bool centered = false) {
        // The uv rectangle (2, 0, 2, 2) picks out the texture's top-right 2 x 2 texels: red, green
        // over blue, white.
        return kiln::Sprite::create({.visual = {.entity = {.pos = Vector::create(x, y)},
                                                .texture = tex,
                                                .size = Vector::create(32, 32)},
                                     .centered = centered,
                                     .uv = Rectangle::create(2, 0, 2, 2)});
    };
    // Each sprite covers 32 x 32 pixels, so the four sprites fill the four quadrants of the 64 x
    // 64 window, and each probe at 8 or 24 falls in the middle of one 16-pixel texel.
    auto plain = sprite(0, 0);
    auto mirrored = sprite(32, 0);
    mirrored->set_flipx(true);
    auto upside = sprite(0, 32);
    upside->set_flipy(true);
    // Centred at (48, 48), this sprite spans 32..64 on both axes, like a top-left placement at
    // (32, 32); a quarter turn maps red, green / blue, white onto blue, red / white, green.
    auto turned = sprite(48, 48, true);
    turned->geometry_quad->set_uv_angle(90);
    draw();

    expect_probes({
        {"plain, top left", 8, 8, red},       {"plain, top right", 24, 8, green},
        {"plain, bottom left", 8, 24, blue},  {"plain, bottom right", 24, 24, white},
        {"flipx, top left", 40, 8, green},    {"flipx, top right", 56, 8, red},
        {"flipx, bottom left", 40, 24, white}, {"flipx, bottom right", 56, 24, blue},
        {"flipy, top left", 8, 40, blue},     {"flipy, top right", 24, 40, white},
        {"flipy, bottom left", 8, 56, red},   {"flipy, bottom right", 24, 56, green},
        {"turned, top left", 40, 40, blue},   {"turned, top right", 56, 40, red},
        {"turned, bottom left", 40, 56, white}, {"turned, bottom right", 56, 56, green},
    });
}

// A render target's rows run from the bottom: a sprite of one shows it the right way up.
TEST_P(VisualDraw, ARenderTextureSpriteIsShownTheRightWayUp) {
    // A render target as large as the window, so its pixels line up one to one with the screen.
    auto picture = pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "picture", .width = size, .height = size});
    renderer().set_target(picture);
    auto top_half = quad(0, 0, size, size / 2, Color::create(1, 0, 0, 1), renderer().batcher);
    renderer().process();
    // The quad is dropped once it has been drawn into the picture; left in the batcher, it would
    // also be drawn straight onto the screen and hide whether the sprite shows the right way up.
    top_half->drop();
    renderer().set_target(target_);

    // No size is given, so the sprite takes the picture's size and covers the whole window.
    kiln::SpriteOptions options{.visual = {.texture = picture}, .centered = false};
    auto sprite = kiln::Sprite::create(options);
    // The sprite turns on flipy for a render texture by itself, which undoes the bottom-up row
    // order.
    EXPECT_TRUE(sprite->flipy);
    draw();
    expect_probes({{"top", 32, 8, red}, {"bottom", 32, 56, clear_grey}});
}

// A 12 x 12 frame with 4-texel red corners, green edges and a blue middle, stretched to 56 x 40.
TEST_P(VisualDraw, ANineSliceStretchesOnlyItsEdgesAndMiddle) {
    // Each row is 4 red, 4 green and 4 red texels at the edges, or 4 green, 4 blue and 4 green in
    // the middle.
    const std::string corner_row = "rrrrggggrrrr";
    const std::string middle_row = "ggggbbbbgggg";
    std::vector<std::string> rows(4, corner_row);
    rows.insert(rows.end(), 4, middle_row);
    rows.insert(rows.end(), 4, corner_row);
    kiln::NineSliceOptions options{
        .visual = {.texture = texels("frame", rows)}, .top = 4, .left = 4, .right = 4, .bottom = 4};
    auto nine = kiln::NineSlice::create(options);
    // At (4, 4) with a size of 56 x 40, the frame spans x 4..60 and y 4..44. The corners stay 4
    // pixels wide (x 4..8 and 56..60, y 4..8 and 40..44), so (9, 9) already lies in the stretched
    // middle.
    nine->create(Vector::create(4, 4), 56, 40);
    draw();

    expect_probes({
        {"top left", 6, 6, red},        {"top right", 57, 6, red},
        {"bottom left", 6, 41, red},    {"bottom right", 57, 41, red},
        {"top edge", 32, 6, green},     {"bottom edge", 32, 41, green},
        {"left edge", 6, 24, green},    {"right edge", 57, 24, green},
        {"middle", 32, 24, blue},       {"middle, near a corner", 9, 9, blue},
        {"outside", 2, 2, clear_grey},  {"outside, below", 32, 46, clear_grey},
    });
}

// Text in the renderer's own font: every inked pixel lies in the visual's text bounds, and
// there is ink in each of them.
TEST_P(VisualDraw, TextInkLiesInsideItsBounds) {
    struct Case {
        const char* what;
        kiln::TextOptions options;
        size_t lines;
    };
    Case cases[] = {
        {"wrapped in bounds, centred",
         {.visual = {.color = Color::create(1, 0, 0, 1)},
          .text = "Hi Hi",
          .point_size = 20,
          .bounds = Rectangle::create(14, 4, 36, 56),
          .bounds_wrap = true,
          .align = TextAlign::center,
          .align_vertical = TextAlign::center},
         2},
        {"right and bottom of its position",
         {.visual = {.entity = {.pos = Vector::create(60, 60)}, .color = Color::create(1, 0, 0, 1)},
          .text = "Hi",
          .point_size = 20,
          .align = TextAlign::right,
          .align_vertical = TextAlign::bottom},
         1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = kiln::Text::create(std::move(c.options));
        // "Hi Hi" at point size 20 does not fit the 36-wide bounds on one line and wraps to two.
        ASSERT_EQ(text->geom->lines.size(), c.lines);
        draw();
        const Rectangle& b = *text->text_bounds;
        int inside = 0, outside = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                // A red channel above 128 counts as ink from the red text.
                if (pixel(x, y)[0] <= 128) continue;
                // One pixel of slack on each side absorbs edge pixels that are partly covered.
                const bool in = x >= b.x() - 1 && x <= b.x() + b.w() + 1 && y >= b.y() - 1 &&
                                y <= b.y() + b.h() + 1;
                (in ? inside : outside) += 1;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 40);
        // Destroying the text keeps it out of the next case's draw.
        text->destroy();
    }
}

// Runs each VisualDraw test once for every GL profile.
CELLARNIX_GL_PROFILES(VisualDraw);

}  // namespace
