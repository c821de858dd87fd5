#pragma once

#include <cstdint>
#include <optional>

namespace kiln::importers::bitmapfont {

// One glyph of a font descriptor. Rectangles are in pixels of its page image; offsets and
// advance in pixels at the font's point size. Metrics a descriptor leaves out read as NaN.
struct FontCharacter {
    // The code point.
    std::optional<int32_t> id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // From the pen position and the top of the line to the glyph's top-left corner.
    double xoffset = 0;
    double yoffset = 0;
    // How far the pen moves after the glyph.
    double xadvance = 0;
    // Index of the page image that holds the glyph.
    std::optional<int32_t> page;
};

}  // namespace kiln::importers::bitmapfont
