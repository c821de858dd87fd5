/*
 * Loads images into image records from a path, from encoded bytes, or at once from raw pixels,
 * each through the platform's native assets module. Path loads go through the IO data flow with
 * `provider` as its provider; byte loads ask the module directly; both are promises stored through
 * `set_image`. Pixel loads skip promises and set the image straight away. `set_image` keeps
 * `loaded` equal to whether an image is held.
 */
#include "platform/systems/assets/AssetImage.h"

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/core/native/assets/Assets.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"
#include "platform/types/ImageData.h"

namespace loom::systems::assets {

namespace {

std::shared_ptr<core::native::assets::Assets> image_module(Loom* app) {
    // Checked in order, so a missing app is reported before a missing assets system.
    api::Debug::assert_not_null(app, "app");
    api::Debug::assert_not_null(app->assets, "app.assets");
    return app->assets->module;
}

using Image = std::shared_ptr<types::ImageData>;

}  // namespace

AssetImage::AssetImage(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                       std::shared_ptr<types::ImageData> image)
    : Asset(std::move(system), id, types::AssetType::at_image) {
    set_image(std::move(image));
}

std::shared_ptr<api::Promise> AssetImage::load(std::shared_ptr<Assets> system,
                                               const std::optional<std::string>& id) {
    return std::make_shared<AssetImage>(std::move(system), id)->reload();
}

std::shared_ptr<api::Promise> AssetImage::load_from_bytes(std::shared_ptr<Assets> system,
                                                          const std::optional<std::string>& id,
                                                          const std::shared_ptr<View>& bytes) {
    // Checked before the record is made, so bad input fails before any constructor check.
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    return std::make_shared<AssetImage>(std::move(system), id)->reload_from_bytes(bytes);
}

std::shared_ptr<AssetImage> AssetImage::load_from_pixels(std::shared_ptr<Assets> system,
                                                         const std::optional<std::string>& id,
                                                         int32_t width, int32_t height,
                                                         const std::shared_ptr<View>& pixels) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(pixels, "_pixels");
    // Checked here because `system` is used below before the constructor would check it.
    api::Debug::assert_not_null(system, "_system");
    // Decoded synchronously; the same 4 is passed to every image call in this file.
    auto image = system->module->image_info_from_pixels(id, width, height, pixels, 4);
    return std::make_shared<AssetImage>(std::move(system), id, std::move(image));
}

std::shared_ptr<api::Promise> AssetImage::provider(Loom* app, const std::string& id) {
    // Called by the IO data flow with whatever id it hands over, reading the module through the
    // app.
    return image_module(app)->image_info_from_load(id, 4);
}

std::shared_ptr<api::Promise> AssetImage::processor(Loom* app, const std::string& id,
                                                    const std::any& data) {
    // The pointer form of any_cast returns null instead of throwing, so data of another type and
    // an empty view both reject with the same error.
    const auto* view = std::any_cast<std::shared_ptr<View>>(&data);
    if (view == nullptr || !*view) {
        return api::Promise::reject(types::Error::error("AssetImage processor: data was null"));
    }
    return image_module(app)->image_info_from_bytes(id, *view, 4);
}

std::shared_ptr<api::Promise> AssetImage::reload() {
    loaded = false;
    // Clears `loaded` first, so it stays false if the load rejects.
    return reload_into<Image>(from_file(nullptr, &AssetImage::provider), &AssetImage::set_image);
}

std::shared_ptr<api::Promise> AssetImage::reload_from_bytes(const std::shared_ptr<View>& bytes) {
    // Checked here, where the caller can see it, not later inside a promise step.
    api::Debug::assert_not_null(bytes, "_bytes");
    loaded = false;
    auto record = self<AssetImage>();
    return reload_into<Image>(
        [record, bytes] {
            // Reads the module from the record's system rather than through the app as `provider`
            // and `processor` do.
            return record->system->module->image_info_from_bytes(record->id, bytes, 4);
        },
        &AssetImage::set_image);
}

void AssetImage::reload_from_pixels(int32_t width, int32_t height,
                                    const std::shared_ptr<View>& pixels) {
    // The image is set within this call, so `loaded` is false only if the module returns no image.
    loaded = false;
    set_image(system->module->image_info_from_pixels(id, width, height, pixels, 4));
}

void AssetImage::destroy() {
    // The image releases its own data before the record drops it; `set_image(nullptr)` then clears
    // `loaded`.
    if (image) image->destroy();
    set_image(nullptr);
}

std::shared_ptr<types::ImageData> AssetImage::set_image(std::shared_ptr<types::ImageData> value) {
    // `loaded` is derived from the value alone, so every write through here keeps the two in step.
    loaded = value != nullptr;
    image = std::move(value);
    return image;
}

}  // namespace loom::systems::assets
