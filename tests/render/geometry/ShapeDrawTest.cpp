#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/BitmapFont.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/geometry/ArcGeometry.h"
#include "render/geometry/CircleGeometry.h"
#include "render/geometry/QuadGeometry.h"
#include "render/geometry/RingGeometry.h"
#include "render/geometry/TextGeometry.h"
#include "tests/render/RendererFixture.h"

namespace {

using cellarnix::test::near;
using cellarnix::test::Pixels;
using cellarnix::test::RGBA;
using pigment::Color;
using pigment::Rectangle;
using pigment::geometry::ArcGeometry;
using pigment::geometry::CircleGeometry;
using pigment::geometry::QuadGeometry;
using pigment::geometry::RingGeometry;
using pigment::geometry::TextAlign;
using pigment::geometry::TextGeometry;
using pigment::geometry::TextGeometryPtr;

using cellarnix::test::blue;
using cellarnix::test::clear_grey;
using cellarnix::test::green;
using cellarnix::test::red;
using cellarnix::test::white;

// Shapes drawn by the renderer's default batcher into a target that covers the screen.
class ShapeDraw : public cellarnix::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        target_ = screen_target();
        renderer().set_target(target_);
    }

    // The target's pixels once one frame is drawn.
    void draw() {
        renderer().process();
        pixels_ = target_->fetch(cellarnix::test::zeros(size * size * 4));
    }

    RGBA pixel(int32_t x, int32_t y) const {
        return cellarnix::test::pixel(pixels_, size, x, size - 1 - y);
    }

    // Whether the red channel, the only one the shapes below write, shows ink.
    bool ink(int32_t x, int32_t y) const { return pixel(x, y)[0] > 128; }

    // Ink anywhere within `radius` pixels of (x, y).
    bool ink_near(int32_t x, int32_t y, int32_t radius = 1) const {
        for (int32_t dy = -radius; dy <= radius; ++dy)
            for (int32_t dx = -radius; dx <= radius; ++dx)
                if (ink(x + dx, y + dy)) return true;
        return false;
    }

    pigment::RenderTexturePtr target_;
    Pixels pixels_;
};

// A 4 x 4 texture whose top-right 2 x 2 texels are red, green / blue, white; the rest black.
// Each quad shows that corner turned or mirrored: every test point is the middle of the
// texel that the corner of the quad nearest to it shows.
TEST_P(ShapeDraw, QuadsShowTheirTextureRectangleTurnedAndMirrored) {
    std::vector<int> texels(4 * 4 * 4, 0);
    auto set = [&texels](int x, int y, RGBA c) {
        for (int k = 0; k < 4; ++k) texels[(y * 4 + x) * 4 + k] = c[k];
    };
    for (int i = 0; i < 16; ++i) set(i % 4, i / 4, {0, 0, 0, 255});
    set(2, 0, red);
    set(3, 0, green);
    set(2, 1, blue);
    set(3, 1, white);
    auto tex = texture("corners", 4, texels);
    auto& b = renderer().batcher;
    auto corner = Rectangle::create(2, 0, 2, 2);

    auto turned = QuadGeometry::create(
        {.geometry = {.texture = tex, .batcher = b}, .w = 32, .h = 32, .uv = corner});
    turned->set_uv_angle(90);
    turned->set_flipx(true);
    QuadGeometry::create({.geometry = {.texture = tex, .batcher = b},
                          .x = 32, .w = 32, .h = 32, .uv = corner, .flipy = true});
    auto half = QuadGeometry::create(
        {.geometry = {.texture = tex, .batcher = b}, .y = 32, .w = 32, .h = 32, .uv = corner});
    half->set_uv_angle(-180);
    draw();

    struct Case {
        const char* what;
        int32_t x, y;
        RGBA expected;
    };
    const Case cases[] = {
        {"turned, top left", 8, 8, red},         {"turned, top right", 24, 8, blue},
        {"turned, bottom right", 24, 24, white}, {"turned, bottom left", 8, 24, green},
        {"flipy, top left", 40, 8, blue},        {"flipy, top right", 56, 8, white},
        {"flipy, bottom right", 56, 24, green},  {"flipy, bottom left", 40, 24, red},
        {"half turn, top left", 8, 40, white},   {"half turn, top right", 24, 40, blue},
        {"half turn, bottom right", 24, 56, red}, {"half turn, bottom left", 8, 56, green},
        {"outside", 48, 48, clear_grey},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(pixel(c.x, c.y), c.expected)) << c.what;
}

TEST_P(ShapeDraw, CirclesFillAndRingsAndArcsOutline) {
    auto& b = renderer().batcher;
    CircleGeometry::create({.geometry = {.color = Color::create(1, 0, 0, 1), .batcher = b},
                            .x = 16, .y = 16, .r = 10, .steps = 32});
    RingGeometry::create({.geometry = {.color = Color::create(1, 0, 0, 1), .batcher = b},
                          .x = 46, .y = 16, .r = 10, .steps = 48});
    ArcGeometry::create({.geometry = {.color = Color::create(1, 0, 0, 1), .batcher = b},
                         .x = 32, .y = 46, .r = 12, .end_angle = 180, .steps = 48});
    draw();

    // The circle: filled to its rim, nothing beyond.
    EXPECT_TRUE(near(pixel(16, 16), red));
    EXPECT_TRUE(ink(16 + 8, 16) && ink(16, 16 - 8) && ink(16 - 8, 16) && ink(16, 16 + 8));
    EXPECT_TRUE(ink(16 + 5, 16 + 5));
    EXPECT_FALSE(ink(16 + 12, 16));
    EXPECT_FALSE(ink(16 + 9, 16 + 9));
    EXPECT_TRUE(near(pixel(3, 3), clear_grey));

    // The ring: ink on the rim only.
    EXPECT_TRUE(ink_near(46 + 10, 16) && ink_near(46 - 10, 16));
    EXPECT_TRUE(ink_near(46, 16 + 10) && ink_near(46, 16 - 10));
    EXPECT_FALSE(ink_near(46, 16, 5));
    EXPECT_FALSE(ink(46 + 13, 16));

    // The arc: the lower half from the right, round through the bottom, nearly to the left.
    EXPECT_TRUE(ink_near(32 + 12, 46));
    EXPECT_TRUE(ink_near(32, 46 + 12));
    EXPECT_TRUE(ink_near(32 - 11, 46 + 3));
    EXPECT_FALSE(ink_near(32, 46 - 12, 2));
    // Without the chord that would close it through the centre's row.
    EXPECT_FALSE(ink_near(32, 46, 5));
}

// Text in the renderer's own font, centred in a box: its ink lies inside the laid-out block,
// which is centred in the box, and the wrapped text inks both of its lines.
TEST_P(ShapeDraw, TextInTheDefaultFontLiesWhereItIsMeasured) {
    struct Case {
        const char* what;
        std::string text;
        bool wrap;
        size_t lines;
        double left, width;
    };
    const Case cases[] = {{"one line", "Hi", false, 1, 4, 56},
                          {"wrapped", "Hi Hi", true, 2, 14, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bounds = Rectangle::create(c.left, 4, c.width, 56);
        TextGeometryPtr text = TextGeometry::create(
            {.geometry = {.color = Color::create(1, 0, 0, 1), .batcher = renderer().batcher},
             .text = c.text,
             .point_size = 20,
             .bounds = bounds,
             .bounds_wrap = c.wrap,
             .align = TextAlign::center,
             .align_vertical = TextAlign::center});
        ASSERT_EQ(text->lines.size(), c.lines);
        ASSERT_EQ(text->get_texture(), renderer().font->pages.at(0));
        draw();

        const double line_height = text->text_height / static_cast<double>(c.lines);
        const double top = bounds->y() + text->line_offsets[1][0];
        EXPECT_NEAR(top + text->text_height * 0.5, 32, 1e-9);
        int32_t min_x = size, max_x = -1, min_y = size, max_y = -1;
        std::vector<int> per_line(c.lines, 0);
        int outside = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                if (!ink(x, y)) continue;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
                const auto line = static_cast<size_t>((y - top) / line_height);
                bool inside = y >= top - 1 && line < c.lines;
                if (inside) {
                    const double left = bounds->x() + text->line_offsets[0][line];
                    inside = x >= left - 1 && x <= left + text->line_widths[line] + 1;
                }
                if (inside) ++per_line[line];
                outside += inside ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0);
        for (size_t i = 0; i < c.lines; ++i) EXPECT_GT(per_line[i], 20) << "line " << i;
        // Centred: the ink is balanced about the middle of the box.
        EXPECT_NEAR((min_x + max_x) * 0.5, 32, 3);
        EXPECT_NEAR((min_y + max_y) * 0.5, 32, 4);
        text->drop();
    }
}

CELLARNIX_GL_PROFILES(ShapeDraw);

}  // namespace
