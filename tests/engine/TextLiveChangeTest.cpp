/*
 * Checks that a text changed through its setters, before and after drawn frames, ends up drawing
 * pixel for pixel like a new text built from the final settings. Settings holds every input. make
 * turns it into a Live, which holds either a kiln::Text visual or the bare text geometry from a
 * kiln::Draw helper, and forwards each setter to whichever it holds. The test builds rows of
 * starting settings, steps and final settings for each of three fonts, runs every row through both
 * routes, and compares the two frames. SetUp must run first, since font() hands out the fonts it
 * creates.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Text.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Element.h"
#include "platform/core/native/assets/ImageDecoder.h"
#include "render/BitmapFont.h"
#include "render/Color.h"
#include "render/DefaultShaders.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/geometry/TextAlign.h"
#include "render/geometry/TextGeometry.h"
#include "render/geometry/TextGeometryOptions.h"
#include "tests/engine/DrawFixture.h"
#include "tests/support/Files.h"

namespace {

using pigment::BitmapFont;
using pigment::BitmapFontPtr;
using pigment::Color;
using pigment::ColorPtr;
using pigment::Rectangle;
using pigment::RectanglePtr;
using pigment::Vector;
using pigment::geometry::TextAlign;
using pigment::geometry::TextGeometryOptions;
using pigment::geometry::TextGeometryPtr;

// A coverage font at size 8: the letters a to f and a space, each glyph a 4 x 6 cell of white
// texels whose alpha runs through grey levels (so the distance-field shader, which thresholds
// alpha, draws it visibly otherwise than the textured one), and one kerning pair.
const char* const coverage_descriptor =
    "info face=cells size=8\n"
    "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\n"
    "page id=0 file=\"cells.png\"\n"
    "char id=32 x=0 y=8 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"
    "char id=97 x=0 y=0 width=4 height=6 xoffset=0 yoffset=2 xadvance=5 page=0\n"
    "char id=98 x=5 y=0 width=4 height=6 xoffset=1 yoffset=1 xadvance=5 page=0\n"
    "char id=99 x=10 y=0 width=4 height=6 xoffset=0 yoffset=2 xadvance=4 page=0\n"
    "char id=100 x=15 y=0 width=4 height=6 xoffset=0 yoffset=0 xadvance=5 page=0\n"
    "char id=101 x=20 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=5 page=0\n"
    "char id=102 x=25 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=4 page=0\n"
    "kerning first=97 second=98 amount=-1\n";

// The cells font, DejaVu Sans at 20 px as FreeType rasters it (a committed fixture with
// kerning), and the renderer's own distance-field font.
enum class Face { coverage, sans, builtin };

// Suffix for a row's trace label, picked by the face the row starts in.
const char* face_name(Face face) {
    return face == Face::builtin ? ", built-in font"
           : face == Face::sans  ? ", sans font"
                                 : ", cells font";
}

// Everything a text is made with here.
struct Settings {
    std::string text = "abcdef";
    Face face = Face::coverage;
    double point_size = 16;
    int32_t align = TextAlign::left;
    int32_t align_vertical = TextAlign::top;
    std::array<double, 4> color = {1, 1, 1, 1};
    double letter_spacing = 0;
    double line_spacing = 0;
    // Bounds as x, y, width and height, in the order rect_of passes them to Rectangle::create;
    // empty means no bounds.
    std::optional<std::array<double, 4>> bounds;
    bool bounds_wrap = false;
    // The renderer's textured shader given as the text's own.
    bool own_shader = false;
    // Position given to the entity or the geometry; with bounds set, TextTest shows the layout
    // goes by the bounds instead.
    std::array<double, 2> pos = {2, 2};
};

// Makes a Color from red, green, blue and alpha in order.
ColorPtr color_of(const std::array<double, 4>& c) {
    return Color::create(c[0], c[1], c[2], c[3]);
}

// Turns optional bounds into a Rectangle, or into nullptr when there are none, which the text
// takes as having no bounds.
RectanglePtr rect_of(const std::optional<std::array<double, 4>>& b) {
    return b ? Rectangle::create((*b)[0], (*b)[1], (*b)[2], (*b)[3]) : nullptr;
}

// A live text reached through the visual, or through the drawing helper's bare geometry.
struct Live {
    // make sets exactly one of the two pointers; every method below tests visual first and falls
    // back to geom.
    kiln::TextPtr visual;
    TextGeometryPtr geom;

    void text(const std::string& v) {
        // Casting both arms to void lets the conditional join two setters whose return types
        // differ.
        visual ? (void)visual->set_text(v) : (void)geom->set_text(v);
    }
    void point_size(double v) {
        visual ? (void)visual->set_point_size(v) : (void)geom->set_point_size(v);
    }
    void align(int32_t v) { visual ? (void)visual->set_align(v) : (void)geom->set_align(v); }
    void align_vertical(int32_t v) {
        visual ? (void)visual->set_align_vertical(v) : (void)geom->set_align_vertical(v);
    }
    void font(const BitmapFontPtr& v) {
        visual ? (void)visual->set_font(v) : (void)geom->set_font(v);
    }
    void color(const std::array<double, 4>& v) {
        visual ? (void)visual->set_color(color_of(v)) : (void)geom->set_color(color_of(v));
    }
    void letter_spacing(double v) {
        visual ? (void)visual->set_letter_spacing(v) : (void)geom->set_letter_spacing(v);
    }
    void line_spacing(double v) {
        visual ? (void)visual->set_line_spacing(v) : (void)geom->set_line_spacing(v);
    }
    void bounds(const std::array<double, 4>& v) {
        visual ? (void)visual->set_bounds(rect_of(v)) : (void)geom->set_bounds(rect_of(v));
    }
    void bounds_null() {
        visual ? (void)visual->set_bounds(nullptr) : (void)geom->set_bounds(nullptr);
    }
    void bounds_wrap(bool v) {
        visual ? (void)visual->set_bounds_wrap(v) : (void)geom->set_bounds_wrap(v);
    }
    // Ends whichever text this holds, so it no longer draws into the frame made for the fresh
    // text; destroy on the visual also drops its geometry, as TextTest shows.
    void end() {
        if (visual) visual->destroy();
        if (geom) geom->drop();
    }
};

class TextLiveChange : public cellarnix::test::EngineDrawTest {
protected:
    // Builds the 32 x 32 RGBA page of the cells font, then loads the sans font; both must exist
    // before make or font() is called.
    void SetUp() override {
        EngineDrawTest::SetUp();
        // All zero, so every texel outside the six cells is transparent black.
        std::vector<int> texels(32 * 32 * 4, 0);
        // Cells at x = 0, 5, .., 25 of row 0; every texel of a cell has its own grey level.
        for (int32_t cell = 0; cell < 6; ++cell) {
            for (int32_t y = 0; y < 6; ++y) {
                for (int32_t x = 0; x < 4; ++x) {
                    // Index of texel (cell * 5 + x, y) in a 32-wide row-major RGBA array; for cell
                    // 1, x 2, y 3 it is (3 * 32 + 7) * 4 = 412, inside glyph b's cell, which the
                    // descriptor puts at x = 5.
                    const size_t at = (static_cast<size_t>(y) * 32 + cell * 5 + x) * 4;
                    texels[at] = texels[at + 1] = texels[at + 2] = 255;
                    // Alpha stays in 40 to 254, so no texel is fully clear or fully opaque; for
                    // cell 1, x 2, y 3 it is 40 + 356 % 215 = 181.
                    texels[at + 3] = 40 + (cell * 37 + x * 53 + y * 71) % 215;
                }
            }
        }
        // The page id matches the page file name in the descriptor.
        coverage_ = BitmapFont::create(
            {.id = "cells.fnt",
             .font_data = coverage_descriptor,
             .pages = std::vector<pigment::TexturePtr>{texture("cells.png", 32, texels)}});
        sans_ = load_font("sans20");
        // A fatal failure here stops the test before its body, so no row runs with a null sans
        // font.
        ASSERT_TRUE(sans_);
    }

    BitmapFontPtr font(Face face) {
        // The built-in face is the renderer's own font, not one loaded here.
        return face == Face::builtin ? renderer().font : face == Face::sans ? sans_ : coverage_;
    }

    // A one-page descriptor and its PNG page from the test data's fonts.
    static BitmapFontPtr load_font(const std::string& name) {
        const std::string folder = std::string(CELLARNIX_TEST_DATA) + "/fonts/";
        const std::string descriptor = cellarnix::test::file_text(folder + name + ".fnt");
        const std::string png = cellarnix::test::file_text(folder + name + "_0.png");
        // Decodes the first page into four channels per pixel.
        auto decoded = loom::core::native::assets::ImageDecoder::decode(
            std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), 4);
        // An empty descriptor or an undecodable page yields nullptr, which SetUp asserts against.
        if (descriptor.empty() || !decoded) return nullptr;
        auto pixels = loom::api::buffers::ArrayBufferView::fromBuffer(
            loom::api::buffers::type_uint8, decoded->bytes, 0, decoded->w * decoded->h * 4);
        auto page = pigment::Texture::create(pigment::TextureOptions{
            .id = name + "_0.png", .pixels = pixels, .width = decoded->w, .height = decoded->h});
        return BitmapFont::create({.id = name + ".fnt",
                                   .font_data = descriptor,
                                   .pages = std::vector<pigment::TexturePtr>{page}});
    }

    // Builds the text from the same settings by either route. The visual gets its position on its
    // entity, and its colour and shader on its visual options; the bare geometry gets all three on
    // its geometry options. The remaining fields are set the same way in both.
    Live make(const Settings& s, bool through_visual) {
        if (through_visual) {
            kiln::TextOptions o;
            o.visual.entity.pos = Vector::create(s.pos[0], s.pos[1]);
            o.visual.color = color_of(s.color);
            // A shader is given only for own_shader, so the font rows can tell whether a given
            // shader survives a font change.
            if (s.own_shader) o.visual.shader = renderer().shaders->textured.shader;
            o.font = font(s.face);
            o.text = s.text;
            o.point_size = s.point_size;
            o.line_spacing = s.line_spacing;
            o.letter_spacing = s.letter_spacing;
            o.bounds = rect_of(s.bounds);
            o.bounds_wrap = s.bounds_wrap;
            o.align = s.align;
            o.align_vertical = s.align_vertical;
            return {.visual = kiln::Text::create(std::move(o)), .geom = nullptr};
        }
        auto o = std::make_shared<TextGeometryOptions>();
        o->geometry.pos = Vector::create(s.pos[0], s.pos[1]);
        o->geometry.color = color_of(s.color);
        if (s.own_shader) o->geometry.shader = renderer().shaders->textured.shader;
        o->font = font(s.face);
        o->text = s.text;
        o->point_size = s.point_size;
        o->line_spacing = s.line_spacing;
        o->letter_spacing = s.letter_spacing;
        o->bounds = rect_of(s.bounds);
        o->bounds_wrap = s.bounds_wrap;
        o->align = s.align;
        o->align_vertical = s.align_vertical;
        // Only the geometry that helper.text returns is kept in the Live.
        kiln::Draw helper{nullptr};
        return {.visual = nullptr, .geom = helper.text(o)};
    }

    // Every pixel of the frame, rows from the top.
    std::vector<cellarnix::test::RGBA> frame() {
        // Draws the current scene first, so the pixels read are those of the texts alive right
        // now.
        draw();
        std::vector<cellarnix::test::RGBA> out;
        // Pixel (x, y) lands at index y * size + x.
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) out.push_back(pixel(x, y));
        return out;
    }

    BitmapFontPtr coverage_;
    BitmapFontPtr sans_;
};

// Each setter, applied several times before and after a drawn frame, leaves the text drawing
// exactly as a fresh text made with the final settings: through the text visual and through
// the drawing helper's bare text geometry, in a coverage font and in the built-in
// distance-field font.
TEST_P(TextLiveChange, ALiveTextDrawsAsAFreshTextOfItsFinalSettings) {
    using Step = std::function<void(Live&)>;
    // A null step draws a frame.
    const Step frame_ = nullptr;
    // Colours as red, green, blue and alpha.
    const std::array<double, 4> white = {1, 1, 1, 1}, red = {1, 0, 0, 1}, teal = {0, 0.5, 0.5, 1};
    struct Row {
        const char* what;
        Settings first;
        std::vector<Step> steps;
        Settings last;
    };
    // Takes the settings by value, so the change lands on a copy and the base stays as it was.
    const auto with = [](Settings s, const std::function<void(Settings&)>& change) {
        change(s);
        return s;
    };
    // Default settings: the six cells-font letters at size 16, white, left and top aligned at (2,
    // 2).
    const Settings plain;
    const Settings sans = with(plain, [](Settings& s) { s.face = Face::sans; });
    const Settings builtin = with(plain, [](Settings& s) { s.face = Face::builtin; });
    // Each maker captures its value by copy, so the step can still run after the maker has
    // returned.
    const auto text = [](std::string v) { return [v](Live& l) { l.text(v); }; };
    const auto colour = [](std::array<double, 4> v) { return [v](Live& l) { l.color(v); }; };
    const auto size_ = [](double v) { return [v](Live& l) { l.point_size(v); }; };

    std::vector<Row> rows;
    // Every row below is built once per face; the 15 rows per face give 45 rows, each later run
    // through both routes.
    for (const Settings& base : {plain, sans, builtin}) {
        const Face f = base.face;
        // The final string has capitals the cells descriptor has no glyphs for, so with that face
        // a string with letters missing from the font is compared as well.
        rows.push_back({"string: shrunk, emptied and regrown",
                        base,
                        {frame_, text("ab"), text("abcdefab"), frame_, text(""), text("fed"),
                         frame_, text("Tea AV fab")},
                        with(base, [](Settings& s) { s.text = "Tea AV fab"; })});
        // Size 0 is set between two frames, then replaced by 12 before the last one.
        rows.push_back({"size: smaller and larger",
                        base,
                        {size_(8), frame_, size_(24), size_(0), frame_, size_(12)},
                        with(base, [](Settings& s) { s.point_size = 12; })});
        rows.push_back({"alignment: each way round the position",
                        with(base,
                             [](Settings& s) {
                                 // Moved in from the corner, so text hung left of or above the
                                 // position by right or bottom alignment has room on screen.
                                 s.pos = {32, 32};
                             }),
                        {[](Live& l) { l.align(TextAlign::center); }, frame_,
                         [](Live& l) { l.align(TextAlign::right); },
                         [](Live& l) { l.align_vertical(TextAlign::bottom); }, frame_,
                         [](Live& l) { l.align_vertical(TextAlign::center); }},
                        with(base, [](Settings& s) {
                            s.pos = {32, 32};
                            s.align = TextAlign::right;
                            s.align_vertical = TextAlign::center;
                        })});
        // The colour set while the string was short reaches the letters that come back.
        rows.push_back({"colour: set while shrunk, then regrown",
                        base,
                        {frame_, text("ab"), colour(red), text("abcdef")},
                        with(base, [&](Settings& s) { s.color = red; })});
        // Like the row before, but the string is emptied rather than shortened when the colour
        // changes.
        rows.push_back({"colour: set while empty, then regrown",
                        base,
                        {frame_, text(""), colour(red), text("abcdef")},
                        with(base, [&](Settings& s) { s.color = red; })});
        // White is the last colour but one; the final teal, set while the string is two letters
        // long, must reach all six letters.
        rows.push_back(
            {"colour: several times around frames and shrinking",
             base,
             {colour(red), frame_, text("a"), colour(teal), frame_, text("abc"), colour(white),
              text("abcdef"), frame_, text("ab"), colour(teal), frame_, text("abcdef")},
             with(base, [&](Settings& s) { s.color = teal; })});
        // A negative and a fractional spacing pass through before the final 1.5.
        rows.push_back(
            {"letter spacing: wider and narrower",
             base,
             {[](Live& l) { l.letter_spacing(3); }, frame_, [](Live& l) { l.letter_spacing(-1); },
              frame_, [](Live& l) { l.letter_spacing(1.5); }},
             with(base, [](Settings& s) { s.letter_spacing = 1.5; })});
        // Three lines, so line spacing acts twice; a negative value pulls the lines closer.
        rows.push_back(
            {"line spacing: over three lines",
             with(base, [](Settings& s) { s.text = "ab\ncd\nef"; }),
             {[](Live& l) { l.line_spacing(6); }, frame_, [](Live& l) { l.line_spacing(-2); },
              frame_, [](Live& l) { l.line_spacing(3); }},
             with(base, [](Settings& s) {
                 s.text = "ab\ncd\nef";
                 s.line_spacing = 3;
             })});
        // Only the wrap flag changes; the text and the bounds stay fixed from start to end.
        rows.push_back(
            {"wrap: on, off and on in bounds",
             with(base,
                  [](Settings& s) {
                      s.text = "ab cd ef";
                      s.bounds = std::array<double, 4>{4, 4, 40, 56};
                  }),
             {[](Live& l) { l.bounds_wrap(true); }, frame_, [](Live& l) { l.bounds_wrap(false); },
              frame_, [](Live& l) { l.bounds_wrap(true); }},
             with(base, [](Settings& s) {
                 s.text = "ab cd ef";
                 s.bounds = std::array<double, 4>{4, 4, 40, 56};
                 s.bounds_wrap = true;
             })});
        // The bounds move and change size while wrap and alignment are held; they end at (6, 8,
        // 36, 50).
        rows.push_back({"bounds: moved and resized, aligned and wrapped inside",
                        with(base,
                             [](Settings& s) {
                                 s.text = "ab cd ef";
                                 s.bounds = std::array<double, 4>{2, 2, 60, 20};
                                 s.bounds_wrap = true;
                                 s.align = TextAlign::center;
                                 s.align_vertical = TextAlign::bottom;
                             }),
                        {[](Live& l) {
                             l.bounds({10, 20, 30, 40});
                         },
                         frame_,
                         [](Live& l) {
                             l.bounds({0, 0, 64, 64});
                         },
                         frame_,
                         [](Live& l) {
                             l.bounds({6, 8, 36, 50});
                         }},
                        with(base, [](Settings& s) {
                            s.text = "ab cd ef";
                            s.bounds = std::array<double, 4>{6, 8, 36, 50};
                            s.bounds_wrap = true;
                            s.align = TextAlign::center;
                            s.align_vertical = TextAlign::bottom;
                        })});
        // Two explicit lines, wrapped and centred both ways inside the bounds.
        const auto boxed = [](Settings s) {
            s.text = "ab cd\nef fa";
            s.bounds = std::array<double, 4>{4, 4, 56, 56};
            s.bounds_wrap = true;
            s.align = TextAlign::center;
            s.align_vertical = TextAlign::center;
            return s;
        };
        // String and size change in both orders around frames; the final text has a newline and
        // size 20.
        rows.push_back({"string and size in wrapped, centred bounds",
                        boxed(base),
                        {text("fa"), size_(30), frame_, text("a b c d e f"), size_(10), frame_,
                         size_(20), text("cab fed\nab")},
                        with(boxed(base), [](Settings& s) {
                            s.text = "cab fed\nab";
                            s.point_size = 20;
                        })});
        // Without bounds the text stays where they placed it (its position, which the visual's
        // geometry takes from its entity's at the origin), laid out around that point.
        rows.push_back({"bounds: taken away after a frame",
                        with(boxed(base),
                             [](Settings& s) {
                                 s.bounds = std::array<double, 4>{8, 6, 24, 50};
                                 s.pos = {0, 0};
                             }),
                        {frame_, [](Live& l) { l.bounds_null(); }},
                        with(boxed(base), [](Settings& s) {
                            // The fresh text has no bounds and sits at (8, 6), the corner of the
                            // bounds the live text lost.
                            s.bounds = std::nullopt;
                            s.pos = {8, 6};
                        })});
        // The font switched to the other kind and back, ending in each kind.
        const Face other = f == Face::builtin ? Face::sans : Face::builtin;
        // The other kind is the built-in font for the cells and sans faces, and sans for the
        // built-in one. The steps capture the face by value, and [&] also brings in this, so
        // font() can be called when a step runs.
        rows.push_back({"font: to the other kind, back, and to it again",
                        base,
                        {[&, other](Live& l) { l.font(font(other)); }, frame_,
                         [&, f](Live& l) { l.font(font(f)); }, frame_,
                         [&, other](Live& l) { l.font(font(other)); }},
                        with(base, [other](Settings& s) { s.face = other; })});
        // Ends back in the starting font, so the final settings are the base itself.
        rows.push_back({"font: to the other kind and back after a frame",
                        base,
                        {[&, other](Live& l) { l.font(font(other)); }, frame_,
                         [&, f](Live& l) { l.font(font(f)); }},
                        base});
        // A shader of the text's own stays whatever the font.
        rows.push_back({"font: a text with a shader of its own keeps it",
                        with(base, [](Settings& s) { s.own_shader = true; }),
                        {[&, other](Live& l) { l.font(font(other)); }, frame_},
                        with(base, [other](Settings& s) {
                            s.own_shader = true;
                            s.face = other;
                        })});
    }

    // Each row runs once through the visual and once through the drawing helper.
    for (const bool through_visual : {true, false}) {
        for (const Row& row : rows) {
            // Labels failures with the row, its starting face and the route.
            SCOPED_TRACE(std::string(row.what) + face_name(row.first.face) +
                         (through_visual ? ", text visual" : ", drawing helper"));
            Live live = make(row.first, through_visual);
            // Steps run in order; a null one draws a frame, and the others change the live text.
            for (const Step& step : row.steps) {
                if (step)
                    step(live);
                else
                    draw();
            }
            // One more frame, so changes made after the last drawn frame are drawn too.
            const auto shown = frame();
            // The visual names the shader its geometry draws with.
            if (live.visual) {
                // Both shaders must be present before their ids are compared.
                ASSERT_TRUE(live.visual->shader && live.visual->geom->get_shader());
                EXPECT_EQ(live.visual->shader->id, live.visual->geom->get_shader()->id);
            }
            // The live text is ended before the fresh one is made, so each frame shows only one
            // text.
            live.end();

            Live fresh = make(row.last, through_visual);
            const auto expected = frame();
            fresh.end();

            // Pixels the fresh frame inks, pixels that differ, and where the first difference
            // lies.
            int32_t inked = 0, differ = 0, first_x = -1, first_y = -1;
            for (size_t i = 0; i < expected.size(); ++i) {
                // Counting pixels that differ from the clear grey means two empty frames cannot
                // pass as equal.
                if (expected[i] != cellarnix::test::clear_grey) ++inked;
                if (shown[i] == expected[i]) continue;
                // differ is zero only at the first difference, whose position goes into the
                // failure message.
                if (differ++ == 0) {
                    // Inverts frame()'s layout: x is i % size and y is i / size.
                    first_x = static_cast<int32_t>(i) % size;
                    first_y = static_cast<int32_t>(i) / size;
                }
            }
            // The fresh text is on screen.
            EXPECT_GT(inked, 40);
            EXPECT_EQ(differ, 0) << "first at (" << first_x << ", " << first_y << ")";
        }
    }
}

CELLARNIX_GL_PROFILES(TextLiveChange);

}  // namespace
