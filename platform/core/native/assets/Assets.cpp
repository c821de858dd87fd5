/*
 * Turns image files, encoded bytes or raw pixels into ImageData. The promise methods run the
 * direct ones inside Promise::create and turn a null result into a rejection. The rejection's
 * reason comes from the fields the direct load set or from the decoder's latest failure. The
 * direct load reads through the IO module's file loader, records why a read failed, then hands the
 * bytes to the direct byte decode, which builds ImageData from ImageDecoder's result.
 */
#include "platform/core/native/assets/Assets.h"

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/core/native/assets/ImageDecoder.h"
#include "platform/core/native/io/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"
#include "platform/types/ImageData.h"

namespace loom::core::native::assets {

namespace {

using api::Promise;
using types::ImageData;

types::Error failure(const std::string& id, const std::string& how, const std::string& reason) {
    return types::Error::error("failed to load `" + id + "` " + how + ". reason: `" + reason + "`");
}

std::string decoder_reason() {
    // The decoder keeps one latest reason across calls; "null" stands in when none was recorded.
    return ImageDecoder::failure_reason().value_or("null");
}

}  // namespace

Assets::Assets(Loom* app) {
    this->app = app;
}

std::shared_ptr<Promise> Assets::image_info_from_load(const std::optional<std::string>& path,
                                                      int32_t req_comp) {
    api::Debug::assert_not_null(path, "_path");
    // The closure holds a shared pointer so the module lives as long as the closure; this requires
    // that the module is owned by a shared_ptr.
    auto self = shared_from_this();
    // Copying the path into the closure keeps it valid after the caller's optional is gone.
    return Promise::create([self, path = *path, req_comp](const Promise::Settle& resolve,
                                                          const Promise::Settle& reject) {
        if (auto image = self->image_info_from_load_direct(path, req_comp)) {
            resolve(image);
            return;
        }
        // Checked in order: an unopened file, then the IO module's read reason, and only when both
        // are clear, the decoder's reason.
        std::string reason = self->load_direct_err == 1 ? "invalid file handle, file not found?"
                             : !self->load_direct_failure.empty() ? self->load_direct_failure
                                                                  : decoder_reason();
        reject(failure(path, "as image", reason));
    });
}

std::shared_ptr<ImageData> Assets::image_info_from_load_direct(
    const std::optional<std::string>& path, int32_t req_comp) {
    api::Debug::assert_not_null(path, "_path");
    // Clearing both fields first keeps an earlier load's outcome out of this one's rejection.
    load_direct_err = 0;
    load_direct_failure.clear();
    api::Debug::assert_not_null(app, "app");
    api::Debug::assert_not_null(app->io, "app.io");
    // The file module's whole-file read, which also fails on a file it cannot
    // size or read whole rather than passing on zeros for the missing bytes.
    io::IO::LoadFailure read;
    auto bytes =
        app->io->module->_data_load(*path, modules::interfaces::DataOptions{.binary = 1}, &read);
    if (!bytes) {
        if (read.open_failed) {
            // A failed open leaves the failure text empty, so the rejection reads "invalid file
            // handle, file not found?".
            load_direct_err = 1;
        } else {
            load_direct_failure = read.reason;
        }
        return nullptr;
    }
    return image_info_from_bytes_direct(path, bytes, req_comp);
}

std::shared_ptr<Promise> Assets::image_info_from_bytes(const std::optional<std::string>& id,
                                                       const std::shared_ptr<View>& bytes,
                                                       int32_t req_comp) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    auto self = shared_from_this();
    return Promise::create([self, id = *id, bytes, req_comp](const Promise::Settle& resolve,
                                                             const Promise::Settle& reject) {
        if (auto image = self->image_info_from_bytes_direct(id, bytes, req_comp)) {
            resolve(image);
            return;
        }
        reject(failure(id, "from bytes", decoder_reason()));
    });
}

std::shared_ptr<ImageData> Assets::image_info_from_bytes_direct(
    const std::optional<std::string>& id, const std::shared_ptr<View>& bytes, int32_t req_comp) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    // Only the view's window is decoded, not its whole buffer.
    auto decoded = ImageDecoder::decode(bytes->window(), req_comp);
    if (!decoded) return nullptr;
    // Decoded images have no padding, so the actual size equals the size. bpp is the channel count
    // delivered and bpp_source the file's: with req_comp 4, an RGB PNG gives 4 and 3.
    types::ImageDataOptions options{
        .id = *id,
        .width = decoded->w,
        .height = decoded->h,
        .width_actual = decoded->w,
        .height_actual = decoded->h,
        .bpp = decoded->req_comp,
        .bpp_source = decoded->comp,
        .pixels =
            api::buffers::Uint8Array::fromBuffer(decoded->bytes, 0, decoded->bytes->byteLength()),
    };
    return std::make_shared<ImageData>(app, options);
}

std::shared_ptr<ImageData> Assets::image_info_from_pixels(const std::optional<std::string>& id,
                                                          int32_t width, int32_t height,
                                                          const std::shared_ptr<View>& pixels,
                                                          int32_t bpp) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(pixels, "_pixels");
    types::ImageDataOptions options{
        .id = *id,
        .width = width,
        .height = height,
        .width_actual = width,
        .height_actual = height,
        .bpp = bpp,
        .bpp_source = bpp,
        .pixels = pixels,
    };
    return std::make_shared<ImageData>(app, options);
}

}  // namespace loom::core::native::assets
