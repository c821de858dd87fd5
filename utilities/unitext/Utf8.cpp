/*
 * Implements the Utf8 text functions over std::string: byte reads give 0 outside the text,
 * counting and navigation step by lead-byte widths from Utf8Impl, and only the decoders and
 * encoders throw. Reads reach the codec through a lambda that holds the text by reference, so each
 * reader lives only within its call.
 */
#include "utilities/unitext/Utf8.h"

#include <algorithm>
#include <cstdint>

#include "utilities/unitext/Utf8Impl.h"

namespace kiln::utils::unitext::Utf8 {

namespace {
Utf8Impl::UnitReader reader(const std::string& s) {
    return [&s](int32_t index) { return codeUnitAt(s, index); };
}
}  // namespace

// Above 0x10FFFF the throw comes before any byte is written, leaving out unchanged.
void encode_into(std::string& out, int32_t code_point) {
    // Negative values emit one unit, of which the text keeps the low 8 bits.
    Utf8Impl::encode_code_point(
        [&out](int32_t unit) { out.push_back(static_cast<char>(unit & 0xFF)); }, code_point);
}

std::string fromCodePoint(int32_t code_point) {
    std::string out;
    encode_into(out, code_point);
    return out;
}

std::string fromString(const std::string& s) {
    return s;
}

std::string fromBytes(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

int32_t codeUnitAt(const std::string& s, int32_t index) {
    if (index < 0 || index >= get_length(s)) return 0;
    // Read as unsigned so bytes from 0x80 come back as 128 to 255, which the width rules depend
    // on.
    return static_cast<unsigned char>(s[static_cast<size_t>(index)]);
}

// Strict: a continuation byte, an ill-formed or cut sequence, or an offset outside the text throws
// InvalidCodeUnitSequence.
int32_t codePointAt(const std::string& s, int32_t index) {
    return Utf8Impl::decode_code_point(get_length(s), reader(s), index);
}

std::string charAt(const std::string& s, int32_t index) {
    return substr(s, index, codePointWidthAt(s, index));
}

int32_t codePointCount(const std::string& s, int32_t beginIndex, int32_t endIndex) {
    // Outside the text every byte is one step, so those stretches are counted
    // at once rather than walked; the count stops at the largest int32.
    int64_t count = 0;
    int64_t at = beginIndex;
    if (at < 0 && at < endIndex) {
        int64_t stop = std::min<int64_t>(endIndex, 0);
        count += stop - at;
        at = stop;
    }
    int32_t length = get_length(s);
    // For "é" with bounds -2 and 3, there are two bytes before the text, one code point in it and
    // one byte after, so the count is 4.
    for (; at < endIndex && at < length; ++count)
        at += codePointWidthAt(s, static_cast<int32_t>(at));
    if (at < endIndex) count += endIndex - at;
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

int32_t codePointWidthAt(const std::string& s, int32_t index) {
    return Utf8Impl::code_point_width(codeUnitAt(s, index));
}

int32_t codePointWidthBefore(const std::string& s, int32_t index) {
    // A non-continuation byte, or continuations with no fitting lead within four bytes, counts as
    // width 1.
    return Utf8Impl::find_prev_code_point(reader(s), index);
}

int32_t offsetByCodePoints(const std::string& s, int32_t index, int32_t numCodePoints) {
    if (numCodePoints >= 0) return forward_offset_by_code_points(s, index, numCodePoints);
    // -INT32_MIN does not exist; one step fewer than 2^31 changes nothing in practice.
    int32_t back = numCodePoints == INT32_MIN ? INT32_MAX : -numCodePoints;
    return backward_offset_by_code_points(s, index, back);
}

std::string substr(const std::string& s, int32_t pos, std::optional<int32_t> len) {
    int32_t length = get_length(s);
    int32_t count = len.value_or(length);
    if (count <= 0) return std::string();
    if (pos < 0) pos = std::max(0, length + pos);
    if (pos >= length) return std::string();
    // Comparing against length - pos avoids overflow in pos + count.
    int32_t end = count > length - pos ? length : pos + count;
    return s.substr(static_cast<size_t>(pos), static_cast<size_t>(end - pos));
}

void validate(const std::string& s) {
    int32_t length = get_length(s);
    // A stray continuation byte has width 1, so it is decoded and throws; an empty text passes.
    for (int32_t at = 0; at < length; at += codePointWidthAt(s, at)) codePointAt(s, at);
}

std::string toString(const std::string& s) {
    return s;
}

Bytes toBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string create(const std::string& s) {
    return s;
}

int32_t get_length(const std::string& s) {
    return static_cast<int32_t>(s.size());
}

int32_t forward_offset_by_code_points(const std::string& s, int32_t index, int32_t numCodePoints) {
    int32_t length = get_length(s);
    int32_t n = 0;
    // Before the text each step is one byte: taken in one go.
    if (index < 0 && numCodePoints > 0) {
        // Negated in 64 bits because INT32_MIN has no int32 negation.
        n = static_cast<int32_t>(std::min<int64_t>(numCodePoints, -int64_t{index}));
        index += n;
    }
    // Stops once index reaches the end: on "é", index -3 with 5 steps takes 3 bytes to reach 0,
    // then one code point to reach 2.
    for (; n < numCodePoints && index < length; ++n) index += codePointWidthAt(s, index);
    return index;
}

int32_t backward_offset_by_code_points(const std::string& s, int32_t index, int32_t numCodePoints) {
    int32_t length = get_length(s);
    int32_t n = 0;
    // Past the text each step is one byte: taken in one go.
    if (index > length && numCodePoints > 0) {
        n = std::min(numCodePoints, index - length);
        index -= n;
    }
    // For "aé", index 5 and 3 steps: two bytes reach 3, then one two-byte code point reaches 1.
    for (; n < numCodePoints && index > 0; ++n) index -= codePointWidthBefore(s, index);
    return index;
}

}  // namespace kiln::utils::unitext::Utf8
