#pragma once

#include <cstdint>
#include <string>

namespace kiln {

// How a camera's virtual size maps onto its viewport.
enum class SizeMode : int32_t {
    // The smaller axis ratio on both axes: the whole size is visible.
    fit = 0,
    // The larger axis ratio on both axes: the viewport is filled, the size cropped.
    cover = 1,
    // Each axis its own ratio: the size fills the viewport, stretched.
    contain = 2,
};

// "SizeMode.fit" and so on; the decimal number for other values.
std::string to_string(SizeMode mode);

}  // namespace kiln
