#include "platform/core/native/assets/ImageChecks.h"

#include <algorithm>
#include <array>
#include <limits>

namespace loom::core::native::assets {

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Reads like the decoder's byte source: 0 past the end.
uint8_t byte_at(std::span<const uint8_t> bytes, size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

uint32_t be32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{byte_at(bytes, at)} << 24 | uint32_t{byte_at(bytes, at + 1)} << 16 |
           uint32_t{byte_at(bytes, at + 2)} << 8 | uint32_t{byte_at(bytes, at + 3)};
}

// A chunk type as text; bytes that are not letters are written as \xNN.
std::string chunk_name(std::span<const uint8_t> type) {
    static const char digits[] = "0123456789ABCDEF";
    std::string name;
    for (uint8_t c : type) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += static_cast<char>(c);
        } else {
            name += "\\x";
            name += digits[c >> 4];
            name += digits[c & 15];
        }
    }
    return name;
}

std::optional<std::string> png(std::span<const uint8_t> bytes) {
    if (!ImageChecks::is_png(bytes)) return {};
    bool seen_data = false;
    for (size_t at = 8; at < bytes.size();) {
        const size_t left = bytes.size() - at;
        uint32_t length = be32(bytes, at);
        // The type's bytes that are there: a chunk may be cut inside its header.
        const std::string name = chunk_name(bytes.subspan(
            std::min(at + 4, bytes.size()), std::min<size_t>(4, left > 4 ? left - 4 : 0)));
        // The decoder would reserve the length it reads before finding the data missing.
        if (left < 12 || length > left - 12)
            return "Corrupt PNG: chunk " + name + " runs past the end of the data";
        auto checked = bytes.subspan(at + 4, 4 + size_t{length});
        if (ImageChecks::crc32(checked) != be32(bytes, at + 8 + length))
            return "Corrupt PNG: CRC error in chunk " + name;
        bool is_data = name == "IDAT";
        // The decoder copies the first data chunk from a null buffer when it is empty.
        if (is_data && !seen_data && length == 0)
            return "Unsupported PNG: the first IDAT chunk is empty";
        seen_data = seen_data || is_data;
        if (name == "IEND") break;
        at += 12 + size_t{length};
    }
    return {};
}

// Past the start-of-image marker, which the decoder also finds behind fill bytes
// (FF FF D8); 0 when there is none.
size_t jpeg_start(std::span<const uint8_t> bytes) {
    size_t at = 0;
    if (bytes.empty() || bytes[0] != 0xFF) return 0;
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    return at < bytes.size() && bytes[at] == 0xD8 ? at + 1 : 0;
}

// Walks every marker the decoder could read, its resynchronising scan for the next 0xFF
// included, and reads each Huffman table's code counts as the decoder does.
std::optional<std::string> jpeg(std::span<const uint8_t> bytes) {
    size_t at = jpeg_start(bytes);
    if (at == 0) return {};
    for (;;) {
        while (at < bytes.size() && bytes[at] != 0xFF) ++at;
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;
        if (at >= bytes.size()) return {};
        uint8_t marker = bytes[at++];
        // Stuffed zero, restarts, TEM and SOI carry no length.
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9) return {};
        size_t length = size_t{byte_at(bytes, at)} << 8 | byte_at(bytes, at + 1);
        if (marker == 0xC4) {
            int64_t left = static_cast<int64_t>(length) - 2;
            size_t p = at + 2;
            while (left > 0) {
                uint8_t q = byte_at(bytes, p++);
                // The decoder refuses this table class or slot by itself.
                if ((q >> 4) > 1 || (q & 15) > 3) break;
                int64_t codes = 0;
                for (int i = 0; i < 16; ++i) codes += byte_at(bytes, p++);
                if (codes > 256)
                    return "Corrupt JPEG: a Huffman table declares " + std::to_string(codes) +
                           " codes, more than 256";
                p += static_cast<size_t>(codes);
                left -= 17 + codes;
            }
        }
        if (length < 2) continue;
        at += length;
    }
}

std::optional<std::string> pnm(std::span<const uint8_t> bytes) {
    if (!ImageChecks::is_pnm(bytes)) return {};
    // The decoder's header grammar: blanks and # comments, then width, height and
    // maximum value, digits read into an int while the input lasts.
    size_t at = 2;
    auto at_end = [&] { return at >= bytes.size(); };
    auto next = [&] { return at_end() ? '\0' : static_cast<char>(bytes[at++]); };
    auto is_blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    char c = next();
    int64_t numbers[3] = {};
    for (int64_t& value : numbers) {
        for (;;) {
            while (!at_end() && is_blank(c)) c = next();
            if (at_end() || c != '#') break;
            while (!at_end() && c != '\n' && c != '\r') c = next();
        }
        while (!at_end() && c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<int32_t>::max())
                return std::string("Corrupt PNM: a header number is too large");
            c = next();
        }
    }
    // The decoder reports no short read here and would hand out the rest of its buffer
    // as pixels.
    const auto [width, height, max_value] = numbers;
    uint64_t per_pixel = (bytes[1] == '6' ? 3 : 1) * (max_value > 255 ? 2 : 1);
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (max_value <= 65535 && pixels > (bytes.size() - at) / per_pixel)
        return std::string("Corrupt PNM: the pixel data is shorter than its header states");
    return {};
}

}  // namespace

bool ImageChecks::is_png(std::span<const uint8_t> bytes) {
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    return bytes.size() >= 8 && std::equal(signature, signature + 8, bytes.begin());
}

bool ImageChecks::is_jpeg(std::span<const uint8_t> bytes) {
    return jpeg_start(bytes) != 0;
}

bool ImageChecks::is_pnm(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6');
}

std::optional<std::string> ImageChecks::container(std::span<const uint8_t> bytes) {
    if (auto reason = png(bytes)) return reason;
    if (auto reason = jpeg(bytes)) return reason;
    return pnm(bytes);
}

std::optional<std::string> ImageChecks::size(int64_t width, int64_t height, size_t byte_count) {
    const std::string stated = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Some headers read as a size with no pixels at all; nothing can be made of that.
    if (width <= 0 || height <= 0) return "Image has no pixels: " + stated;
    if (width > MAX_SIDE || height > MAX_SIDE)
        return "Image too large: " + stated + ", more than " + std::to_string(MAX_SIDE) +
               " on a side";
    int64_t pixels = width * height;
    if (pixels > MAX_PIXELS)
        return "Image too large: " + stated + ", more than " + std::to_string(MAX_PIXELS) +
               " in all";
    // Past this the header claims more than the data can hold, and the decoder would
    // spend time and memory on pixels that are not there.
    if (pixels > MAX_PIXELS_PER_BYTE * static_cast<int64_t>(byte_count))
        return "Image too large for its data: " + stated + " from " + std::to_string(byte_count) +
               " bytes";
    return {};
}

uint32_t ImageChecks::crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    const auto& table = crc_table();
    crc = ~crc;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace loom::core::native::assets
