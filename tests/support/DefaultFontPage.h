/*
 * Rebuilds the default font's page, ready for the renderer, from the embedded PNG: the image is
 * decoded to four bytes per pixel, viewed as one byte array and wrapped as image data inside an
 * asset image. A missing embedded file or a failed decode yields null rather than throwing.
 */
#pragma once

#include <memory>

#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Element.h"
#include "platform/core/native/assets/ImageDecoder.h"
#include "platform/embedded/Embedded.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/Assets.h"
#include "platform/types/ImageData.h"

namespace cellarnix::test {

// The default font's page as the engine hands it to the renderer: the embedded image decoded
// to 8-bit RGBA. Null when it cannot be had.
inline std::shared_ptr<loom::systems::assets::AssetImage> default_font_page() {
    auto png = loom::embedded::get("default.png");
    if (!png) return nullptr;
    // The 4 asks the decoder for four components per pixel whatever the file holds, so the view
    // below spans exactly w*h*4 bytes; comp keeps the source's own count as bpp_source.
    auto decoded = loom::core::native::assets::ImageDecoder::decode(*png, 4);
    if (!decoded) return nullptr;
    auto pixels = loom::api::buffers::ArrayBufferView::fromBuffer(
        loom::api::buffers::type_uint8, decoded->bytes, 0, decoded->w * decoded->h * 4);
    // Actual and nominal sizes are equal, so the page is described without padding; for a 128x64
    // page the view is 32768 bytes.
    loom::types::ImageDataOptions options{.id = "default.png",
                                          .width = decoded->w,
                                          .height = decoded->h,
                                          .width_actual = decoded->w,
                                          .height_actual = decoded->h,
                                          .bpp = 4,
                                          .bpp_source = decoded->comp,
                                          .pixels = pixels};
    auto image = std::make_shared<loom::types::ImageData>(nullptr, options);
    auto assets = std::make_shared<loom::systems::assets::Assets>(nullptr);
    return std::make_shared<loom::systems::assets::AssetImage>(assets, "default.png", image);
}

}  // namespace cellarnix::test
