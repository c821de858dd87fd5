#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A UTF-8 text value. Offsets are byte offsets (the index of a code point's
// lead byte); counting and navigation step by the lead byte's width and never
// throw, only the decoding operations check the bytes.
namespace kiln::utils::unitext::Utf8 {

using Bytes = std::vector<uint8_t>;

// Appends the bytes of one code point; throws InvalidCodePoint above 0x10FFFF.
void encode_into(std::string& out, int32_t code_point);

std::string fromCodePoint(int32_t code_point);

// Any iterable of code points; nothing is returned when one of them is invalid.
template <class Iterable>
std::string fromCodePoints(const Iterable& code_points) {
    std::string out;
    for (auto code_point : code_points) encode_into(out, static_cast<int32_t>(code_point));
    return out;
}

std::string fromString(const std::string& s);
std::string fromBytes(const Bytes& bytes);

// The byte at `index`, 0 outside the text.
int32_t codeUnitAt(const std::string& s, int32_t index);
int32_t codePointAt(const std::string& s, int32_t index);
std::string charAt(const std::string& s, int32_t index);
int32_t codePointCount(const std::string& s, int32_t beginIndex, int32_t endIndex);
int32_t codePointWidthAt(const std::string& s, int32_t index);
int32_t codePointWidthBefore(const std::string& s, int32_t index);
int32_t offsetByCodePoints(const std::string& s, int32_t index, int32_t numCodePoints);

// The bytes from `pos` (negative counts back from the end) for `len` bytes
// (to the end when missing, none when negative), clamped to the text.
std::string substr(const std::string& s, int32_t pos, std::optional<int32_t> len = std::nullopt);

void validate(const std::string& s);
std::string toString(const std::string& s);
Bytes toBytes(const std::string& s);
std::string create(const std::string& s);
int32_t get_length(const std::string& s);

// An offset past a truncated last sequence can lie beyond the text's length.
int32_t forward_offset_by_code_points(const std::string& s, int32_t index, int32_t numCodePoints);
int32_t backward_offset_by_code_points(const std::string& s, int32_t index, int32_t numCodePoints);

}  // namespace kiln::utils::unitext::Utf8
