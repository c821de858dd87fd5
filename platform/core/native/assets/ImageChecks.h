#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace loom::core::native::assets {

// What the image decoder is not handed: bytes whose container is damaged in a way it
// would not notice or could not survive, and images too large to decode safely. Each
// check gives the reason for refusing, or none.
class ImageChecks {
public:
    // No texture can be larger on a side.
    static constexpr int64_t MAX_SIDE = 16384;
    // 256 MiB of 8-bit RGBA.
    static constexpr int64_t MAX_PIXELS = int64_t{1} << 26;
    // No format read here packs more pixels into one byte of a real file; deflate's
    // best ratio (1032:1) over 1-bit PNG pixels gives 8256.
    static constexpr int64_t MAX_PIXELS_PER_BYTE = 16384;

    // PNG: every chunk up to IEND lies whole within the bytes with its CRC-32 right, and
    // the first IDAT is not empty.
    // JPEG: no Huffman table declares more than 256 codes. PNM: no header number
    // beyond the int range. Other bytes pass.
    static std::optional<std::string> container(std::span<const uint8_t> bytes);

    // The size that a header states, against the caps above and the input's length.
    static std::optional<std::string> size(int64_t width, int64_t height, size_t byte_count);

    // By the signature: the PNG one, the JPEG start-of-image marker, a binary PNM's magic.
    static bool is_png(std::span<const uint8_t> bytes);
    static bool is_jpeg(std::span<const uint8_t> bytes);
    static bool is_pnm(std::span<const uint8_t> bytes);

    // The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), continuing from `crc`.
    static uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
};

}  // namespace loom::core::native::assets
