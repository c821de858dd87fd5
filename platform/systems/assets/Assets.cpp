/*
 * Acts as a set of thin loaders. Each one forwards to the record type's static `load` and passes
 * `shared_from_this()`, so every record holds the system. Because of that, the system must already
 * be owned by a std::shared_ptr, otherwise the call throws std::bad_weak_ptr. `path` joins `root`
 * with an id, and `shutdown` only forwards to the image module.
 */
#include "platform/systems/assets/Assets.h"

#include "platform/core/native/assets/Assets.h"
#include "platform/systems/assets/AssetAudio.h"
#include "platform/systems/assets/AssetBytes.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/text/Path.h"

namespace loom::systems::assets {

// The module receives the constructor's argument rather than the member, so the order of `module`
// and `app` in this list does not matter.
Assets::Assets(Loom* app) : module(std::make_shared<core::native::assets::Assets>(app)), app(app) {}

void Assets::shutdown() {
    // Only the image module has anything to shut down, since no records are kept here.
    module->shutdown();
}

std::string Assets::path(const Id& id) const {
    return text::join_paths({root, id});
}

std::shared_ptr<api::Promise> Assets::bytes(const Id& id) {
    return AssetBytes::load(shared_from_this(), id);
}

std::shared_ptr<api::Promise> Assets::text(const Id& id) {
    return AssetText::load(shared_from_this(), id);
}

std::shared_ptr<api::Promise> Assets::json(const Id& id) {
    return AssetJSON::load(shared_from_this(), id);
}

std::shared_ptr<api::Promise> Assets::image(const Id& id) {
    return AssetImage::load(shared_from_this(), id);
}

std::shared_ptr<api::Promise> Assets::image_from_bytes(const Id& id,
                                                       const std::shared_ptr<View>& bytes) {
    return AssetImage::load_from_bytes(shared_from_this(), id, bytes);
}

// This is the one loader that returns the record itself instead of a promise.
std::shared_ptr<AssetImage> Assets::image_from_pixels(const Id& id, int32_t width, int32_t height,
                                                      const std::shared_ptr<View>& pixels) {
    return AssetImage::load_from_pixels(shared_from_this(), id, width, height, pixels);
}

std::shared_ptr<api::Promise> Assets::audio(const Id& id, bool is_stream) {
    // `is_stream` is passed through unchanged; the header defaults it to false.
    return AssetAudio::load(shared_from_this(), id, is_stream);
}

std::shared_ptr<api::Promise> Assets::audio_from_bytes(const Id& id,
                                                       const std::shared_ptr<View>& bytes,
                                                       types::AudioFormatType format) {
    // The format comes from the caller and is not inferred from the bytes here.
    return AssetAudio::load_from_bytes(shared_from_this(), id, bytes, format);
}

}  // namespace loom::systems::assets
