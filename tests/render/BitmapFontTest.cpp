#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utilities/importers/bitmapfont/BitmapFontParser.h"
#include "platform/TextError.h"
#include "render/BitmapFont.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::thrown_text;
using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::importers::bitmapfont::FontInfo;
using pigment::BitmapFont;
using pigment::BitmapFontOptions;
using pigment::BitmapFontPtr;
using pigment::Rectangle;

// Round metrics at point size 10. Alone, "A" is 8 wide (its x offset counts twice), "AA" 13
// and "AAA" 18; a space is 4.
const char* const fixture =
    "info face=fixture size=10\n"
    "common lineHeight=12 base=8\n"
    "page id=0 file=\"page.png\"\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0\n"
    "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=0 xadvance=5 page=0\n"
    "char id=66 x=8 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=6 page=0\n"
    "char id=233 x=16 y=0 width=3 height=8 xoffset=0 yoffset=0 xadvance=7 page=0\n"
    "kerning first=65 second=66 amount=-1";

std::shared_ptr<FontInfo> info_of(const std::string& descriptor) {
    return std::make_shared<FontInfo>(BitmapFontParser::parse(descriptor));
}

// A font made from its id alone, with the fixture set as its descriptor; no GL is needed.
BitmapFontPtr fixture_font(const std::string& descriptor = fixture) {
    auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/fixture.fnt"});
    font->set_info(info_of(descriptor));
    return font;
}

TEST(BitmapFont, ConstructionTakesThePathAndBothOrNeitherOfTheData) {
    BitmapFontOptions options{.id = "fonts/a.fnt"};
    auto font = BitmapFont::create(options);
    EXPECT_EQ(options.resource_type, kiln::resource::ResourceType::font);
    EXPECT_EQ(font->resource_type, kiln::resource::ResourceType::font);
    EXPECT_EQ(font->texture_path, "fonts");
    EXPECT_EQ(font->info, nullptr);
    EXPECT_TRUE(font->pages.empty());
    EXPECT_EQ(font->toString(), "BitmapFont(fonts/a.fnt)");

    EXPECT_EQ(BitmapFont::create({.id = "a.fnt"})->texture_path, "");
    EXPECT_EQ(BitmapFont::create({.id = "c:\\fonts\\a.fnt"})->texture_path, "c:\\fonts");
    EXPECT_EQ(BitmapFont::create({.id = "fonts/a.fnt", .texture_path = "pages"})->texture_path,
              "pages");

    auto made = BitmapFont::create({.id = "b", .font_data = fixture, .pages = {{}}});
    ASSERT_TRUE(made->info);
    EXPECT_EQ(made->info->face, "fixture");
    EXPECT_EQ(made->space_char->xadvance, 4);

    const std::string reason =
        " ( BitmapFont create from pages + font_data requires both of those options ))";
    EXPECT_EQ(thrown_text([] { BitmapFont::create({.id = "c", .pages = {{}}}); }),
              "null_assertion(_options.font_data was null" + reason);
    EXPECT_EQ(thrown_text([] { BitmapFont::create({.id = "c", .font_data = fixture}); }),
              "null_assertion(_options.pages was null" + reason);
    EXPECT_EQ(thrown_text([] { BitmapFont::create({.id = "c", .font_data = "", .pages = {{}}}); }),
              "BitmapFont:Parser: _font_data is 0 length");
    EXPECT_EQ(thrown_text([] { BitmapFont::create({.font_data = fixture, .pages = {{}}}); }),
              "null_assertion(_options.id was null)");
}

// Made from descriptor text, a font whose glyphs lie on pages other than 0 is refused as a
// descriptor that cannot be read is: its text is drawn from page 0 alone.
TEST(BitmapFont, AFontFromDataWithGlyphsOnOtherPagesIsRefused) {
    const std::string two_pages = std::string(fixture) +
                                  "\npage id=1 file=\"other.png\"\n"
                                  "char id=67 x=0 y=0 width=6 height=8 xoffset=1 yoffset=0 "
                                  "xadvance=5 page=1";
    EXPECT_EQ(thrown_text([&] {
                  BitmapFont::create({.id = "two.fnt",
                                    .font_data = two_pages,
                                    .pages = std::vector<pigment::TexturePtr>(2)});
              }),
              "BitmapFont: cannot read `two.fnt`: its glyphs lie on 2 pages, and only a font whose "
              "glyphs all lie on page 0 can be drawn");
}

// Each maximal subpart of an ill-formed sequence is one U+FFFD (the Unicode Standard's
// practice; the full table is the decoder's, in the unitext tests).
TEST(BitmapFont, CodePointsReplaceEachIllFormedStretch) {
    struct Case {
        std::string text;
        std::vector<int32_t> points;
    } cases[] = {
        {"", {}},
        {"Ab", {65, 98}},
        {"\xC3\xA9", {233}},
        {"\xE2\x80\xA2", {0x2022}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        // Stray continuation bytes and bytes that lead nothing.
        {"\x80\xFF", {0xFFFD, 0xFFFD}},
        // A Latin-1 byte keeps the space and the letter after it.
        {"caf\xE9 a", {'c', 'a', 'f', 0xFFFD, ' ', 'a'}},
        // A sequence cut short by the end of the text.
        {"A\xC3", {65, 0xFFFD}},
        {"\xF0\x9F\x98", {0xFFFD}},
    };
    for (const auto& c : cases) EXPECT_EQ(BitmapFont::code_points(c.text), c.points) << c.text;
}

TEST(BitmapFont, LineWidthsScaleWithThePointSize) {
    auto font = fixture_font();
    struct Case {
        std::string line;
        double point_size;
        double letter_spacing;
        double width;
    } cases[] = {
        {"", 10, 0, 0},
        {"A", 10, 0, 8},
        {"A", 20, 0, 16},
        // Kerning pulls B in by 1.
        {"AB", 10, 0, 10},
        {"BA", 10, 0, 14},
        {"AAA", 10, 0, 18},
        // Spacing moves the second letter by s x r and the third by 2 x s x r.
        {"AAA", 10, 2, 22},
        {"AAA", 20, 2, 44},
        // A code point the font lacks measures as the space.
        {"Z", 10, 0, 4},
        {"\xC3\xA9", 10, 0, 7},
        // No spacing before a control character, which measures as the space.
        {"A\t", 10, 2, 9},
        // A truncated sequence is one missing code point.
        {"A\xC3", 10, 0, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font->width_of_line(c.line, c.point_size, c.letter_spacing), c.width)
            << c.line << " at " << c.point_size << " spaced " << c.letter_spacing;
    }
}

TEST(BitmapFont, BlockMeasuresTakeTheWidestLineAndCountLines) {
    auto font = fixture_font();
    std::vector<double> widths;
    EXPECT_EQ(font->width_of("A\nAAA\n", 10, 0, &widths), 18);
    EXPECT_EQ(widths, (std::vector<double>{8, 18, 0}));
    widths.clear();
    EXPECT_EQ(font->width_of("", 10, 0, &widths), 0);
    EXPECT_EQ(widths, std::vector<double>{0});

    EXPECT_EQ(font->height_of("a\nb", 20, 3), 60);
    EXPECT_EQ(font->height_of("", 10), 12);
    EXPECT_EQ(font->height_of_lines({}, 20), 0);
    EXPECT_EQ(font->height_of_lines({"a", "b", "c"}, 10), 36);
    EXPECT_EQ(font->line_height_to_point_size(12), 10);
    EXPECT_EQ(font->line_height_to_point_size(30, 3), 20);

    auto into = pigment::Vector::create(1, 2, 3);
    EXPECT_EQ(font->dimensions_of("AA\nA", 20, into, 0, 3), into);
    EXPECT_EQ(into->x(), 26);
    EXPECT_EQ(into->y(), 60);
    EXPECT_EQ(into->z(), 3);

    EXPECT_EQ(font->kerning(65, 66), -1);
    EXPECT_EQ(font->kerning(66, 65), 0);
    EXPECT_EQ(font->kerning(1, 2), 0);
}

TEST(BitmapFont, WrapsGreedilyBeforeWords) {
    auto font = fixture_font();
    struct Case {
        std::string text;
        double width;
        std::string wrapped;
    } cases[] = {
        {"A A A", 100, "A A A"},
        // 13 + 4 + 13 passes 20: the break follows the space.
        {"AA AA", 20, "AA \nAA"},
        {"AAA", 10, "\nAAA"},
        {"AAA", 100, "AAA"},
        {"A  A", 100, "A   A"},
        // The line feed starts the width again: 13 + 4 + 13 is not past 30.
        {"AA\nAA AA", 30, "AA\nAA AA"},
        {"A\n\nA", 100, "A\n\nA"},
        // An empty text is one empty word, which stands for a space.
        {"", 10, " "},
    };
    for (const auto& c : cases) {
        auto bounds = Rectangle::create(0, 0, c.width, 10);
        EXPECT_EQ(font->wrap_string_to_bounds(c.text, bounds.get(), 10), c.wrapped) << c.text;
    }
    EXPECT_EQ(font->wrap_string_to_bounds("AAA AAA", nullptr, 10), "AAA AAA");

    // At point size 20 "A" is 16 and the space 8; the letter spacing added after a space is
    // not scaled: 16 + 8 + 1 + 16 = 41.
    auto fits = Rectangle::create(0, 0, 41, 10);
    auto short_of = Rectangle::create(0, 0, 40.5, 10);
    EXPECT_EQ(font->wrap_string_to_bounds("A A", fits.get(), 20, 1), "A A");
    EXPECT_EQ(font->wrap_string_to_bounds("A A", short_of.get(), 20, 1), "A \nA");
}

TEST(BitmapFont, DescriptorsComeAndGoButTheSpaceStays) {
    auto font = fixture_font();
    EXPECT_EQ(font->space_char->xadvance, 4);
    font->set_info(nullptr);
    ASSERT_TRUE(font->space_char);
    EXPECT_EQ(font->space_char->xadvance, 4);

    // A font without a descriptor measures nothing.
    auto bounds = Rectangle::create(0, 0, 1, 1);
    EXPECT_EQ(font->width_of_line("AB"), 0);
    EXPECT_EQ(font->width_of("AB\nA"), 0);
    EXPECT_EQ(font->height_of("A", 10), 0);
    EXPECT_EQ(font->height_of_lines({"A"}, 10), 0);
    EXPECT_EQ(font->line_height_to_point_size(12), 0);
    EXPECT_EQ(font->kerning(65, 66), 0);
    EXPECT_EQ(font->wrap_string_to_bounds("A B", bounds.get()), "A B");

    // Without a space glyph, a code point the font lacks measures as nothing.
    font->set_info(info_of("info size=10\nchar id=65 width=6 xoffset=1 xadvance=5"));
    EXPECT_FALSE(font->space_char);
    EXPECT_EQ(font->width_of_line("AZ"), 0.8);
    EXPECT_EQ(font->width_of_line("ZZ"), 0);
}

}  // namespace
