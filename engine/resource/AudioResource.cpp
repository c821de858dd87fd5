/*
 * Builds audio resources on the shared asset base. `create` runs the common build and gives any
 * asset handed in its source at once. `load_asset` asks the asset system for the sound by id with
 * the stream flag, and `take_asset` and `release` make and destroy the source.
 */
#include "engine/resource/AudioResource.h"

#include "platform/systems/assets/Assets.h"

namespace kiln::resource {

std::shared_ptr<AudioResource> AudioResource::create(ResourceOptions& options) {
    auto made = build(options, ResourceType::audio);
    // The default goes back into the caller's record, so the record says afterwards how the
    // resource was made.
    if (!options.is_stream) options.is_stream = false;
    made->is_stream = *options.is_stream;
    // `build` takes the asset but makes no source for it; otherwise only a finished `reload` calls
    // `take_asset`.
    if (made->asset) made->take_asset();
    return made;
}

std::shared_ptr<loom::api::Promise> AudioResource::load_asset() const {
    return loom::systems::assets::AssetAudio::load(Kiln::assets, id, is_stream);
}

void AudioResource::take_asset() {
    source = std::make_shared<loom::systems::audio::AudioSource>(
        Kiln::assets ? Kiln::assets->app : nullptr, asset->audio);
}

void AudioResource::release() {
    if (source) source->destroy();
    source = nullptr;
}

}  // namespace kiln::resource
