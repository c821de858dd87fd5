#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utilities/importers/bitmapfont/FontCharacter.h"
#include "utilities/importers/bitmapfont/FontPage.h"

namespace kiln::importers::bitmapfont {

// A whole font descriptor as read. Fields keep these values where the descriptor has no
// line of their kind.
struct FontInfo {
    std::optional<std::string> face;
    // Glyphs by code point.
    std::map<int32_t, FontCharacter> chars;
    // The size in points at which the glyph metrics were made.
    double point_size = 0;
    // Distance from the top of a line to its baseline.
    double base_size = 0;
    // As the "chars" line states it; `count_mismatch` checks it against the lines read.
    std::optional<int32_t> char_count = 0;
    // As the "kernings" line states it; none without such a line.
    std::optional<int32_t> kerning_count;
    // Whether a "chars" line was read.
    bool has_char_count = false;
    // How many "char" and "kerning" lines were read.
    int32_t char_lines = 0;
    int32_t kerning_lines = 0;
    // Distance from one line to the next at `point_size`.
    double line_height = 0;
    // In the order of the "page" lines.
    std::vector<FontPage> pages;
    // Pen advance added between a first and a second code point.
    std::map<int32_t, std::map<int32_t, double>> kernings;
};

}  // namespace kiln::importers::bitmapfont
