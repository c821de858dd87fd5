/*
 * Encodes bytes as standard Base64 with "=" padding and decodes it back, using a 256-entry reverse
 * table built at compile time from the alphabet. Decoding throws TextError for a byte outside the
 * alphabet, showing the byte safely along with its position.
 */
#include "platform/text/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/TextError.h"

namespace loom::text {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decoding_table() {
    std::array<int8_t, 256> table{};
    // Every byte starts as -1, so anything outside the 64 characters reads as invalid.
    table.fill(-1);
    for (size_t k = 0; k < kAlphabet.size(); ++k) {
        table[static_cast<unsigned char>(kAlphabet[k])] = static_cast<int8_t>(k);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDecoding = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Each started group of three bytes yields four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        size_t group = std::min<size_t>(3, bytes.size() - k);
        // The group is packed into 24 bits with missing bytes as zeros; one byte 0x4D gives
        // 0x4D0000.
        uint32_t bits = 0;
        for (size_t j = 0; j < 3; ++j) {
            uint32_t byte = j < group ? static_cast<unsigned char>(bytes[k + j]) : 0;
            bits = bits << 8 | byte;
        }
        // n bytes fill n + 1 characters; "=" pads the group to four.
        for (size_t j = 0; j < 4; ++j) {
            // For that group (group = 1), j = 0 and 1 take the six-bit slices at shifts 18 and 12,
            // and j = 2 and 3 become "=", so "M" encodes to "TQ==".
            out += j <= group ? kAlphabet[(bits >> (18 - 6 * j)) & 63] : '=';
        }
    }
    return out;
}

namespace {

// A visible character as it is, any other byte as \xNN, so a message never
// carries a control or a broken character.
std::string shown_char(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) return std::string(1, c);
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

}  // namespace

std::string base64_decode(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=') --end;
    std::string out;
    out.reserve(end * 6 / 8);
    uint32_t bits = 0;
    int held = 0;
    for (size_t k = 0; k < end; ++k) {
        int8_t value = kDecoding[static_cast<unsigned char>(text[k])];
        if (value < 0) {
            throw TextError("Invalid Base64 char " + shown_char(text[k]) + " at position " +
                            std::to_string(k));
        }
        // Only the last 24 bits are kept. A byte is emitted whenever 8 or more bits are held, so
        // any fewer than 8 bits left at the end are discarded unchecked.
        bits = (bits << 6 | static_cast<uint32_t>(value)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return out;
}

}  // namespace loom::text
