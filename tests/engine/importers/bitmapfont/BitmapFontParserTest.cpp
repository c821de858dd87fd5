#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "utilities/importers/bitmapfont/BitmapFontParser.h"
#include "platform/TextError.h"

namespace {

using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::importers::bitmapfont::FontInfo;

// Shaped like a generated descriptor: CR LF line ends and none after the last line, a glyph
// listed twice, a kernings count line, unread keys and fractional metrics.
const char* const descriptor =
    "info face=\"default\" size=32 bold=0 italic=0 charset=\"\" unicode=1 padding=4,4,4,4\r\n"
    "common lineHeight=38.88 base=29.5 scaleW=275 scaleH=512 pages=1 packed=0\r\n"
    "page id=0 file=\"default.png\"\r\n"
    "chars count=3\r\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\r\n"
    "char id=65 x=10 y=20 width=24 height=30 xoffset=-3.5 yoffset=4 xadvance=7.2 page=0\r\n"
    "char id=32 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=10.25 page=0\r\n"
    "kernings count=2\r\n"
    "kerning first=65 second=84 amount=-3.52\r\n"
    "kerning first=65 second=86 amount=-1";

std::string expect_error(std::optional<std::string_view> text) {
    try {
        BitmapFontParser::parse(text);
    } catch (const loom::TextError& error) {
        return error.text();
    }
    ADD_FAILURE() << "no error";
    return {};
}

TEST(BitmapFontParser, ReadsADescriptorWithCarriageReturns) {
    FontInfo info = BitmapFontParser::parse(descriptor);
    EXPECT_EQ(info.face, "default");
    EXPECT_EQ(info.point_size, 32);
    EXPECT_EQ(info.line_height, 38.88);
    EXPECT_EQ(info.base_size, 29.5);
    EXPECT_EQ(info.char_count, 3);

    ASSERT_EQ(info.pages.size(), 1u);
    EXPECT_EQ(info.pages[0].id, 0);
    EXPECT_EQ(info.pages[0].file, "default.png");

    ASSERT_EQ(info.chars.size(), 2u);
    const auto& a = info.chars.at(65);
    EXPECT_EQ(a.id, 65);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 24);
    EXPECT_EQ(a.height, 30);
    EXPECT_EQ(a.xoffset, -3.5);
    EXPECT_EQ(a.yoffset, 4);
    EXPECT_EQ(a.xadvance, 7.2);
    EXPECT_EQ(a.page, 0);
    // The later line of a code point wins.
    EXPECT_EQ(info.chars.at(32).x, 1);
    EXPECT_EQ(info.chars.at(32).xadvance, 10.25);

    ASSERT_EQ(info.kernings.size(), 1u);
    EXPECT_EQ(info.kernings.at(65).at(84), -3.52);
    EXPECT_EQ(info.kernings.at(65).at(86), -1);
}

TEST(BitmapFontParser, LineFeedsAloneReadTheSame) {
    std::string plain = descriptor;
    for (size_t at; (at = plain.find('\r')) != std::string::npos;) plain.erase(at, 1);
    FontInfo crlf = BitmapFontParser::parse(descriptor);
    FontInfo lf = BitmapFontParser::parse(plain);
    EXPECT_EQ(lf.face, crlf.face);
    EXPECT_EQ(lf.line_height, crlf.line_height);
    EXPECT_EQ(lf.pages[0].file, crlf.pages[0].file);
    EXPECT_EQ(lf.chars.at(65).page, crlf.chars.at(65).page);
    EXPECT_EQ(lf.kernings, crlf.kernings);
}

TEST(BitmapFontParser, AFirstLineThatIsNotInfoIsRejected) {
    const std::string absent = "BitmapFont:Parser: _font_data is 0 length";
    const std::string invalid =
        "BitmapFont; invalid font data specified for parser. Format should be plain ascii text "
        ".fnt file only currently.";
    EXPECT_EQ(expect_error(std::nullopt), absent);
    EXPECT_EQ(expect_error(""), absent);
    for (const char* text : {"\n", " \t\r\n", "inf", " \ninfo size=1", "<?xml version=\"1.0\"?>",
                             "BMF\x03", "\xEF\xBB\xBFinfo size=32", "common lineHeight=1"})
        EXPECT_EQ(expect_error(text), invalid) << text;
    // Whitespace before the first word is allowed, and nothing after "info" is checked.
    EXPECT_EQ(BitmapFontParser::parse(" \tinformation size=3").point_size, 0);
}

TEST(BitmapFontParser, MissingLinesAndKeysKeepTheirDefaults) {
    FontInfo info = BitmapFontParser::parse("info");
    EXPECT_TRUE(std::isnan(info.point_size));
    EXPECT_EQ(info.face, std::nullopt);
    EXPECT_EQ(info.line_height, 0);
    EXPECT_EQ(info.base_size, 0);
    EXPECT_EQ(info.char_count, 0);
    EXPECT_TRUE(info.chars.empty());
    EXPECT_TRUE(info.pages.empty());
    EXPECT_TRUE(info.kernings.empty());

    info = BitmapFontParser::parse("info size=8\nchar\nkerning first=1 second=2\nchars");
    ASSERT_EQ(info.chars.count(0), 1u);
    const auto& blank = info.chars.at(0);
    EXPECT_EQ(blank.id, std::nullopt);
    EXPECT_EQ(blank.page, std::nullopt);
    for (double metric : {blank.x, blank.y, blank.width, blank.height, blank.xoffset, blank.yoffset,
                          blank.xadvance})
        EXPECT_TRUE(std::isnan(metric));
    EXPECT_TRUE(std::isnan(info.kernings.at(1).at(2)));
    EXPECT_EQ(info.char_count, std::nullopt);
}

TEST(BitmapFontParser, ReadsNumbersFromTheirLongestPrefix) {
    struct Case {
        const char* value;
        std::optional<int32_t> integer;
        double real;
    } cases[] = {
        {"32", 32, 32},
        {"32abc", 32, 32},
        {"\t-7", -7, -7},
        {"+5", 5, 5},
        {"1.5e2", 1, 150},
        {"0x10", 16, 16},
        {"0X1f", 31, 31},
        {"0x-1", -1, 0},
        {"0xFFFFFFFF", -1, 4294967295.0},
        {"0x123456789", -1, 4886718345.0},
        {"0x", std::nullopt, 0},
        {"0xg", std::nullopt, 0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
        {"abc", std::nullopt, NAN},
        {"", std::nullopt, NAN},
        {"\"4\"", std::nullopt, NAN},
    };
    for (const auto& c : cases) {
        std::string line = std::string("chars count=") + c.value;
        EXPECT_EQ(BitmapFontParser::parse("info\n" + line).char_count, c.integer) << c.value;
        double height =
            BitmapFontParser::parse(std::string("info\ncommon lineHeight=") + c.value).line_height;
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(height)) << c.value;
        else
            EXPECT_EQ(height, c.real) << c.value;
    }
}

// A negative size (written when the size gives the glyphs' height rather than the em) is
// its magnitude.
TEST(BitmapFontParser, TheSizeIsTheMagnitudeOfItsValue) {
    struct Case {
        const char* value;
        double size;
    } cases[] = {{"32", 32}, {"-32", 32}, {"-7.5", 7.5}, {"-0", 0}, {"\t-12", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(BitmapFontParser::parse(std::string("info size=") + c.value).point_size, c.size)
            << c.value;
    EXPECT_TRUE(std::isnan(BitmapFontParser::parse("info size=abc").point_size));
}

TEST(BitmapFontParser, WordsAreCutAtSingleSpacesAndTabs) {
    FontInfo info = BitmapFontParser::parse(
        "info  face=\"Deja Vu\" size=12\tbold=1 size=14\r\n"
        "common lineHeight=20=30 base\n"
        "  char id=1\n"
        "\tchar id=5\n"
        "Char id=2\n"
        "\n"
        "chars\tcount=9\n"
        "page id=3 file=\"spaced.png\"\t\r\n"
        "page id=0x4 file=last.png");
    // The quoted face keeps its space; the later "size" counts, and a tab cuts like a space.
    EXPECT_EQ(info.face, "Deja Vu");
    EXPECT_EQ(info.point_size, 14);
    EXPECT_EQ(info.line_height, 20);
    EXPECT_TRUE(std::isnan(info.base_size));
    // Indented lines and unknown kinds are skipped.
    EXPECT_TRUE(info.chars.empty());
    EXPECT_EQ(info.char_count, 9);
    ASSERT_EQ(info.pages.size(), 2u);
    EXPECT_EQ(info.pages[0].id, 3);
    EXPECT_EQ(info.pages[0].file, "spaced.png");
    EXPECT_EQ(info.pages[1].id, 4);
    EXPECT_EQ(info.pages[1].file, "last.png");

    // A face that ends its line keeps the carriage return.
    EXPECT_EQ(BitmapFontParser::parse("info face=abc\r\n").face, "abc\r");
}

TEST(BitmapFontParser, QuotedValuesRunToTheirClosingQuote) {
    struct Case {
        const char* line;
        std::optional<std::string> face;
        double size;
    } cases[] = {
        {"info face=\"Nexa Light\" size=32", "Nexa Light", 32},
        {"info face=\"a\tb  c\" size=1", "a\tb  c", 1},
        {"info face=\"\" size=2", "", 2},
        // Without a closing quote the value is cut at the space, as always.
        {"info face=\"Nexa Light size=3", "Nexa", 3},
        // Only a quote that opens a value groups; text after the closing quote stays.
        {"info face=Nexa\" Li\"ght size=4", "Nexa", 4},
        {"info face=\"Nexa\"x y size=5", "Nexax", 5},
        {"info face=\"\"\" size=6", "", 6},
        // A quoted key is not the key "face".
        {"info \"face\"=\"x y\" size=7", std::nullopt, 7},
    };
    for (const auto& c : cases) {
        FontInfo info = BitmapFontParser::parse(c.line);
        EXPECT_EQ(info.face, c.face) << c.line;
        EXPECT_EQ(info.point_size, c.size) << c.line;
    }
    FontInfo info = BitmapFontParser::parse(
        "info face=x\npage id=0 file=\" Untitled Scene.png \"\r\n"
        "char\tid=46\t\tx=119\t\ty=97\t\tpage=0\t\tletter=\".\"");
    ASSERT_EQ(info.pages.size(), 1u);
    EXPECT_EQ(info.pages[0].file, "Untitled Scene.png");
    ASSERT_EQ(info.chars.count(46), 1u);
    EXPECT_EQ(info.chars.at(46).x, 119);
    EXPECT_EQ(info.chars.at(46).y, 97);
    EXPECT_EQ(info.chars.at(46).page, 0);
}

// Tabs right after "=" open the value ("count=\t-7" is -7), unless a field of its own follows
// them: then they separate, and the value before them is empty.
TEST(BitmapFontParser, TabsAfterAnEqualsSignSeparateWhenAFieldFollows) {
    struct Case {
        const char* text;
        std::optional<int32_t> id;
        std::optional<std::string> file;
    } cases[] = {
        // A field with an empty value, then a tab and the page's file.
        {"info face=\"x\" size=32\ncommon lineHeight=40 base=30\n"
         "page id=0 =\tfile=\"Untitled Scene.png\"\n",
         0, "Untitled Scene.png"},
        {"info\npage id=0 x=\tfile=\"Untitled Scene.png\"", 0, "Untitled Scene.png"},
        {"info\npage id=0 x=\t\t\tfile=a.png", 0, "a.png"},
        {"info\npage id=\tfile=a.png", std::nullopt, "a.png"},
        // A number after the tabs is the value, and the tab after it cuts as ever.
        {"info\npage id=\t7 file=a.png", 7, "a.png"},
        {"info\npage id=\t\t7\tfile=a.png", 7, "a.png"},
        // A quoted value after the tabs is the value; the file is trimmed.
        {"info\npage id=1 file=\t\"A B\"", 1, "A B"},
        // An "=" with no key before it starts no field.
        {"info\npage id=2 x=\t=\tfile=a.png", 2, "a.png"},
        // A carriage return stays in its word: "\rfile" is another key.
        {"info\npage id=3 x=\t\rfile=a.png", 3, std::nullopt},
    };
    for (const auto& c : cases) {
        FontInfo info = BitmapFontParser::parse(c.text);
        ASSERT_EQ(info.pages.size(), 1u) << c.text;
        EXPECT_EQ(info.pages[0].id, c.id) << c.text;
        EXPECT_EQ(info.pages[0].file, c.file) << c.text;
    }

    FontInfo info = BitmapFontParser::parse("info face=\tsize=32\ncommon lineHeight=\tbase=30");
    EXPECT_EQ(info.face, "");
    EXPECT_EQ(info.point_size, 32);
    EXPECT_TRUE(std::isnan(info.line_height));
    EXPECT_EQ(info.base_size, 30);
}

TEST(BitmapFontParser, LaterLinesOverwriteOrAdd) {
    FontInfo info = BitmapFontParser::parse(
        "info face=a size=1\n"
        "info size=2\n"
        "common lineHeight=3 base=4\n"
        "common lineHeight=5\n"
        "kerning first=1 second=2 amount=3\n"
        "kerning first=1 second=2 amount=4\n"
        "kerning second=7 amount=8");
    EXPECT_EQ(info.face, std::nullopt);
    EXPECT_EQ(info.point_size, 2);
    EXPECT_EQ(info.line_height, 5);
    EXPECT_TRUE(std::isnan(info.base_size));
    EXPECT_EQ(info.kernings.at(1).size(), 1u);
    EXPECT_EQ(info.kernings.at(1).at(2), 4);
    EXPECT_EQ(info.kernings.at(0).at(7), 8);
}

TEST(BitmapFontParser, HelpersOnTheirOwn) {
    using Fields = BitmapFontParser::Fields;
    EXPECT_EQ(BitmapFontParser::tokenize_line({"a=1", "b", "", "c=x=y", "a=2", "d="}),
              (Fields{{"a", "2"}, {"b", std::nullopt}, {"", std::nullopt}, {"c", "x"}, {"d", ""}}));
    EXPECT_EQ(BitmapFontParser::unquote("\"a\"b\"\""), "ab");
    EXPECT_EQ(BitmapFontParser::unquote("plain"), "plain");
    EXPECT_EQ(BitmapFontParser::trim("\t\v\f a b\r\n "), "a b");
    EXPECT_EQ(BitmapFontParser::trim(" \n"), "");

    FontInfo info;
    std::vector<std::string> tokens{"chars", "count=5"};
    BitmapFontParser::parse_token("chars", tokens, info);
    EXPECT_EQ(tokens, std::vector<std::string>{"count=5"});
    EXPECT_EQ(info.char_count, 5);
    tokens = {"other", "count=6"};
    BitmapFontParser::parse_token("other", tokens, info);
    EXPECT_EQ(info.char_count, 5);
}

}  // namespace
