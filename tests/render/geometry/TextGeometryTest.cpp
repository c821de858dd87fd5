/*
 * Tests text geometry, which lays a string out in a bitmap font as one six-vertex glyph quad per
 * drawn character. It records the lines, their widths and alignment offsets, and the total text
 * size. The fixture installs default shaders with named placeholder shaders and gives the renderer
 * a font parsed from the small descriptor below. The `text` helper builds geometries with a second
 * copy of that font, an own shader and point size 10. The tests cover option defaults, shader
 * sharing and uniforms, required services, pen layout, alignment, wrapping, the per-letter quad
 * cache, the empty text, ill-formed UTF-8, incomplete fonts and drop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/BitmapFont.h"
#include "render/Color.h"
#include "render/DefaultShaders.h"
#include "render/Rectangle.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/geometry/TextGeometry.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::Points;
using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::state_shader;
using cellarnix::test::state_texture;
using cellarnix::test::thrown_text;
using cellarnix::test::uvs;
using pigment::BitmapFont;
using pigment::BitmapFontPtr;
using pigment::Color;
using pigment::Rectangle;
using pigment::ShaderPtr;
using pigment::geometry::TextAlign;
using pigment::geometry::TextGeometry;
using pigment::geometry::TextGeometryOptions;
using pigment::geometry::TextGeometryPtr;
using pigment::geometry::VertexPtr;

// Round metrics at point size 10 on a 64 x 32 page. Alone, "A" measures 8 (its x offset
// counts twice), "AB" 10 (kerning -1) and a space 4.
const char* const fixture =
    "info face=fixture size=10\n"
    "common lineHeight=12 base=8\n"
    "page id=0 file=\"page.png\"\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0\n"
    "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=5 page=0\n"
    "char id=66 x=8 y=16 width=5 height=8 xoffset=0 yoffset=0 xadvance=6 page=0\n"
    "kerning first=65 second=66 amount=-1";

// The six corners of a quad at (x, y) of size (w, h).
Points quad(double x, double y, double w, double h) {
    // Uses the same corner order as the packed quads, so the expected points compare one by one
    // against the geometry's list.
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}, {x + w, y + h}};
}

// Concatenates point lists in order, one glyph quad after another.
Points join(std::initializer_list<Points> parts) {
    Points out;
    for (const Points& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

class TextGeometryTest : public cellarnix::test::BatcherHarness {
protected:
    void SetUp() override {
        BatcherHarness::SetUp();
        // Placeholder shaders with ids let tests compare shader identity without a GL program.
        renderer->shaders = std::make_shared<pigment::DefaultShaders>();
        renderer->shaders->textured.shader = state_shader("textured");
        renderer->shaders->bitmapfont.shader = state_shader("bitmapfont");
        // The renderer's font and the fixture's `font` are separate objects parsed from one
        // descriptor. Tests can therefore tell when a geometry fell back to the renderer's font.
        renderer->font = font_of(fixture);
        font = font_of(fixture);
        shader = state_shader("own");
    }

    // With with_page false the font has no page texture, which makes drawing any glyph throw.
    static BitmapFontPtr font_of(const std::string& descriptor, bool with_page = true) {
        auto page = state_texture("page");
        page->width_actual = 64;
        page->height_actual = 32;
        std::vector<pigment::TexturePtr> pages;
        if (with_page) pages.push_back(page);
        return BitmapFont::create(
            {.id = "fixture.fnt", .font_data = descriptor, .pages = pages});
    }

    // A text geometry in the fixture font with a shader of its own, point size 10.
    TextGeometryPtr text(TextGeometryOptions options = {}) {
        // Fills only fields left unset. A point size of 0 counts as unset and becomes 10.
        if (!options.font) options.font = font;
        if (!options.geometry.shader) options.geometry.shader = shader;
        if (!options.point_size) options.point_size = 10;
        return TextGeometry::create(std::move(options));
    }

    BitmapFontPtr font;
    ShaderPtr shader;
};

// An explicit font that is not the renderer's gives the textured shader and sdf false. The
// resolved align 0, vertical align 3 and primitive type 4 are written back into the caller's
// options.
TEST_F(TextGeometryTest, AFontAloneTakesEveryDefault) {
    auto options = std::make_shared<TextGeometryOptions>(TextGeometryOptions{.font = font});
    auto g = TextGeometry::create(options);
    EXPECT_EQ(g->point_size, 32);
    EXPECT_EQ(g->thickness, 0.5);
    EXPECT_EQ(g->smoothness, 0.75);
    EXPECT_EQ(g->align, TextAlign::left);
    EXPECT_EQ(g->align_vertical, TextAlign::top);
    EXPECT_EQ(options->align, 0);
    EXPECT_EQ(options->align_vertical, 3);
    EXPECT_EQ(options->geometry.primitive_type, 4);
    EXPECT_EQ(g->get_primitive_type(), 4);
    ASSERT_TRUE(g->outline_color && g->glow_color);
    EXPECT_EQ(g->outline_color->r(), 1);
    EXPECT_EQ(g->glow_color->b(), 1);
    EXPECT_FALSE(g->sdf);
    EXPECT_FALSE(g->unique);
    EXPECT_EQ(g->get_shader(), renderer->shaders->textured.shader);
    EXPECT_EQ(options->geometry.shader, renderer->shaders->textured.shader);
    EXPECT_EQ(g->get_texture(), font->pages.at(0));
    // Its own copy, which leaves the batcher out.
    EXPECT_NE(g->options, options);
    EXPECT_EQ(g->options->font, font);
    EXPECT_EQ(g->options->align, 0);
    EXPECT_TRUE(g->vertices.empty());
}

TEST_F(TextGeometryTest, TheDefaultFontIsDrawnThroughTheSharedDistanceFieldShader) {
    // Without a font the renderer's is used. That font turns sdf on despite the request and
    // selects the shared bitmapfont shader.
    auto options = std::make_shared<TextGeometryOptions>(TextGeometryOptions{.sdf = false});
    auto g = TextGeometry::create(options);
    const auto& field = renderer->shaders->bitmapfont.shader;
    EXPECT_EQ(options->font, renderer->font);
    EXPECT_TRUE(g->sdf);
    EXPECT_FALSE(g->unique);
    EXPECT_EQ(g->get_shader(), field);
    // Written into the shared shader at construction.
    for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
             {"smoothness", 0.75}, {"thickness", 0.5}, {"outline", 0}, {"glow_threshold", 0},
             {"glow_amount", 0}}) {
        ASSERT_TRUE(field->uniforms.floats.contains(name)) << name;
        EXPECT_EQ(field->uniforms.floats.at(name)->value, value) << name;
    }
    EXPECT_EQ(field->uniforms.colors.at("outline_color")->value, g->outline_color);
    EXPECT_EQ(field->uniforms.colors.at("glow_color")->value, g->glow_color);

    // Shared, so the setters leave it alone.
    EXPECT_EQ(g->set_smoothness(-1), 0);
    EXPECT_EQ(g->smoothness, 0);
    EXPECT_EQ(field->uniforms.floats.at("smoothness")->value, 0.75);

    // Passing the shared shader explicitly still counts as not unique; only a shader other than
    // the renderer's makes it unique.
    EXPECT_FALSE(TextGeometry::create({.geometry = {.shader = field}})->unique);
    auto own = TextGeometry::create({.geometry = {.shader = shader}});
    EXPECT_TRUE(own->unique);
    own->set_thickness(0.25);
    EXPECT_EQ(shader->uniforms.floats.at("thickness")->value, 0.25);
    auto red = Color::create(1, 0, 0, 1);
    own->set_glow_color(red);
    EXPECT_EQ(shader->uniforms.colors.at("glow_color")->value, red);
}

TEST_F(TextGeometryTest, OptionsAreRequired) {
    EXPECT_EQ(thrown_text([] { TextGeometry::create(nullptr); }),
              "null_assertion(options was null ( TextGeometry requires non-null options ))");
}

// What a text geometry would take from the renderer must be there, or it says which is missing.
TEST_F(TextGeometryTest, WhatItTakesFromTheRendererMustBeThere) {
    // Each case removes one thing the renderer provides, with or without an explicit font, and
    // expects the named assertion.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool with_font;
        std::string expected;
    };
    // The first two cases show the font is resolved before the shader. With no renderer, the font
    // message wins unless a font is given.
    const std::vector<Case> cases{
        {"no renderer, no font", [] { pigment::Services::renderer = nullptr; }, false,
         "null_assertion(Kiln.renderer was null ( TextGeometry without a font takes the "
         "renderer's ))"},
        {"no renderer, no shader", [] { pigment::Services::renderer = nullptr; }, true,
         "null_assertion(Kiln.renderer.shaders was null ( TextGeometry without a shader takes "
         "the renderer's ))"},
        {"renderer without shaders", [this] { renderer->shaders = nullptr; }, true,
         "null_assertion(Kiln.renderer.shaders was null ( TextGeometry without a shader takes "
         "the renderer's ))"},
        {"renderer without a font", [this] { renderer->font = nullptr; }, false,
         "null_assertion(font was null ( TextGeometry requires a font ))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved and restored around each case, so later cases and tests see the full renderer
        // again.
        const auto saved_renderer = pigment::Services::renderer;
        const auto saved_shaders = renderer->shaders;
        const auto saved_font = renderer->font;
        c.arrange();
        TextGeometryOptions options;
        if (c.with_font) options.font = font;
        EXPECT_EQ(thrown_text([&] { TextGeometry::create(std::move(options)); }), c.expected);
        pigment::Services::renderer = saved_renderer;
        renderer->shaders = saved_shaders;
        renderer->font = saved_font;
    }
}

// Quad positions for texts in the fixture font: "A" sits at its offsets (1, 2), "B" at
// (0, 0); the pen moves by the advance, kerning and letter spacing, scaled by the point size.
TEST_F(TextGeometryTest, GlyphQuadsFollowThePen) {
    struct Case {
        const char* what;
        TextGeometryOptions options;
        Points vertices;
    };
    // Pen trace at scale 1: "A" draws at 0+1, 0+2 and advances 5. A space adds 4, so "B" sits at
    // 9. A tab adds 16 (pen 21), kerning gives 5-1=4, letter spacing 2 gives 6, and line spacing 3
    // puts "B" at y 12+3. At point size 15, scale 1.5 makes "A" 12 wide, so centring starts the
    // pen at -6 and the quad at -6+1.5=-4.5. Snapping moves it to -5.
    Case cases[] = {
        {"a space makes no quad", {.text = "A B"}, join({quad(1, 2, 6, 8), quad(9, 0, 5, 8)})},
        {"twice the size", {.text = "A B", .point_size = 20},
         join({quad(2, 4, 12, 16), quad(18, 0, 10, 16)})},
        {"a tab is four spaces", {.text = "A\tB"}, join({quad(1, 2, 6, 8), quad(21, 0, 5, 8)})},
        {"a missing glyph advances like a space", {.text = "A\xC3\xA9" "B"},
         join({quad(1, 2, 6, 8), quad(9, 0, 5, 8)})},
        {"kerning", {.text = "AB"}, join({quad(1, 2, 6, 8), quad(4, 0, 5, 8)})},
        {"letter spacing", {.text = "AB", .letter_spacing = 2},
         join({quad(1, 2, 6, 8), quad(6, 0, 5, 8)})},
        {"line spacing", {.text = "A\nB", .line_spacing = 3},
         join({quad(1, 2, 6, 8), quad(0, 15, 5, 8)})},
        {"centred, unsnapped", {.text = "A", .point_size = 15, .align = TextAlign::center},
         quad(-4.5, 3, 9, 12)},
        {"centred, snapped",
         {.text = "A", .point_size = 15, .letter_snapping = true, .align = TextAlign::center},
         quad(-5, 3, 9, 12)},
    };
    for (Case& c : cases) {
        auto g = text(c.options);
        EXPECT_TRUE(same_points(positions(*g), c.vertices)) << c.what;
    }
    auto g = text({.text = "AB"});
    // The UVs are glyph rectangles over the 64 x 32 page. "A" at 0,0 size 6x8 spans u 0..6/64 and
    // v 0..8/32. "B" at 8,16 size 5x8 spans 8/64..13/64 and 0.5..0.75.
    const Points a{{0, 0}, {6.0 / 64, 0}, {6.0 / 64, 0.25}, {0, 0.25}, {0, 0}, {6.0 / 64, 0.25}};
    const Points b{{8.0 / 64, 0.5}, {13.0 / 64, 0.5}, {13.0 / 64, 0.75}, {8.0 / 64, 0.75},
                   {8.0 / 64, 0.5}, {13.0 / 64, 0.75}};
    EXPECT_TRUE(same_points(uvs(*g), join({a, b})));
    // Every vertex holds the geometry's own Color object.
    for (const VertexPtr& vertex : g->vertices) EXPECT_EQ(vertex->color, g->color);
}

// "A" over "AB": line widths 8 and 10, 24 high.
TEST_F(TextGeometryTest, LinesAlignAroundTheOriginOrInsideTheBounds) {
    struct Case {
        const char* what;
        int32_t align, align_vertical;
        bool bounded;
        std::vector<double> xs, ys;
    };
    // Unbounded, each line is offset from the origin by minus its width (right) or half of it
    // (center). Vertically the offset is minus the 24 height or half of it. In a 40 x 30 box:
    // right gives 40-8=32 and 40-10=30, center gives 16, 15 and (30-24)/2=3, and bottom gives
    // 30-24=6. Unknown values fall back to left and top.
    const Case cases[] = {
        {"left top", TextAlign::left, TextAlign::top, false, {0, 0}, {0, 0}},
        {"right", TextAlign::right, TextAlign::top, false, {-8, -10}, {0, 0}},
        {"center", TextAlign::center, TextAlign::top, false, {-4, -5}, {0, 0}},
        {"bottom", TextAlign::left, TextAlign::bottom, false, {0, 0}, {-24, -24}},
        {"middle", TextAlign::left, TextAlign::center, false, {0, 0}, {-12, -12}},
        {"unknown values", 7, 9, false, {0, 0}, {0, 0}},
        {"bounded right", TextAlign::right, TextAlign::top, true, {32, 30}, {0, 0}},
        {"bounded center", TextAlign::center, TextAlign::center, true, {16, 15}, {3, 3}},
        {"bounded bottom", TextAlign::left, TextAlign::bottom, true, {0, 0}, {6, 6}},
    };
    for (const Case& c : cases) {
        auto bounds = c.bounded ? Rectangle::create(100, 50, 40, 30) : nullptr;
        auto g = text({.text = "A\nAB", .bounds = bounds, .align = c.align,
                       .align_vertical = c.align_vertical});
        EXPECT_EQ(g->lines, (std::vector<std::string>{"A", "AB"})) << c.what;
        EXPECT_EQ(g->line_widths, (std::vector<double>{8, 10})) << c.what;
        EXPECT_EQ(g->text_width, 10) << c.what;
        EXPECT_EQ(g->text_height, 24) << c.what;
        EXPECT_EQ(g->line_offsets[0], c.xs) << c.what;
        EXPECT_EQ(g->line_offsets[1], c.ys) << c.what;
        ASSERT_EQ(g->vertices.size(), 18u) << c.what;
        // The first vertex of each line is its offset plus A's x offset 1. Vertex 6 starts line
        // two, at its y offset plus line height 12 plus A's y offset 2.
        EXPECT_EQ(g->vertices[0]->pos->x(), c.xs[0] + 1) << c.what;
        EXPECT_EQ(g->vertices[6]->pos->x(), c.xs[1] + 1) << c.what;
        EXPECT_EQ(g->vertices[6]->pos->y(), c.ys[1] + 12 + 2) << c.what;
        // With bounds the transform moves to the box's corner, and the line offsets stay relative
        // to it.
        EXPECT_EQ(g->transform->get_pos()->x(), c.bounded ? 100 : 0) << c.what;
        EXPECT_EQ(g->transform->get_pos()->y(), c.bounded ? 50 : 0) << c.what;
    }
}

TEST_F(TextGeometryTest, WrapsToTheBoundsWidth) {
    // Without wrapping the 24-wide text stays on one line even in a 20-wide box.
    auto g = text({.text = "AB AB", .bounds = Rectangle::create(0, 0, 20, 100)});
    EXPECT_EQ(g->lines.size(), 1u);
    g->set_bounds_wrap(true);
    EXPECT_EQ(g->lines, (std::vector<std::string>{"AB ", "AB"}));
    ASSERT_EQ(g->vertices.size(), 24u);
    const Points all = positions(*g);
    // The second line starts at y 12: "A" at 1,14 and, after kerning, "B" at 4,12.
    EXPECT_TRUE(same_points(Points(all.begin() + 12, all.end()),
                            join({quad(1, 14, 6, 8), quad(4, 12, 5, 8)})));
    EXPECT_EQ(g->text_height, 24);
}

TEST_F(TextGeometryTest, QuadsAreCachedPerLetterAndReused) {
    auto g = text({.text = "AAAAA"});
    ASSERT_EQ(g->vertices.size(), 30u);
    // Kept to check that later texts reuse these very vertex objects.
    const std::vector<VertexPtr> five = g->vertices;
    EXPECT_EQ(g->stats(), "letters:5 / cache:5");

    // Three letters reuse the first three cached quads, reshaped as "B" at x 0, and the cache
    // keeps all five.
    g->set_text("BBB");
    ASSERT_EQ(g->vertices.size(), 18u);
    EXPECT_EQ(std::vector<VertexPtr>(g->vertices.begin(), g->vertices.end()),
              std::vector<VertexPtr>(five.begin(), five.begin() + 18));
    EXPECT_EQ(g->stats(), "letters:3 / cache:5");
    EXPECT_EQ(g->vertices[0]->pos->x(), 0);

    g->set_text("AAAAA");
    EXPECT_EQ(g->vertices, five);
    EXPECT_TRUE(same_points(positions(*g),
                            join({quad(1, 2, 6, 8), quad(6, 2, 6, 8), quad(11, 2, 6, 8),
                                  quad(16, 2, 6, 8), quad(21, 2, 6, 8)})));

    // tidy trims the cache to the letters in use, so the second "A" of "AA" needs a new vertex
    // object.
    g->set_text("A");
    g->tidy();
    EXPECT_EQ(g->stats(), "letters:1 / cache:1");
    g->set_text("AA");
    EXPECT_EQ(g->vertices[6]->pos->x(), 6);
    EXPECT_NE(g->vertices[6], five[6]);
}

TEST_F(TextGeometryTest, TheEmptyTextRemovesTheQuadsAndKeepsTheMeasures) {
    auto g = text({.text = "AB"});
    int layouts = 0;
    g->emitter->on(TextGeometry::event_laid_out,
                   loom::api::Emitter::EventHandler([&layouts](const std::any&) { ++layouts; }));
    // The empty text removes every quad but leaves the lines, widths and cache as they were,
    // without a layout event.
    g->set_text("");
    EXPECT_TRUE(g->vertices.empty());
    EXPECT_EQ(g->lines, (std::vector<std::string>{"AB"}));
    EXPECT_EQ(g->text_width, 10);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(g->stats(), "letters:0 / cache:2");

    g->set_text("A");
    g->set_text("A");
    g->set_align(TextAlign::right);
    g->set_font(font);
    // These four calls together fire three layout events.
    EXPECT_EQ(layouts, 3);
    // A negative point size is clamped to 0 and returned; nothing then has width.
    EXPECT_EQ(g->set_point_size(-5), 0);
    EXPECT_EQ(g->text_width, 0);
}

// A truncated UTF-8 sequence at the end reads as one replacement character, which the font
// lacks: it advances like a space and nothing is read past the text.
TEST_F(TextGeometryTest, ATruncatedSequenceEndsTheText) {
    // The trailing two bytes become one replacement glyph that draws nothing, so only the 24 "A"
    // quads remain.
    const std::string cut = std::string(24, 'A') + "\xE2\x82";
    auto g = text({.text = cut});
    EXPECT_EQ(g->vertices.size(), 24u * 6);
    g->set_text("A\xF0");
    EXPECT_EQ(g->vertices.size(), 6u);
}

// Ill-formed UTF-8 keeps the characters after it: each maximal subpart is one U+FFFD, which
// the fixture font lacks, so it is drawn as nothing and advances like a space (4), and the
// font measures the text as it is laid out. Widths from the glyphs' right edges: "A" reaches
// 8 past its pen, a space 4, "B" 6.
TEST_F(TextGeometryTest, IllFormedSequencesKeepTheCharactersAfterThem) {
    struct Case {
        const char* what;
        std::string text;
        Points vertices;
        double width;
    } cases[] = {
        {"a Latin-1 byte before a space", "A\xE9 B", join({quad(1, 2, 6, 8), quad(13, 0, 5, 8)}),
         19},
        {"an overlong slash",
         "A\xC0\xAF"
         "B",
         join({quad(1, 2, 6, 8), quad(13, 0, 5, 8)}), 19},
        {"an encoded surrogate, then a kerned pair",
         "\xED\xA0\x80"
         "AB",
         join({quad(13, 2, 6, 8), quad(16, 0, 5, 8)}), 22},
        {"a sequence cut by a letter",
         "A\xE2\x82"
         "B",
         join({quad(1, 2, 6, 8), quad(9, 0, 5, 8)}), 15},
    };
    for (const Case& c : cases) {
        auto g = text({.text = c.text});
        EXPECT_TRUE(same_points(positions(*g), c.vertices)) << c.what;
        EXPECT_EQ(g->text_width, c.width) << c.what;
        // The font's own measure agrees with the layout for each byte sequence.
        EXPECT_EQ(font->width_of(c.text, 10), c.width) << c.what;
    }
}

TEST_F(TextGeometryTest, FontsWithoutWhatLayoutNeeds) {
    // Still loading: nothing is laid out until the font is set again.
    auto loading = BitmapFont::create({.id = "loading.fnt"});
    // A font without info lays out nothing and records no lines.
    auto g = text({.font = loading, .text = "AB"});
    EXPECT_TRUE(g->vertices.empty());
    EXPECT_TRUE(g->lines.empty());
    EXPECT_EQ(g->text_width, 0);
    loading->set_info(font->info);
    loading->apply_pages({font->pages.at(0)});
    // Setting the now complete font again lays out both letters and takes the texture from its
    // page.
    g->set_font(loading);
    EXPECT_EQ(g->vertices.size(), 12u);
    EXPECT_EQ(g->get_texture(), font->pages.at(0));
    loading->set_info(nullptr);
    // Once the info is gone again, the next layout clears the quads.
    g->set_align(TextAlign::right);
    EXPECT_TRUE(g->vertices.empty());

    // No space glyph: a code point the font lacks neither draws nor advances.
    const std::string no_space =
        "info size=10\ncommon lineHeight=12\n"
        "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=5 page=0";
    // The missing space neither draws nor advances, so the second "A" sits at pen 5, x 6.
    auto bare = text({.font = font_of(no_space), .text = "A A"});
    EXPECT_TRUE(same_points(positions(*bare), join({quad(1, 2, 6, 8), quad(6, 2, 6, 8)})));

    // No page texture for a glyph that is drawn.
    auto pageless = font_of(fixture, false);
    auto empty = text({.font = pageless});
    EXPECT_EQ(empty->get_texture(), nullptr);
    // Laying out a drawn glyph with no page texture raises the named assertion, while a lone space
    // draws nothing and does not.
    EXPECT_EQ(thrown_text([&] { empty->set_text("A"); }),
              "null_assertion(font.pages[0] was null ( TextGeometry needs the texture of every "
              "page ))");
    EXPECT_EQ(thrown_text([&] { empty->set_text(" "); }), "(nothing thrown)");
}

TEST_F(TextGeometryTest, DropReleasesEverythingOnce) {
    auto g = text({.text = "AB"});
    // A vertex from the per-letter cache, kept to see that drop clears its position.
    auto cached = g->cache[0][0];
    g->drop();
    EXPECT_TRUE(g->dropped);
    EXPECT_TRUE(g->vertices.empty());
    EXPECT_TRUE(g->cache.empty());
    EXPECT_EQ(g->font, nullptr);
    EXPECT_EQ(g->emitter, nullptr);
    EXPECT_EQ(g->options, nullptr);
    EXPECT_EQ(g->outline_color, nullptr);
    EXPECT_EQ(cached->pos, nullptr);
    // A second drop finds the geometry already dropped and leaves it so.
    g->drop();
    EXPECT_TRUE(g->dropped);
}

}  // namespace
