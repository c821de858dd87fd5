#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace loom {
class Loom;
}
namespace loom::types {
struct SystemEvent;
class ImageData;
}  // namespace loom::types
namespace loom::api {
class Promise;
}
namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::modules::interfaces {

// What the asset system needs of its image module. Images come out with
// `req_comp` (or `bpp`) bytes per pixel; the system always asks for 4.
class Assets {
public:
    using View = api::buffers::ArrayBufferView;

    virtual ~Assets() = default;

    // The platform core; it outlives its modules.
    Loom* app = nullptr;

    virtual void onevent(const types::SystemEvent& event) = 0;
    virtual void shutdown() = 0;
    // A promise of the image decoded from the file at `path`.
    virtual std::shared_ptr<api::Promise> image_info_from_load(
        const std::optional<std::string>& path, int32_t req_comp = 4) = 0;
    // A promise of the image decoded from the encoded bytes of a view.
    virtual std::shared_ptr<api::Promise> image_info_from_bytes(
        const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
        int32_t req_comp = 4) = 0;
    // An image over raw pixels that the caller already has, sharing the view.
    virtual std::shared_ptr<types::ImageData> image_info_from_pixels(
        const std::optional<std::string>& id, int32_t width, int32_t height,
        const std::shared_ptr<View>& pixels, int32_t bpp = 4) = 0;
};

}  // namespace loom::modules::interfaces
