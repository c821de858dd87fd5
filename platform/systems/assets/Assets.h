#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace loom {
class Loom;
}
namespace loom::api {
class Promise;
}
namespace loom::api::buffers {
class ArrayBufferView;
}
namespace loom::core::native::assets {
class Assets;
}

namespace loom::systems::assets {

class AssetImage;

// The platform's entry point for loading typed data by id: bytes, text, JSON,
// images and sounds. Each request makes a record of its own (nothing is kept
// or shared here) and answers with a promise of that record once it holds its
// data, or with the error of the step that failed. Made with std::make_shared.
class Assets : public std::enable_shared_from_this<Assets> {
public:
    using View = api::buffers::ArrayBufferView;
    using Id = std::optional<std::string>;

    // Creates the image module with the same core.
    explicit Assets(Loom* app);

    // Put in front of every id when a path is made.
    std::string root;
    // The image module, owned by the system.
    std::shared_ptr<core::native::assets::Assets> module;
    // The platform core; it outlives the system.
    Loom* app = nullptr;

    void shutdown();
    // `root` and the id joined and normalised; "" when both are empty.
    std::string path(const Id& id) const;

    std::shared_ptr<api::Promise> bytes(const Id& id);
    std::shared_ptr<api::Promise> text(const Id& id);
    std::shared_ptr<api::Promise> json(const Id& id);
    std::shared_ptr<api::Promise> image(const Id& id);
    std::shared_ptr<api::Promise> image_from_bytes(const Id& id,
                                                   const std::shared_ptr<View>& bytes);
    // Already loaded when it returns.
    std::shared_ptr<AssetImage> image_from_pixels(const Id& id, int32_t width, int32_t height,
                                                  const std::shared_ptr<View>& pixels);
    std::shared_ptr<api::Promise> audio(const Id& id, bool is_stream = false);
    std::shared_ptr<api::Promise> audio_from_bytes(const Id& id, const std::shared_ptr<View>& bytes,
                                                   types::AudioFormatType format);
};

}  // namespace loom::systems::assets
