#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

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

    // The sequence that starts `bytes` (of which `available` are there, at least one): a
    // well-formed one gives its code point and width; an ill-formed or cut one gives -1 and the
    // width of its maximal subpart, the longest start of a well-formed sequence it holds (at
    // least one byte).
    struct Sequence {
        int32_t code_point;
        int32_t width;
    };
    static Sequence decode_sequence(const uint8_t* bytes, size_t available);

    // Every code point of a text, each maximal subpart of an ill-formed sequence read as one
    // U+FFFD, so that no well-formed character after it is lost.
    static std::vector<int32_t> decode_replacing(std::string_view text);
};

}  // namespace kiln::utils::unitext
