/*
 * Declares the code-space limits as constexpr statics beside static surrogate helpers; the
 * surrogate limits bound the block that isScalar rejects.
 */
#pragma once

#include <cstdint>

namespace kiln::utils::unitext {

// Limits of the code space and UTF-16 surrogate arithmetic.
class Unicode {
public:
    static constexpr int32_t minCodePoint = 0;
    static constexpr int32_t maxCodePoint = 0x10FFFF;
    static constexpr int32_t minHighSurrogate = 0xD800;
    static constexpr int32_t maxHighSurrogate = 0xDBFF;
    static constexpr int32_t minLowSurrogate = 0xDC00;
    static constexpr int32_t maxLowSurrogate = 0xDFFF;

    // Meant for a high and a low surrogate; other units still yield a value, without an error.
    static int32_t decodeSurrogate(int32_t high, int32_t low);
    static int32_t encodeHighSurrogate(int32_t code_point);
    static int32_t encodeLowSurrogate(int32_t code_point);
    static bool isScalar(int32_t code_point);
    static bool isHighSurrogate(int32_t unit);
    static bool isLowSurrogate(int32_t unit);
};

}  // namespace kiln::utils::unitext
