#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/buffers/ArrayBuffer.h"

namespace loom::core::native::assets {

// The binding to the image decoder: encoded bytes in, 8-bit pixels out.
class ImageDecoder {
public:
    struct Result {
        int32_t w = 0;
        int32_t h = 0;
        int32_t comp = 0;      // components per pixel in the file
        int32_t req_comp = 0;  // components per pixel in `bytes`
        // w x h x req_comp bytes, rows top to bottom; owned by the system.
        std::shared_ptr<api::buffers::ArrayBuffer> bytes;
    };

    // Decodes by content (PNG, JPEG, BMP, GIF, PSD, TGA, HDR, PIC, PNM) into
    // `req_comp` components, or the file's own count when it is 0. None when
    // the bytes do not decode; `failure_reason` then tells why.
    static std::optional<Result> decode(std::span<const uint8_t> bytes, int32_t req_comp);

    // The reason of the latest failed decode of any caller; none before the first.
    static std::optional<std::string> failure_reason();
};

}  // namespace loom::core::native::assets
