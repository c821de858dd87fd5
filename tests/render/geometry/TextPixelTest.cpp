#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "render/BitmapFont.h"
#include "render/Color.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/geometry/TextGeometry.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/Files.h"

// The test's own decoder, apart from the one the engine links.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

using pigment::BitmapFont;
using pigment::BitmapFontPtr;
using pigment::geometry::TextGeometry;

const std::string fonts = std::string(CELLARNIX_TEST_DATA) + "/fonts/";

// What the descriptor says, read here line by line with sscanf: whole-pixel metrics.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
};
struct Descriptor {
    int size = 0, line_height = 0;
    std::map<int, Glyph> glyphs;
    std::map<std::pair<int, int>, int> kernings;
};

Descriptor read_descriptor(const std::string& text) {
    Descriptor d;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int id = 0, first = 0, second = 0, amount = 0;
        Glyph g;
        if (std::sscanf(line.c_str(),
                        "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d "
                        "xadvance=%d",
                        &id, &g.x, &g.y, &g.width, &g.height, &g.xoffset, &g.yoffset,
                        &g.xadvance) == 8)
            d.glyphs[id] = g;
        else if (std::sscanf(line.c_str(), "kerning first=%d second=%d amount=%d", &first, &second,
                             &amount) == 3)
            d.kernings[{first, second}] = amount;
        else if (std::sscanf(line.c_str(), "common lineHeight=%d", &d.line_height) == 1)
            continue;
        else if (const auto at = line.find(" size=");
                 line.rfind("info ", 0) == 0 && at != line.npos)
            d.size = std::atoi(line.c_str() + at + 6);
    }
    return d;
}

// The page as stb_image decodes it, RGBA.
struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // GL's bilinear filter with clamping to the edge: the four texels around (s, t), given in
    // texels with centres at i + 0.5, weighted by distance.
    double alpha(double s, double t) const {
        const double x = s - 0.5, y = t - 0.5;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto texel = [this](int i, int j) {
            const auto column = static_cast<size_t>(std::clamp(i, 0, width - 1));
            const auto row = static_cast<size_t>(std::clamp(j, 0, height - 1));
            return rgba[(row * static_cast<size_t>(width) + column) * 4 + 3] / 255.0;
        };
        return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
               (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
    }
};

Page decode_page(const std::string& path) {
    Page page;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &page.width, &page.height, &channels, 4);
    if (!data) return page;
    page.rgba.assign(data, data + static_cast<size_t>(page.width) * page.height * 4);
    stbi_image_free(data);
    return page;
}

constexpr int32_t replacement = 0xFFFD;

// One text of the table: where it is drawn, at what size, and its code points line by line as
// the Unicode Standard reads its bytes (an ill-formed stretch is one U+FFFD).
struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<int32_t>> lines;
    double x, y, point_size;
    bool negative_size = false;
};

std::vector<int32_t> ascii(const std::string& text) {
    return std::vector<int32_t>(text.begin(), text.end());
}

// Text in a coverage font made over FreeType (tests/data/fonts/sans20), drawn in white by the
// renderer on a real GL context and read back. Every pixel is compared with the page image placed
// by the format's rules, worked out here: a glyph's box is drawn at pen x + xoffset, line top
// + yoffset, its size and offsets scaled by point size over font size; the pen moves on by
// xadvance plus the pair's kerning; a code point the font lacks draws nothing and moves as a
// space. Each glyph is blended over what is there as GL blends source alpha, and pixel
// centres sample the page through GL's bilinear filter.
class TextPixels : public cellarnix::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        descriptor_text_ = cellarnix::test::file_text(fonts + "sans20.fnt");
        descriptor_ = read_descriptor(descriptor_text_);
        page_ = decode_page(fonts + "sans20_0.png");
        ASSERT_EQ(descriptor_.size, 20);
        ASSERT_EQ(descriptor_.glyphs.size(), 96u);
        ASSERT_FALSE(descriptor_.kernings.empty());
        ASSERT_EQ(page_.width, 256);
        // White throughout: the glyphs are in alpha alone.
        for (size_t i = 0; i < page_.rgba.size(); i += 4)
            ASSERT_EQ(page_.rgba[i] + page_.rgba[i + 1] + page_.rgba[i + 2], 3 * 255) << i / 4;
        auto page = pigment::Texture::create(pigment::TextureOptions{
            .id = "sans20_0.png",
            .pixels =
                cellarnix::test::bytes(std::vector<int>(page_.rgba.begin(), page_.rgba.end())),
            .width = page_.width,
            .height = page_.height});
        font_ = BitmapFont::create(
            {.id = "sans20.fnt", .font_data = descriptor_text_, .pages = {{page}}});
        // The same descriptor with its size written negated.
        std::string negated = descriptor_text_;
        negated.replace(negated.find(" size=20 "), 9, " size=-20 ");
        negative_font_ =
            BitmapFont::create({.id = "negative.fnt", .font_data = negated, .pages = {{page}}});
        target_ = screen_target();
        renderer().set_target(target_);
    }

    // The red channel of every pixel, rows from the top, by the rules above.
    std::vector<double> expected(const Case& c) const {
        const double clear = 0x1a / 255.0;
        std::vector<double> out(size * size, clear);
        const double r = c.point_size / descriptor_.size;
        const Glyph& space = descriptor_.glyphs.at(32);
        for (size_t line = 0; line < c.lines.size(); ++line) {
            const std::vector<int32_t>& points = c.lines[line];
            const double top = c.y + static_cast<double>(line) * descriptor_.line_height * r;
            double pen = c.x;
            for (size_t i = 0; i < points.size(); ++i) {
                auto found = descriptor_.glyphs.find(points[i]);
                const Glyph& g = found == descriptor_.glyphs.end() ? space : found->second;
                if (found != descriptor_.glyphs.end() && points[i] > 32)
                    blend(out, g, pen + g.xoffset * r, top + g.yoffset * r, r);
                double advance = g.xadvance;
                if (i + 1 < points.size()) {
                    auto kerning = descriptor_.kernings.find({points[i], points[i + 1]});
                    if (kerning != descriptor_.kernings.end()) advance += kerning->second;
                }
                pen += advance * r;
            }
        }
        return out;
    }

    // White through the glyph's coverage over `out`, at (left, top), scaled by r; the target
    // keeps 8 bits a channel between glyphs.
    void blend(std::vector<double>& out, const Glyph& g, double left, double top, double r) const {
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                if (cx < left || cx >= left + g.width * r || cy < top || cy >= top + g.height * r)
                    continue;
                const double a = page_.alpha(g.x + (cx - left) / r, g.y + (cy - top) / r);
                double& d = out[static_cast<size_t>(y * size + x)];
                d = std::round((a + d * (1 - a)) * 255) / 255;
            }
        }
    }

    Descriptor descriptor_;
    std::string descriptor_text_;
    Page page_;
    BitmapFontPtr font_, negative_font_;
    pigment::RenderTexturePtr target_;
};

TEST_P(TextPixels, GlyphsLieWhereThePenAndKerningPutThem) {
    const Case cases[] = {
        {"a kerned pair", "AV", {ascii("AV")}, 2, 4, 20},
        {"a negative x offset and a kerned pair", "To", {ascii("To")}, 3, 30, 20},
        {"two lines, a two-byte letter", "Ty\nf\xC3\xA9", {ascii("Ty"), {'f', 0xE9}}, 1, 2, 20},
        {"twice the size", "Ty", {ascii("Ty")}, 2, 2, 40},
        {"a position between pixels", "V\xC3\xA9", {{'V', 0xE9}}, 2.25, 3.75, 20},
        {"a quarter larger, between pixels", "AV", {ascii("AV")}, 2.1, 3.1, 25},
        {"a Latin-1 byte keeps the space and the letters after it",
         "f\xE9 au",
         {{'f', replacement, ' ', 'a', 'u'}},
         2,
         20,
         20},
        {"an overlong slash is two missing glyphs",
         "a\xC0\xAF"
         "b",
         {{'a', replacement, replacement, 'b'}},
         2,
         20,
         20},
        {"a stray 0xFF between letters",
         "a\xFF"
         "b",
         {{'a', replacement, 'b'}},
         2,
         20,
         20},
        {"a negative size in the descriptor is its magnitude", "AV", {ascii("AV")}, 2, 4, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = TextGeometry::create({.geometry = {.color = pigment::Color::create(1, 1, 1, 1),
                                                       .pos = pigment::Vector::create(c.x, c.y),
                                                       .batcher = renderer().batcher},
                                          .font = c.negative_size ? negative_font_ : font_,
                                          .text = c.text,
                                          .point_size = c.point_size});
        renderer().process();
        auto pixels = target_->fetch(cellarnix::test::zeros(size * size * 4));
        const std::vector<double> want = expected(c);

        int inked = 0, wrong = 0;
        std::string first;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                const double w = want[static_cast<size_t>(y * size + x)] * 255;
                const int got = cellarnix::test::pixel(pixels, size, x, size - 1 - y)[0];
                if (w > 0x1a + 64) ++inked;
                if (std::abs(got - w) <= 3) continue;
                if (wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): drawn " +
                            std::to_string(got) + ", placed " + std::to_string(w);
            }
        }
        EXPECT_GT(inked, 40) << "the reference holds little ink";
        EXPECT_EQ(wrong, 0) << "first: " << first;
        text->drop();
    }
}

CELLARNIX_GL_PROFILES(TextPixels);

}  // namespace
