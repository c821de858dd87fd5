#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "platform/types/Json.h"
#include "render/BitmapFont.h"
#include "render/Camera.h"
#include "render/RenderState.h"
#include "render/RendererStats.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RendererFixture.h"

namespace {

using cellarnix::test::GLContext;
using cellarnix::test::near;
using cellarnix::test::Pixels;
using cellarnix::test::RGBA;
using opengl::GLCalls;
using pigment::BatcherOptions;
using pigment::Color;

using cellarnix::test::clear_grey;

// A rectangle of pixels, columns and rows from the target's top-left, both ends included.
struct PixelBox {
    int32_t left, top, right, bottom;
    bool holds(int32_t x, int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};
constexpr PixelBox no_pixels{0, 0, -1, -1};

// Every pixel of the target read back: `colour` exactly over `drawn` but for `hole`, some other
// colour everywhere else. On failure, how many pixels differ and where the colour went.
testing::AssertionResult drawn_exactly(const pigment::RenderTexturePtr& rt, const RGBA& colour,
                                       const PixelBox& drawn, const PixelBox& hole = no_pixels) {
    const int32_t w = rt->width, h = rt->height;
    const Pixels pixels = rt->fetch(cellarnix::test::zeros(w * h * 4));
    int32_t missing = 0, stray = 0;
    int32_t left = w, right = -1, top = h, bottom = -1;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Rows come back from the bottom.
            const bool found = near(cellarnix::test::pixel(pixels, w, x, h - 1 - y), colour);
            const bool expected = drawn.holds(x, y) && !hole.holds(x, y);
            missing += expected && !found ? 1 : 0;
            stray += found && !expected ? 1 : 0;
            if (found) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (missing == 0 && stray == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << missing << " pixels missing, " << stray << " stray; "
           << (right < 0
                   ? "nothing drawn"
                   : "drawn over columns " + std::to_string(left) + ".." + std::to_string(right) +
                         ", rows " + std::to_string(top) + ".." + std::to_string(bottom));
}

class Renderer : public cellarnix::test::RendererTest {};

TEST_P(Renderer, StartsWithItsDefaultsInTheProfilesDialect) {
    EXPECT_EQ(swaps_, 1);
    auto& r = renderer();
    ASSERT_TRUE(r.shaders);
    for (const pigment::DefaultShader* d :
         {&r.shaders->plain, &r.shaders->textured, &r.shaders->bitmapfont}) {
        ASSERT_TRUE(d->shader);
        EXPECT_TRUE(d->shader->program) << d->shader->id;
        EXPECT_EQ(d->source.vert.rfind("#version 330 core", 0) == 0, core());
    }
    EXPECT_EQ(r.shaders->plain.shader->id, "kiln.shader");
    EXPECT_EQ(r.shaders->textured.shader->id, "kiln.shader_textured");
    EXPECT_EQ(r.shaders->bitmapfont.shader->id, "kiln.shader_bitmapfont");
    // The core profile keeps one vertex array bound; the legacy one makes none.
    EXPECT_EQ(GLContext::integer(GL_VERTEX_ARRAY_BINDING) != 0, core());

    ASSERT_EQ(r.batchers.size(), 1u);
    EXPECT_EQ(r.batchers[0], r.batcher);
    EXPECT_EQ(r.batcher->name, "default batcher");
    EXPECT_EQ(r.batcher->get_layer(), 1);
    EXPECT_EQ(r.batcher->view, r.camera);
    EXPECT_EQ(r.render_path, r.default_render_path);

    ASSERT_TRUE(r.font);
    ASSERT_EQ(r.font->pages.count(0), 1u);
    EXPECT_EQ(r.font->pages.at(0)->id, "kiln.font.png");
    EXPECT_EQ(r.font->pages.at(0)->width, 275);
    EXPECT_EQ(r.font->pages.at(0)->height, 512);

    EXPECT_EQ(r.target_size->x(), 64);
    EXPECT_EQ(r.target_size->y(), 64);
    EXPECT_NEAR(r.clear_color->r(), 26.0 / 255, 1e-12);
    EXPECT_EQ(r.clear_color->a, 1);
    EXPECT_TRUE(GLContext::enabled(GL_BLEND));
    EXPECT_FALSE(GLContext::enabled(GL_DEPTH_TEST));
}

TEST_P(Renderer, DrawsAFrameIntoTheWindowsBackBuffer) {
    quad(8, 4, 16, 8, Color::create(1, 0, 0, 1), renderer().batcher);
    renderer().process();

    EXPECT_TRUE(near(window_at(8, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(window_at(23, 11), {255, 0, 0, 255}));
    EXPECT_TRUE(near(window_at(24, 4), clear_grey));
    EXPECT_TRUE(near(window_at(8, 12), clear_grey));
    EXPECT_TRUE(near(window_at(63, 63), clear_grey));

    const auto& stats = *renderer().stats;
    EXPECT_EQ(stats.batchers, 1);
    EXPECT_EQ(stats.geometry_count, 1);
    EXPECT_EQ(stats.visible_count, 1);
    EXPECT_EQ(stats.dynamic_batched_count, 1);
    EXPECT_EQ(stats.draw_calls, 1);
    EXPECT_EQ(stats.vert_count, 6);
}

TEST_P(Renderer, DrawsPlainTexturedClippedAndBlendedGeometryIntoATarget) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto& b = renderer().batcher;
    // Four texels: red, green on the top row; blue, white below.
    auto tex = texture("quarters", 2,
                       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    quad(0, 0, 16, 16, Color::create(1, 1, 0, 1), b);
    quad(32, 0, 16, 16, Color::create(), b, tex);
    auto clipped = quad(0, 32, 32, 32, Color::create(0, 1, 1, 1), b);
    clipped->set_clip_rect(pigment::Rectangle::create(4, 36, 8, 8));
    auto blended = quad(40, 40, 8, 8, Color::create(1, 0, 0, 0.5), b);
    blended->set_depth(1);
    quad(40, 40, 16, 16, Color::create(0, 0, 1, 1), b);
    renderer().process();

    struct Case {
        const char* what;
        int32_t x, y;
        RGBA expected;
    };
    const Case cases[] = {
        {"plain", 15, 15, {255, 255, 0, 255}},
        {"outside", 16, 16, clear_grey},
        {"texel top left", 35, 3, {255, 0, 0, 255}},
        {"texel top right", 44, 3, {0, 255, 0, 255}},
        {"texel bottom left", 35, 12, {0, 0, 255, 255}},
        {"texel bottom right", 44, 12, {255, 255, 255, 255}},
        {"inside the clip box", 4, 36, {0, 255, 255, 255}},
        {"inside the clip box, far corner", 11, 43, {0, 255, 255, 255}},
        {"clipped away", 3, 36, clear_grey},
        {"clipped away below", 4, 44, clear_grey},
        {"half red over blue", 44, 44, {128, 0, 127, 191}},
        {"blue alone", 52, 52, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(at(rt, c.x, c.y), c.expected, 2)) << c.what;
    EXPECT_EQ(renderer().stats->draw_calls, 5);
}

// A clip rectangle or a viewport of no size (negative, NaN) reaches GL as an empty box: no GL
// error, nothing drawn. A clip far larger than GL's integers still covers the screen.
TEST_P(Renderer, ClipsAndViewportsOfNoSizeDrawNothing) {
    auto rt = screen_target();
    renderer().set_target(rt);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto cover = quad(0, 0, size, size, Color::create(1, 1, 0, 1), renderer().batcher);
    const RGBA yellow{255, 255, 0, 255};
    struct Case {
        double x, y, w, h;
        bool drawn;
    };
    const Case clips[] = {
        {4, 4, -8, 20, false},    {4, 4, 20, -8, false},          {4, 4, -30, -30, false},
        {4, 4, nan, 20, false},   {nan, nan, nan, nan, false},    {4, 4, 0, 0, false},
        {0, 0, 1e30, 1e30, true}, {-1e30, -1e30, inf, inf, true}, {0, 0, 64, 64, true},
    };
    for (const Case& c : clips) {
        SCOPED_TRACE(testing::Message()
                     << "clip " << c.x << " " << c.y << " " << c.w << " " << c.h);
        cover->set_clip_rect(pigment::Rectangle::create(c.x, c.y, c.w, c.h));
        renderer().process();
        for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {63, 63}}) {
            EXPECT_TRUE(near(at(rt, x, y), c.drawn ? yellow : clear_grey)) << x << ", " << y;
        }
    }
    cover->set_clip_rect(nullptr);

    const auto& viewport = renderer().camera->get_viewport();
    for (auto [w, h] : {std::pair{-64.0, 64.0}, {64.0, -64.0}, {nan, 64.0}, {64.0, 64.0}}) {
        SCOPED_TRACE(testing::Message() << "viewport " << w << " x " << h);
        viewport->set_w(w);
        viewport->set_h(h);
        renderer().process();
        EXPECT_TRUE(near(at(rt, 10, 10), w > 0 && h > 0 ? yellow : clear_grey));
    }
}

// A clip rectangle is in pixels of its camera's viewport, down from the viewport's top, wherever
// the viewport lies in the target and whatever the target's size. The box expected is worked out
// from GL's own placement: rows run up from the target's bottom, a viewport (vx, vy, vw, vh) given
// from the top sits at (vx, H - vy - vh), and a quad covering everything is cut to the viewport,
// then to the clip, then to the target.
TEST_P(Renderer, ClipRectanglesStayInTheirViewportInAnyTarget) {
    struct Case {
        const char* what;
        int32_t target_w, target_h;  // 0 x 0: the window
        double vx, vy, vw, vh;
        double cx, cy, cw, ch;
        int32_t pixels;  // what the clip leaves of the target, counted by hand
    };
    const Case cases[] = {
        {"viewport lower than the top", 80, 60, 0, 8, 80, 40, 4, 4, 10, 10, 100},
        {"viewport over the upper half", 80, 60, 0, 0, 80, 30, 4, 4, 10, 10, 100},
        {"viewport on the right", 80, 60, 16, 0, 64, 60, 4, 4, 10, 10, 100},
        {"target smaller than the viewport", 50, 40, 0, 0, 80, 60, 4, 4, 10, 10, 100},
        {"target larger than the viewport", 128, 96, 0, 0, 80, 60, 4, 4, 10, 10, 100},
        {"larger target, viewport off its corner", 128, 96, 24, 16, 80, 60, 4, 4, 10, 10, 100},
        {"smaller target, viewport past its edges", 50, 40, 10, 5, 80, 60, 30, 20, 20, 20, 150},
        {"clip past the viewport's edges", 80, 60, 20, 10, 40, 30, 30, 20, 20, 20, 100},
        {"viewport over the whole target", 80, 60, 0, 0, 80, 60, 10, 20, 30, 15, 450},
        {"window, viewport off its corner", 0, 0, 8, 12, 40, 30, 4, 4, 10, 10, 100},
    };
    const RGBA yellow{255, 255, 0, 255};
    int32_t made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool window = c.target_w == 0;
        const int32_t w = window ? size : c.target_w;
        const int32_t h = window ? size : c.target_h;
        pigment::RenderTexturePtr rt;
        if (!window) {
            rt = pigment::RenderTexture::create(pigment::TextureOptions{
                .id = "clipped " + std::to_string(++made), .width = w, .height = h});
        }
        renderer().set_target(rt);
        pigment::CameraOptions view{.viewport = pigment::Rectangle::create(c.vx, c.vy, c.vw, c.vh)};
        auto batcher =
            renderer().create_batcher(BatcherOptions{.camera = pigment::Camera::create(view)});
        auto cover = quad(-1000, -1000, 3000, 3000, Color::create(1, 1, 0, 1), batcher);
        cover->set_clip_rect(pigment::Rectangle::create(c.cx, c.cy, c.cw, c.ch));
        renderer().process();

        // Rows from the target's bottom, as GL stores them.
        Pixels pixels = cellarnix::test::zeros(w * h * 4);
        if (window) {
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
        } else {
            rt->fetch(pixels);
        }
        const double view_bottom = h - c.vy - c.vh;
        const double clip_left = c.vx + c.cx;
        const double clip_top = view_bottom + c.vh - c.cy;
        int32_t inside = 0, drawn_inside = 0, drawn_outside = 0;
        // What was drawn, as columns and rows from the top-left, for the message.
        int32_t left = w, right = -1, top = h, bottom = -1;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const bool in_view =
                    px > c.vx && px < c.vx + c.vw && py > view_bottom && py < view_bottom + c.vh;
                const bool in_clip = px > clip_left && px < clip_left + c.cw &&
                                     py > clip_top - c.ch && py < clip_top;
                const bool drawn = near(cellarnix::test::pixel(pixels, w, x, y), yellow);
                if (drawn) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, h - 1 - y);
                    bottom = std::max(bottom, h - 1 - y);
                }
                if (in_view && in_clip) {
                    ++inside;
                    drawn_inside += drawn ? 1 : 0;
                } else {
                    drawn_outside += drawn ? 1 : 0;
                }
            }
        }
        const std::string drawn =
            right < 0 ? "nothing drawn"
                      : "drawn: columns " + std::to_string(left) + ".." + std::to_string(right) +
                            ", rows " + std::to_string(top) + ".." + std::to_string(bottom);
        EXPECT_EQ(inside, c.pixels);
        EXPECT_EQ(drawn_inside, inside) << drawn;
        EXPECT_EQ(drawn_outside, 0) << drawn;
        batcher->destroy();
    }
}

// Code run from inside the walk (a clean handler on the transform of a geometry drawn first)
// switches the render target or moves the camera's viewport. GL goes on drawing through the
// viewport it was handed before the walk, placed from the bottom of the target it was then
// flipped against, so a clip or a covered rectangle stays where GL's rules put it inside that
// viewport, in whatever target is bound now. Targets A (80 x 30) and B (80 x 60); the expected
// pixels are worked out by hand, in columns and rows from the top-left of the target drawn into.
TEST_P(Renderer, ClipsStayInTheViewportGLDrawsThroughWhenTheWalkMovesThings) {
    auto a = pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "A", .width = 80, .height = 30});
    auto b = pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "B", .width = 80, .height = 60});
    struct View {
        double x, y, w, h;
    };
    struct Change {
        char target;  // the target the handler sets, 'A' or 'B'; 0 for none
        bool move;    // the handler moves the viewport's corner to (x, y)
        double x, y;
    };
    // A 10 x 10 rectangle at (x, y) in the viewport: the cover's clip, or the rectangle it is
    // told is covered, filled around.
    struct Cut {
        double x, y;
        bool covered;
    };
    struct Case {
        const char* what;
        char start;  // the target when the frame starts
        View view;   // the camera's viewport then
        Change change;
        Cut cut;
        PixelBox drawn, hole;
    };
    const View view_a{0, 0, 80, 30}, view_b{0, 0, 80, 60}, inside_a{10, 5, 60, 20};
    const Change stay{0, false, 0, 0}, to_a{'A', false, 0, 0}, to_b{'B', false, 0, 0};
    const Change to_0_0{0, true, 0, 0}, to_40_30{0, true, 40, 30}, to_8_4{0, true, 8, 4};
    const Change to_8_4_in_b{'B', true, 8, 4};
    const Cut clip{4, 4, false}, clip_low{4, 34, false}, hole{4, 4, true};
    const PixelBox all_a{0, 0, 79, 29}, at_4_4{4, 4, 13, 13}, none = no_pixels;
    // GL's viewport (0, 0, 80, 30) lies over B's rows 30..59.
    const PixelBox upper_in_b{0, 30, 79, 59}, at_4_34{4, 34, 13, 43};
    const Case cases[] = {
        {"nothing changes", 'A', view_a, stay, clip, at_4_4, none},
        {"the same target set again", 'A', view_a, to_a, clip, at_4_4, none},
        {"the viewport set where it is", 'A', view_a, to_0_0, clip, at_4_4, none},
        {"switched to a taller target", 'A', view_a, to_b, clip, at_4_34, none},
        // GL's viewport (10, 5, 60, 20) lies over B's columns 10..69, rows 35..54.
        {"viewport inside A, switched to B", 'A', inside_a, to_b, clip, {14, 39, 23, 48}, none},
        // GL's viewport (0, 0, 80, 60) reaches 30 rows past A's top.
        {"switched to a shorter target", 'B', view_b, to_a, clip, none, none},
        {"switched to a shorter target, clip low", 'B', view_b, to_a, clip_low, at_4_4, none},
        {"viewport moved to (40, 30)", 'A', view_a, to_40_30, clip, at_4_4, none},
        {"viewport moved to (8, 4)", 'A', view_a, to_8_4, clip, at_4_4, none},
        {"viewport moved, switched to B", 'A', view_a, to_8_4_in_b, clip, at_4_34, none},
        {"covered, nothing changes", 'A', view_a, stay, hole, all_a, at_4_4},
        {"covered, switched to B", 'A', view_a, to_b, hole, upper_in_b, at_4_34},
        {"covered, viewport moved to (8, 4)", 'A', view_a, to_8_4, hole, all_a, at_4_4},
    };
    const RGBA red{255, 0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = [&](char name) { return name == 'A' ? a : b; };
        for (const auto& rt : {a, b}) {
            renderer().set_target(rt);
            renderer().clear();
        }
        renderer().set_target(target(c.start));
        const auto& [vx, vy, vw, vh] = c.view;
        pigment::CameraOptions view{.viewport = pigment::Rectangle::create(vx, vy, vw, vh)};
        auto camera = pigment::Camera::create(view);
        auto batcher = renderer().create_batcher(BatcherOptions{.camera = camera});
        auto first = quad(-50, -50, 4, 4, Color::create(0, 0, 1, 1), batcher);
        auto cover = quad(-1000, -1000, 3000, 3000, Color::create(1, 0, 0, 1), batcher);
        cover->set_depth(1);
        const auto rect = pigment::Rectangle::create(c.cut.x, c.cut.y, 10, 10);
        if (c.cut.covered) {
            cover->set_locked(true);
            cover->covered = rect;
        } else {
            cover->set_clip_rect(rect);
        }
        int32_t ran = 0;
        first->transform->listen(
            pigment::Transform::TransformHandler([&](const pigment::TransformPtr&) {
                if (++ran > 1) return;
                if (c.change.move) {
                    camera->get_viewport()->set_x(c.change.x);
                    camera->get_viewport()->set_y(c.change.y);
                }
                if (c.change.target != 0) renderer().set_target(target(c.change.target));
            }));
        first->transform->set_dirty(true);
        renderer().process();

        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(drawn_exactly(target(c.change.target != 0 ? c.change.target : c.start), red,
                                  c.drawn, c.hole));
        batcher->destroy();
    }
}

// A clip switched on with `set_clip` cuts to the geometry's own clip values: those the creation
// option filled, those a rectangle since taken away left, or none at all (0 x 0), never the box
// an earlier walk left in GL, here (50, 40, 10, 10).
TEST_P(Renderer, AClipSwitchedOnCutsToTheGeometrysOwnValues) {
    auto rt = screen_target();
    renderer().set_target(rt);
    using pigment::Rectangle;
    using pigment::RectanglePtr;
    using pigment::geometry::GeometryPtr;
    struct Case {
        const char* what;
        RectanglePtr option;
        std::function<void(const GeometryPtr&)> clip;
        PixelBox drawn;
    };
    const Case cases[] = {
        {"a rectangle",
         nullptr,
         [](const GeometryPtr& g) { g->set_clip_rect(Rectangle::create(4, 4, 10, 10)); },
         {4, 4, 13, 13}},
        {"the creation option alone",
         Rectangle::create(4, 4, 10, 10),
         [](const GeometryPtr&) {},
         {0, 0, 63, 63}},
        {"the creation option's values, switched on",
         Rectangle::create(4, 4, 10, 10),
         [](const GeometryPtr& g) { g->set_clip(true); },
         {4, 4, 13, 13}},
        {"a rectangle's values after it was taken away, switched on",
         nullptr,
         [](const GeometryPtr& g) {
             g->set_clip_rect(Rectangle::create(20, 8, 6, 6));
             g->set_clip_rect(nullptr);
             g->set_clip(true);
         },
         {20, 8, 25, 13}},
        {"no values, switched on", nullptr, [](const GeometryPtr& g) { g->set_clip(true); },
         no_pixels},
        {"a rectangle changed in place after it was set",
         nullptr,
         [](const GeometryPtr& g) {
             g->set_clip_rect(Rectangle::create(4, 4, 10, 10))->set(20, 8, 6, 6);
         },
         {20, 8, 25, 13}},
    };
    const RGBA red{255, 0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto earlier = renderer().create_batcher();
        quad(0, 0, 64, 64, Color::create(0, 0, 1, 1), earlier)
            ->set_clip_rect(Rectangle::create(50, 40, 10, 10));
        renderer().process();
        ASSERT_TRUE(drawn_exactly(rt, {0, 0, 255, 255}, {50, 40, 59, 49}));
        earlier->destroy();

        auto g = quad(0, 0, 64, 64, Color::create(1, 0, 0, 1),
                      pigment::geometry::GeometryOptions{.clip_rect = c.option,
                                                         .batcher = renderer().batcher});
        c.clip(g);
        renderer().process();
        EXPECT_TRUE(drawn_exactly(rt, red, c.drawn));
        renderer().batcher->empty();
    }
}

TEST_P(Renderer, DrawsBatchersByLayerThenByAge) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto top = renderer().create_batcher(BatcherOptions{.name = "top", .layer = 3});
    auto middle = renderer().create_batcher();
    // Made last on layer 0: under the default batcher.
    auto bottom = renderer().create_batcher(BatcherOptions{.name = "bottom", .layer = 0});
    ASSERT_EQ(renderer().batchers.size(), 4u);
    EXPECT_EQ(renderer().batchers[0], bottom);
    EXPECT_EQ(renderer().batchers[1], renderer().batcher);
    EXPECT_EQ(renderer().batchers[2], middle);
    EXPECT_EQ(renderer().batchers[3], top);

    quad(0, 0, 32, 32, Color::create(0, 0, 1, 1), top);
    quad(0, 0, 48, 48, Color::create(0, 1, 0, 1), middle);
    quad(0, 0, 56, 56, Color::create(1, 0, 0, 1), renderer().batcher);
    quad(0, 0, 64, 64, Color::create(1, 1, 1, 1), bottom);
    renderer().process();

    EXPECT_TRUE(near(at(rt, 10, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(rt, 40, 40), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(rt, 50, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(rt, 60, 60), {255, 255, 255, 255}));
    EXPECT_EQ(renderer().stats->batchers, 4);
    EXPECT_EQ(renderer().stats->draw_calls, 4);

    // Two batchers of one layer draw in the order they were made, however they were added.
    auto first = renderer().create_batcher(BatcherOptions{.no_add = true});
    auto second = renderer().create_batcher(BatcherOptions{.no_add = true});
    renderer().add_batch(second);
    renderer().add_batch(first);
    auto at_first = std::find(renderer().batchers.begin(), renderer().batchers.end(), first);
    EXPECT_EQ(*(at_first + 1), second);
}

TEST_P(Renderer, CreatesBatchersWithDefaultsWrittenBack) {
    BatcherOptions options{.layer = 5};
    auto b = renderer().create_batcher(options);
    EXPECT_EQ(options.name, "batcher");
    EXPECT_EQ(options.max_verts, 16384);
    ASSERT_TRUE(options.camera && *options.camera);
    EXPECT_NE(*options.camera, renderer().camera);
    EXPECT_EQ(b->view, *options.camera);
    EXPECT_EQ(b->get_layer(), 5);
    EXPECT_EQ(b->max_verts, 16384);
    EXPECT_EQ(renderer().batchers.back(), b);

    // Only a missing value or false adds the batcher to the frame's list.
    using loom::types::Json;
    const std::pair<std::optional<Json>, bool> cases[] = {{std::nullopt, true},
                                                          {Json(false), true},
                                                          {Json(true), false},
                                                          {Json(0), false},
                                                          {Json("yes"), false}};
    for (const auto& [no_add, listed] : cases) {
        auto made = renderer().create_batcher(BatcherOptions{.no_add = no_add});
        bool found = std::find(renderer().batchers.begin(), renderer().batchers.end(), made) !=
                     renderer().batchers.end();
        EXPECT_EQ(found, listed) << (no_add ? no_add->dump() : "missing");
    }
}

TEST_P(Renderer, TargetsSetTheSizeThatViewportsFlipAgainst) {
    auto rt = pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "wide", .width = 256, .height = 128});
    EXPECT_EQ(renderer().set_target(rt), rt);
    EXPECT_EQ(renderer().get_target(), rt);
    EXPECT_EQ(renderer().target_size->x(), 256);
    EXPECT_EQ(renderer().target_size->y(), 128);
    EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), opengl::GLFramebuffer::toInt(rt->fbo));
    renderer().state->viewport(0, 0, 64, 32);
    EXPECT_EQ(GLContext::integers4(GL_VIEWPORT), (std::array<int32_t, 4>{0, 96, 64, 32}));

    // A resize while a target is set waits for the next switch back to the window.
    kiln::Kiln::screen->width = 80;
    kiln::Kiln::screen->height = 60;
    renderer().internal_resized(80, 60);
    EXPECT_EQ(renderer().target_size->y(), 128);
    EXPECT_EQ(renderer().set_target(nullptr), nullptr);
    EXPECT_EQ(renderer().target_size->x(), 80);
    EXPECT_EQ(renderer().target_size->y(), 60);
    EXPECT_EQ(renderer().state->current_fbo(), renderer().default_fbo);
    renderer().internal_resized(100, 70);
    EXPECT_EQ(renderer().target_size->x(), 100);
    EXPECT_EQ(renderer().target_size->y(), 70);
}

TEST_P(Renderer, StopSkipsTheFrameAndShouldClearKeepsThePicture) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto g = quad(0, 0, 8, 8, Color::create(0, 1, 0, 1), renderer().batcher);
    renderer().process();
    const pigment::RendererStats before = *renderer().stats;

    renderer().stop = true;
    uint64_t calls = GLCalls::calls();
    renderer().process();
    EXPECT_EQ(GLCalls::calls(), calls);
    EXPECT_EQ(renderer().stats->draw_calls, before.draw_calls);
    EXPECT_EQ(renderer().stats->vert_count, before.vert_count);

    // Without the clear the earlier quad stays under the moved one.
    renderer().stop = false;
    renderer().should_clear = false;
    g->translate(*pigment::Vector::create(16, 0));
    renderer().process();
    EXPECT_TRUE(near(at(rt, 4, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(rt, 20, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(rt, 12, 4), clear_grey));
}

TEST_P(Renderer, DestroyClearsToItsFarewellColourAndKeepsEverything) {
    auto rt = screen_target();
    renderer().set_target(rt);
    renderer().destroy();
    EXPECT_TRUE(near(at(rt, 0, 0), {255, 68, 11, 255}, 0));
    EXPECT_TRUE(renderer().shaders->plain.shader->program);
    EXPECT_EQ(renderer().batchers.size(), 1u);
}

TEST_P(Renderer, DepthTestingOnlyWithAConfiguredDepth) {
    config_->render.depth = 24;
    auto other = pigment::Renderer::create({config_, {}}, renderer().font_asset);
    pigment::Services::renderer = other;
    other->init();
    EXPECT_TRUE(GLContext::enabled(GL_DEPTH_TEST));
    EXPECT_EQ(GLContext::integer(GL_DEPTH_FUNC), GL_LEQUAL);
}

TEST_P(Renderer, FailsWithoutTheDefaultFontsPage) {
    auto bare = pigment::Renderer::create({config_, {}}, nullptr);
    pigment::Services::renderer = bare;
    EXPECT_EQ(cellarnix::test::thrown_text([&] { bare->init(); }),
              "null_assertion(font_asset was null ( Renderer / failed to create the default font "
              "))");
}

// Glyph quads laid out from the default font's metrics, in the text shader, leave ink only
// inside the bounds that the font measures for the text.
TEST_P(Renderer, TextInTheDefaultFontStaysInsideItsMeasuredBounds) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto& font = *renderer().font;
    const std::string text = "Hi";
    const double point_size = 32;
    const double width = font.width_of(text, point_size);
    const double height = font.height_of(text, point_size);
    ASSERT_GT(width, 0);
    ASSERT_LE(width, 64);

    auto shader = renderer().shaders->bitmapfont.shader;
    shader->set_float("smoothness", 1);
    shader->set_float("thickness", 0.5);
    shader->set_float("outline", 0);
    shader->set_float("glow_amount", 0);
    auto page = font.pages.at(0);
    double pen = 0;
    for (int32_t code : pigment::BitmapFont::code_points(text)) {
        const auto& glyph = font.info->chars.at(code);
        auto g = quad(pen + glyph.xoffset, glyph.yoffset, glyph.width, glyph.height,
                      Color::create(1, 1, 1, 1), renderer().batcher, page);
        g->set_shader(shader);
        // The glyph's box on the page.
        const double u0 = glyph.x / page->width, u1 = (glyph.x + glyph.width) / page->width;
        const double v0 = glyph.y / page->height, v1 = (glyph.y + glyph.height) / page->height;
        for (size_t i = 0; i < g->vertices.size(); ++i) {
            auto& uv = *g->vertices[i]->uv->uv0;
            uv.set_uv(uv.u == 0 ? u0 : u1, uv.v == 0 ? v0 : v1);
        }
        pen += glyph.xadvance;
    }
    renderer().process();

    Pixels pixels = rt->fetch(cellarnix::test::zeros(64 * 64 * 4));
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            RGBA p = cellarnix::test::pixel(pixels, 64, x, 63 - y);
            bool ink = p[0] > 128;
            bool in_bounds = x <= width + 1 && y <= height + 1;
            (in_bounds ? inside : outside) += ink ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

CELLARNIX_GL_PROFILES(Renderer);

}  // namespace
