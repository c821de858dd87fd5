/*
 * Builds an image record from options, filling defaults into both the record and the caller's
 * options, and lets go of the pixel bytes on destroy.
 */
#include "platform/types/ImageData.h"

#include "platform/text/Record.h"

namespace loom::types {

ImageData::ImageData(Loom* app, ImageDataOptions& options) : app(app) {
    if (!options.id) options.id = "ImageData";
    id = options.id;
    // Missing sizes and byte counts become 0 in the record only; they are not written back into
    // `options`.
    width = options.width.value_or(0);
    height = options.height.value_or(0);
    width_actual = options.width_actual.value_or(0);
    height_actual = options.height_actual.value_or(0);
    bpp = options.bpp.value_or(0);
    bpp_source = options.bpp_source.value_or(0);
    // An absent option becomes an optional holding a null view, so `pixels` here is null while the
    // caller's options now report pixels as given.
    if (!options.pixels) options.pixels.emplace();
    pixels = *options.pixels;
}

void ImageData::destroy() {
    id.reset();
    // An image without pixels (or destroyed before) has no bytes to take.
    if (pixels) pixels->buffer.reset();
    // Drops only this record's reference; other holders keep the view object, now with its buffer
    // reset.
    pixels.reset();
}

std::string ImageData::to_string() const {
    return text::Record("ImageData")
        .raw("id", id.value_or("null"))
        .integer("width", width)
        .integer("height", height)
        .integer("width_actual", width_actual)
        .integer("height_actual", height_actual)
        .integer("bpp", bpp)
        .integer("bpp_source", bpp_source)
        .str();
}

}  // namespace loom::types
