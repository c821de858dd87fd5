/*
 * Maps code-point indices to byte offsets with Utf8 navigation, works on the bytes with
 * std::string find, rfind and substr, and turns found offsets back into indices with
 * codePointCount. Navigation steps by lead-byte widths and never throws, but uCodePointAt decodes
 * with replacement and uCompare decodes strictly, so on ill-formed text their counts can differ.
 */
#include "utilities/unitext/Unitext.h"

#include <algorithm>

#include "utilities/unitext/InternalEncodingIter.h"
#include "utilities/unitext/Utf8Impl.h"

namespace kiln::utils::unitext {

namespace {

// The bytes between two offsets, each clamped to the text, in either order.
std::string byte_range(const std::string& s, int32_t from, int32_t to) {
    // Clamping covers offsets past the end, which navigation returns after a truncated last
    // sequence.
    int32_t length = Utf8::get_length(s);
    from = std::clamp(from, 0, length);
    to = std::clamp(to, 0, length);
    if (from > to) std::swap(from, to);
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

int32_t code_point_index(const std::string& s, size_t found) {
    if (found == std::string::npos) return -1;
    return Utf8::codePointCount(s, 0, static_cast<int32_t>(found));
}

}  // namespace

int32_t Unitext::uLength(const std::string& s) {
    return Utf8::codePointCount(s, 0, Utf8::get_length(s));
}

std::string Unitext::uCharAt(const std::string& s, int32_t index) {
    return Utf8::fromCodePoint(uCodePointAt(s, index));
}

int32_t Unitext::uCharCodeAt(const std::string& s, int32_t index) {
    return uCodePointAt(s, index);
}

int32_t Unitext::uCodePointAt(const std::string& s, int32_t index) {
    std::vector<int32_t> code_points = Utf8Impl::decode_replacing(s);
    if (index < 0 || static_cast<size_t>(index) >= code_points.size()) return 0;
    return code_points[static_cast<size_t>(index)];
}

int32_t Unitext::uIndexOf(const std::string& s, const std::string& value,
                          std::optional<int32_t> startIndex) {
    int32_t start = 0;
    // A missing or non-positive startIndex searches from byte 0.
    if (startIndex && *startIndex > 0)
        start = Utf8::forward_offset_by_code_points(s, 0, *startIndex);
    return code_point_index(s, s.find(value, static_cast<size_t>(start)));
}

int32_t Unitext::uLastIndexOf(const std::string& s, const std::string& value,
                              std::optional<int32_t> startIndex) {
    int32_t index = startIndex.value_or(Utf8::get_length(s) - 1);
    int32_t start = index < 0 ? 0 : Utf8::forward_offset_by_code_points(s, 0, index);
    // Also keeps the size difference below from wrapping.
    if (value.size() > s.size()) return -1;
    // Caps the start where value still fits: for "abcabc", "bc" and startIndex 10, start 6 drops
    // to 4, and the match there is found.
    start = std::min(start, static_cast<int32_t>(s.size() - value.size()));
    return code_point_index(s, s.rfind(value, static_cast<size_t>(start)));
}

std::vector<std::string> Unitext::uSplit(const std::string& s, const std::string& delimiter) {
    std::vector<std::string> pieces;
    // Steps by lead-byte widths without decoding, so a piece can hold an ill-formed sequence; an
    // empty text gives no pieces, unlike the delimiter path.
    if (delimiter.empty()) {
        int32_t length = Utf8::get_length(s);
        for (int32_t at = 0; at < length; at += Utf8::codePointWidthAt(s, at))
            pieces.push_back(Utf8::charAt(s, at));
        return pieces;
    }
    size_t from = 0;
    for (size_t cut = s.find(delimiter); cut != std::string::npos; cut = s.find(delimiter, from)) {
        pieces.push_back(s.substr(from, cut - from));
        from = cut + delimiter.size();
    }
    // The tail is always kept, so "a,b," gives "a", "b" and "".
    pieces.push_back(s.substr(from));
    return pieces;
}

std::string Unitext::uSubstr(const std::string& s, int32_t startIndex,
                             std::optional<int32_t> length) {
    // A negative startIndex counts code points back from the end: in "héllo", -2 steps from byte 6
    // to byte 4, giving "lo".
    int32_t start = startIndex >= 0 ? Utf8::forward_offset_by_code_points(s, 0, startIndex)
                                    : Utf8::offsetByCodePoints(s, Utf8::get_length(s), startIndex);
    int32_t end = Utf8::get_length(s);
    // A negative length gives an empty result.
    if (length) end = *length < 0 ? start : Utf8::forward_offset_by_code_points(s, start, *length);
    return byte_range(s, start, end);
}

std::string Unitext::uSubstring(const std::string& s, int32_t startIndex,
                                std::optional<int32_t> endIndex) {
    int32_t start = startIndex < 0 ? 0 : Utf8::forward_offset_by_code_points(s, 0, startIndex);
    int32_t end = Utf8::get_length(s);
    if (endIndex) end = *endIndex < 0 ? 0 : Utf8::forward_offset_by_code_points(s, 0, *endIndex);
    // byte_range swaps reversed bounds, so indices 3 and 1 give the same text as 1 and 3.
    return byte_range(s, start, end);
}

CodePointIter Unitext::uIterator(const std::string& s) {
    return CodePointIter(s);
}

int32_t Unitext::uCompare(const std::string& a, const std::string& b) {
    InternalEncodingIter ia(a, 0, Utf8::get_length(a));
    InternalEncodingIter ib(b, 0, Utf8::get_length(b));
    // Each text is walked by lead offsets and decoded strictly, so an ill-formed sequence throws.
    while (ia.hasNext() && ib.hasNext()) {
        int32_t ca = Utf8::codePointAt(a, ia.next());
        int32_t cb = Utf8::codePointAt(b, ib.next());
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
    // A text that is a prefix of the other sorts first.
    if (ib.hasNext()) return -1;
    if (ia.hasNext()) return 1;
    return 0;
}

}  // namespace kiln::utils::unitext
