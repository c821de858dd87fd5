#pragma once

#include <cstdint>
#include <functional>

namespace kiln::utils::unitext {

// The UTF-8 codec: widths from lead bytes, stepping back over a code point,
// encoding and strict decoding. Bytes are read and written through callbacks
// so that the same codec serves texts and byte buffers.
class Utf8Impl {
public:
    // Gives the byte at an offset, 0 outside the data.
    using UnitReader = std::function<int32_t(int32_t)>;
    // Receives one emitted byte.
    using UnitWriter = std::function<void(int32_t)>;

    // 1 to 4, from the lead byte alone.
    static int32_t code_point_width(int32_t lead);

    // Width of the code point that ends at `index`.
    static int32_t find_prev_code_point(const UnitReader& codeUnitAt, int32_t index);

    // Emits the bytes of `code_point`; throws InvalidCodePoint above 0x10FFFF.
    static void encode_code_point(const UnitWriter& addUnit, int32_t code_point);

    // The code point whose lead byte is at `index`, accepting only well-formed
    // sequences; throws InvalidCodeUnitSequence carrying `index` otherwise.
    static int32_t decode_code_point(int32_t length, const UnitReader& codeUnitAt, int32_t index);
};

}  // namespace kiln::utils::unitext
