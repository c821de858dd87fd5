#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utilities/importers/bitmapfont/BitmapFontParser.h"
#include "platform/buffers/ArrayBuffer.h"
#include "platform/core/native/assets/ImageDecoder.h"
#include "platform/embedded/Embedded.h"

namespace {

using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::importers::bitmapfont::FontInfo;
using loom::core::native::assets::ImageDecoder;

// The built-in font as the program carries it: its descriptor and its distance-field page.
class DefaultFont : public testing::Test {
protected:
    void SetUp() override {
        info_ = BitmapFontParser::parse(loom::embedded::text("default.fnt"));
        auto png = loom::embedded::get("default.png");
        ASSERT_TRUE(png);
        auto page = ImageDecoder::decode(*png, 4);
        ASSERT_TRUE(page);
        page_ = *page;
    }

    // Alpha holds the distance field: 0.5 on the outline, more inside.
    int alpha(int x, int y) const {
        return page_.bytes->data()[(static_cast<size_t>(y) * page_.w + x) * 4 + 3];
    }

    FontInfo info_;
    ImageDecoder::Result page_;
};

TEST_F(DefaultFont, DescribesOnePageAtPointSize32) {
    EXPECT_EQ(info_.face, "default");
    EXPECT_EQ(info_.point_size, 32);
    // The font is made here from DejaVu Sans (tools/make-default-font.sh), and its metrics
    // are that face's at 32 points: a text's height and wrapping follow from them.
    EXPECT_EQ(info_.line_height, 37.25);
    EXPECT_EQ(info_.base_size, 29.7);
    EXPECT_EQ(info_.char_count, 192);
    ASSERT_EQ(info_.pages.size(), 1u);
    EXPECT_EQ(info_.pages[0].id, 0);
    EXPECT_EQ(info_.pages[0].file, "default.png");
    EXPECT_EQ(page_.w, 275);
    EXPECT_EQ(page_.h, 512);
}

TEST_F(DefaultFont, CoversPrintableAsciiLatin1AndTheBullet) {
    auto covered = [&](int32_t code_point) { return info_.chars.count(code_point) == 1; };
    for (int32_t c = 0x20; c <= 0x7E; ++c) EXPECT_TRUE(covered(c)) << c;
    for (int32_t c = 0xA0; c <= 0xFF; ++c) EXPECT_TRUE(covered(c)) << c;
    EXPECT_TRUE(covered(0x2022));
    EXPECT_EQ(info_.char_count, static_cast<int32_t>(info_.chars.size()));
    EXPECT_GT(info_.chars.at(32).xadvance, 0);
    // A pair that every Latin face tightens.
    ASSERT_EQ(info_.kernings.count('A'), 1u);
    EXPECT_LT(info_.kernings.at('A').at('V'), 0);
}

// Every glyph's rectangle lies on the page, holds ink, and is framed by field that lies
// outside the outline, so that neighbouring glyphs never bleed into a quad.
TEST_F(DefaultFont, GlyphRectanglesFrameTheirInk) {
    for (const auto& [code_point, glyph] : info_.chars) {
        SCOPED_TRACE(code_point);
        EXPECT_EQ(glyph.page, 0);
        if (glyph.width == 0) continue;
        int x0 = static_cast<int>(glyph.x), y0 = static_cast<int>(glyph.y);
        int x1 = x0 + static_cast<int>(glyph.width) - 1;
        int y1 = y0 + static_cast<int>(glyph.height) - 1;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LT(x1, page_.w);
        ASSERT_LT(y1, page_.h);
        int ink = 0, edge = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                bool border = x == x0 || x == x1 || y == y0 || y == y1;
                if (alpha(x, y) >= 128) (border ? edge : ink) += 1;
            }
        }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(edge, 0);
    }
}

}  // namespace
