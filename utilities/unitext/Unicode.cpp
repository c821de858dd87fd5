/*
 * Converts between code points and UTF-16 surrogate pairs with shifts and masks, checking no input
 * ranges.
 */
#include "utilities/unitext/Unicode.h"

namespace kiln::utils::unitext {

// 0xD7C0 is 0xD800 minus 0x10000 >> 10. For 0xD83D and 0xDE00, 0x7D << 10 is 0x1F400, and ORed
// with 0x200 it gives 0x1F600.
int32_t Unicode::decodeSurrogate(int32_t high, int32_t low) {
    // In unsigned arithmetic so that units outside the surrogate range wrap
    // instead of overflowing.
    uint32_t bits = (static_cast<uint32_t>(high) - 0xD7C0u) << 10;
    return static_cast<int32_t>(bits | (static_cast<uint32_t>(low) & 0x3FFu));
}

int32_t Unicode::encodeHighSurrogate(int32_t code_point) {
    return (code_point >> 10) + 0xD7C0;
}

int32_t Unicode::encodeLowSurrogate(int32_t code_point) {
    return (code_point & 0x3FF) | 0xDC00;
}

// Excludes the whole surrogate block, 0xD800 to 0xDFFF.
bool Unicode::isScalar(int32_t code_point) {
    return code_point >= minCodePoint && code_point <= maxCodePoint &&
           !(code_point >= minHighSurrogate && code_point <= maxLowSurrogate);
}

bool Unicode::isHighSurrogate(int32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool Unicode::isLowSurrogate(int32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace kiln::utils::unitext
