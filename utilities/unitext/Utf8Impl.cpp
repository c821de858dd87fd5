#include "utilities/unitext/Utf8Impl.h"

#include "utilities/unitext/Exception.h"

namespace kiln::utils::unitext {

int32_t Utf8Impl::code_point_width(int32_t lead) {
    if (lead < 0xC0) return 1;  // ASCII, and a stray continuation byte
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

int32_t Utf8Impl::find_prev_code_point(const UnitReader& codeUnitAt, int32_t index) {
    // Before offset 0 every byte reads as 0, a width of 1; checked first so
    // that index - 4 cannot overflow.
    if (index <= 0) return 1;
    int32_t last = codeUnitAt(index - 1);
    if (last < 0x80 || last >= 0xC0) return 1;
    if ((codeUnitAt(index - 2) & 0xE0) == 0xC0) return 2;
    if ((codeUnitAt(index - 3) & 0xF0) == 0xE0) return 3;
    if ((codeUnitAt(index - 4) & 0xF8) == 0xF0) return 4;
    return 1;
}

void Utf8Impl::encode_code_point(const UnitWriter& addUnit, int32_t c) {
    if (c <= 0x7F) {
        addUnit(c);
    } else if (c <= 0x7FF) {
        addUnit(0xC0 | (c >> 6));
        addUnit(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        addUnit(0xE0 | (c >> 12));
        addUnit(0x80 | ((c >> 6) & 0x3F));
        addUnit(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        addUnit(0xF0 | (c >> 18));
        addUnit(0x80 | ((c >> 12) & 0x3F));
        addUnit(0x80 | ((c >> 6) & 0x3F));
        addUnit(0x80 | (c & 0x3F));
    } else {
        throw Exception::InvalidCodePoint(c);
    }
}

int32_t Utf8Impl::decode_code_point(int32_t length, const UnitReader& codeUnitAt, int32_t index) {
    // Bytes are addressed by their distance from `index`, which is checked against the room
    // left before being added, so no sum can overflow.
    if (index < 0 || index >= length) throw Exception::InvalidCodeUnitSequence(index);
    uint8_t bytes[4];
    size_t available = 0;
    for (; available < 4 && static_cast<int32_t>(available) < length - index; ++available)
        bytes[available] =
            static_cast<uint8_t>(codeUnitAt(index + static_cast<int32_t>(available)));
    // A truncated sequence fails like an ill-formed one.
    Sequence sequence = decode_sequence(bytes, available);
    if (sequence.code_point < 0) throw Exception::InvalidCodeUnitSequence(index);
    return sequence.code_point;
}

Utf8Impl::Sequence Utf8Impl::decode_sequence(const uint8_t* bytes, size_t available) {
    const int32_t lead = bytes[0];
    if (lead < 0x80) return {lead, 1};
    // The well-formed sequences: the range of the second byte depends on the lead, which
    // keeps out overlong forms, surrogates and values above 0x10FFFF; every other
    // continuation byte is 0x80 to 0xBF.
    int32_t trailing = 0;
    int32_t code_point = 0;
    int32_t low = 0x80, high = 0xBF;
    if (lead < 0xC2) {
        return {-1, 1};  // a continuation byte, or an overlong two-byte lead
    } else if (lead < 0xE0) {
        trailing = 1;
        code_point = lead & 0x1F;
    } else if (lead < 0xF0) {
        trailing = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead < 0xF5) {
        trailing = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {-1, 1};
    }
    for (int32_t k = 1; k <= trailing; ++k) {
        if (static_cast<size_t>(k) >= available) return {-1, k};
        const int32_t unit = bytes[k];
        if (unit < low || unit > high) return {-1, k};
        code_point = (code_point << 6) | (unit & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {code_point, trailing + 1};
}

std::vector<int32_t> Utf8Impl::decode_replacing(std::string_view text) {
    std::vector<int32_t> code_points;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size();) {
        const Sequence sequence = decode_sequence(bytes + at, text.size() - at);
        code_points.push_back(sequence.code_point < 0 ? 0xFFFD : sequence.code_point);
        at += static_cast<size_t>(sequence.width);
    }
    return code_points;
}

}  // namespace kiln::utils::unitext
