#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"
#include "utilities/importers/bitmapfont/BitmapFontParser.h"

// Real font descriptors from common generators, read in place from the shared data
// beside the project; the expected values were read from the files by hand.
namespace {

using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::importers::bitmapfont::FontInfo;
namespace fs = std::filesystem;

const fs::path folder = fs::path(CELLARNIX_CONFORMANCE_DATA) / "fnt";

struct Glyph {
    int32_t id;
    double x, y, width, height, xoffset, yoffset, xadvance;
    int32_t page;
};

struct Kerning {
    int32_t first;
    int32_t second;
    double amount;
};

struct Descriptor {
    const char* file;
    const char* face;
    double size;
    double line_height;
    double base;
    int32_t char_count;
    std::vector<std::pair<int32_t, std::string>> pages;
    size_t glyph_count;
    size_t kerning_count;
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;
};

const Descriptor descriptors[] = {
    // CR LF line ends; blanks after the kerning fields.
    {"anton_latin.fnt", "Anton", 64, 65, 52, 97, {{0, "anton_latin_0.png"}}, 97, 3,
     {{65, 174, 69, 18, 32, 0, 20, 18, 0}, {34, 172, 166, 15, 12, 0, 20, 15, 0}},
     {{89, 74, -1}, {76, 84, -1}}},
    // A blank after each line's last field; 189 glyph lines under "chars count=188".
    {"retroville_font.fnt", "RetroVille NC", 20, 28, 21, 188, {{0, "font.png"}}, 189, 0,
     {{221, 0, 0, 16, 24, -1, -1, 18, 0}, {65, 108, 178, 18, 18, -1, 5, 20, 0}},
     {}},
    // Two pages, CR LF; the size is written -32 (the glyphs' height rather than the em) and
    // read as its magnitude.
    {"fontbm_test0.fnt", "FreeSans", 32, 45, 34, 95, {{0, "test0_0.png"}, {1, "test0_1.png"}},
     95, 856,
     {{46, 0, 238, 17, 18, -3, 22, 9, 1}, {65, 35, 197, 33, 38, -5, 2, 21, 0}},
     {{45, 65, -2}, {122, 122, -1}}},
    // Glyph fields separated by tabs; a page file with a space.
    {"Glyphite.fnt", "Rammetto One", 29, 48, 39, 30, {{0, "Untitled Scene.png"}}, 30, 0,
     {{32, 0, 0, 0, 0, 0, 33, 9, 0}, {46, 119, 97, 23, 24, -3, 14, 12.76171875, 0}},
     {}},
    // letter="..." fields, among them a lone quote and a backslash.
    {"MarkerFelt-text.fnt", "MarkerFelt-Thin", 43, 47, 37, 94, {{0, "MarkerFelt.png"}}, 94, 3680,
     {{34, 416, 188, 19, 19, 1, -4, 15, 0}, {92, 342, 97, 29, 43, 0, -4, 24, 0}},
     {{32, 53, -2}, {127, 113, 2}}},
    // A face with a space; a glyph for code point 10.
    {"NexaLight32.fnt", "Nexa Light", 32, 32, 24, 96, {{0, "sheet.png"}}, 96, 487,
     {{10, 281, 9, 0, 0, 0, 24, 8, 0}, {65, 799, 138, 23, 22, -1, 2, 22, 0}},
     {{34, 65, -2}, {120, 121, 1}}},
};

TEST(FontConformance, RealDescriptorsReadWhole) {
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no font descriptors at " << folder.string()
                     << " (the shared data folder beside the project)";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.path().extension() == ".fnt" ? 1 : 0;
    EXPECT_EQ(files, std::size(descriptors));

    for (const Descriptor& d : descriptors) {
        SCOPED_TRACE(d.file);
        FontInfo info = BitmapFontParser::parse(cellarnix::test::file_text(folder / d.file));
        EXPECT_EQ(info.face, d.face);
        EXPECT_EQ(info.point_size, d.size);
        EXPECT_EQ(info.line_height, d.line_height);
        EXPECT_EQ(info.base_size, d.base);
        EXPECT_EQ(info.char_count, d.char_count);
        ASSERT_EQ(info.pages.size(), d.pages.size());
        for (size_t p = 0; p < d.pages.size(); ++p) {
            EXPECT_EQ(info.pages[p].id, d.pages[p].first);
            EXPECT_EQ(info.pages[p].file, d.pages[p].second);
        }
        EXPECT_EQ(info.chars.size(), d.glyph_count);
        for (const Glyph& g : d.glyphs) {
            SCOPED_TRACE("glyph " + std::to_string(g.id));
            ASSERT_EQ(info.chars.count(g.id), 1u);
            const auto& c = info.chars.at(g.id);
            EXPECT_EQ(c.id, g.id);
            EXPECT_EQ(c.x, g.x);
            EXPECT_EQ(c.y, g.y);
            EXPECT_EQ(c.width, g.width);
            EXPECT_EQ(c.height, g.height);
            EXPECT_EQ(c.xoffset, g.xoffset);
            EXPECT_EQ(c.yoffset, g.yoffset);
            EXPECT_EQ(c.xadvance, g.xadvance);
            EXPECT_EQ(c.page, g.page);
        }
        size_t pairs = 0;
        for (const auto& [first, seconds] : info.kernings) pairs += seconds.size();
        EXPECT_EQ(pairs, d.kerning_count);
        for (const Kerning& k : d.kernings) {
            ASSERT_EQ(info.kernings.count(k.first), 1u) << k.first;
            ASSERT_EQ(info.kernings.at(k.first).count(k.second), 1u) << k.second;
            EXPECT_EQ(info.kernings.at(k.first).at(k.second), k.amount);
        }
    }
}

}  // namespace
