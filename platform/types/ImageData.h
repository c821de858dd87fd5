#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/buffers/ArrayBufferView.h"

namespace loom {
class Loom;
}

namespace loom::types {

struct ImageDataOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<int32_t> width = std::nullopt;
    std::optional<int32_t> height = std::nullopt;
    std::optional<int32_t> width_actual = std::nullopt;
    std::optional<int32_t> height_actual = std::nullopt;
    std::optional<int32_t> bpp = std::nullopt;
    std::optional<int32_t> bpp_source = std::nullopt;
    // A Uint8Array view. Holding a null view means "given, without a value".
    std::optional<std::shared_ptr<api::buffers::ArrayBufferView>> pixels = std::nullopt;
};

// A decoded image: its size, the bytes per pixel and the pixel bytes. It only
// stores, prints and releases; decoding belongs to the asset system.
class ImageData {
public:
    // Writes the default id "ImageData", and `pixels` without a value, back into
    // `options` where they are missing.
    ImageData(Loom* app, ImageDataOptions& options);

    // Drops the id and the pixels, and takes the bytes from every holder of the
    // same pixel view.
    void destroy();

    // The id stands without quotes; neither `app` nor `pixels` is printed.
    std::string to_string() const;

    Loom* app = nullptr;  // the platform core that made the image
    std::optional<std::string> id = std::nullopt;
    int32_t width = 0;
    int32_t height = 0;
    int32_t width_actual = 0;  // what the pixel buffer holds
    int32_t height_actual = 0;
    int32_t bpp = 0;  // bytes per pixel in `pixels`
    int32_t bpp_source = 0;
    std::shared_ptr<api::buffers::ArrayBufferView> pixels;
};

}  // namespace loom::types
