#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kiln::importers::bitmapfont {

// One page image of a font descriptor.
struct FontPage {
    std::optional<int32_t> id;
    // The image's file name, relative to the font's texture path.
    std::optional<std::string> file;
};

}  // namespace kiln::importers::bitmapfont
