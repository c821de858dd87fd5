#pragma once

#include <memory>

#include "engine/resource/AssetResource.h"
#include "platform/systems/assets/AssetAudio.h"
#include "platform/systems/audio/AudioSource.h"

namespace kiln::resource {

// A sound and the source that plays it. The asset and the source share one sound record;
// `clear` destroys the asset first and the source second, and the record is released once.
class AudioResource : public AssetResource<AudioResource, loom::systems::assets::AssetAudio> {
public:
    // False is written into the record when it has no `is_stream`. An asset in the record gets
    // its source at once.
    static std::shared_ptr<AudioResource> create(ResourceOptions& options);
    static std::shared_ptr<AudioResource> create(ResourceOptions&& options) {
        return create(options);
    }

    std::shared_ptr<loom::systems::audio::AudioSource> source;
    bool is_stream = false;

private:
    friend class AssetResource<AudioResource, loom::systems::assets::AssetAudio>;
    AudioResource() = default;
    std::shared_ptr<loom::api::Promise> load_asset() const;
    // A source over the asset's sound.
    void take_asset();
    // Destroys the source and drops it.
    void release();
};

}  // namespace kiln::resource
