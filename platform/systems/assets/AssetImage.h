#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/systems/assets/Asset.h"

namespace loom {
class Loom;
}
namespace loom::api::buffers {
class ArrayBufferView;
}
namespace loom::types {
class ImageData;
}

namespace loom::systems::assets {

// A decoded image with 4 bytes per pixel.
class AssetImage : public Asset {
public:
    using View = api::buffers::ArrayBufferView;

    AssetImage(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
               std::shared_ptr<types::ImageData> image = nullptr);

    // Written only through `set_image`.
    std::shared_ptr<types::ImageData> image;

    static std::shared_ptr<api::Promise> load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id);
    // Throws "_id was null", "_bytes was null", then "_system was null".
    static std::shared_ptr<api::Promise> load_from_bytes(std::shared_ptr<Assets> system,
                                                         const std::optional<std::string>& id,
                                                         const std::shared_ptr<View>& bytes);
    // Loaded when it returns; the image shares the pixel view. Throws
    // "_id was null", "_pixels was null", then "_system was null".
    static std::shared_ptr<AssetImage> load_from_pixels(std::shared_ptr<Assets> system,
                                                        const std::optional<std::string>& id,
                                                        int32_t width, int32_t height,
                                                        const std::shared_ptr<View>& pixels);
    // For the IO system's data flow: the image module reads and decodes the
    // file `id` itself.
    static std::shared_ptr<api::Promise> provider(Loom* app, const std::string& id);
    // For the data flow: decodes the data (a Uint8Array). Null data rejects
    // with "AssetImage processor: data was null".
    static std::shared_ptr<api::Promise> processor(Loom* app, const std::string& id,
                                                   const std::any& data);

    // Each reload leaves the record unloaded at once, with the old image still
    // in place, until the new image arrives.
    std::shared_ptr<api::Promise> reload();
    // Reports the id, not a path, when the bytes do not decode.
    std::shared_ptr<api::Promise> reload_from_bytes(const std::shared_ptr<View>& bytes);
    // Done when it returns.
    void reload_from_pixels(int32_t width, int32_t height, const std::shared_ptr<View>& pixels);
    // Destroys the image itself, which takes its pixels from every holder.
    void destroy() override;
    std::shared_ptr<types::ImageData> set_image(std::shared_ptr<types::ImageData> value);
};

}  // namespace loom::systems::assets
