#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/systems/assets/Asset.h"
#include "platform/types/Enums.h"

namespace loom::api::buffers {
class ArrayBufferView;
}
namespace loom::types {
class AudioData;
}

namespace loom::systems::assets {

// A decoded or streamed sound, read by the audio system's module: a load
// through its `data_from_load` of the id's path, a load from bytes through its
// `data_from_bytes`; their rejections pass on unchanged. A module that decodes
// nothing rejects with "failed to load `<id>` as audio. reason: `no audio
// module`" (or "from bytes").
class AssetAudio : public Asset {
public:
    using View = api::buffers::ArrayBufferView;

    AssetAudio(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
               std::shared_ptr<types::AudioData> audio = nullptr);

    // Written only through `set_audio`.
    std::shared_ptr<types::AudioData> audio;

    static std::shared_ptr<api::Promise> load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id,
                                              bool is_stream = false);
    // Throws "_id was null", "_bytes was null", then "_system was null".
    static std::shared_ptr<api::Promise> load_from_bytes(std::shared_ptr<Assets> system,
                                                         const std::optional<std::string>& id,
                                                         const std::shared_ptr<View>& bytes,
                                                         types::AudioFormatType format);

    // Each reload leaves the record unloaded at once until the new sound arrives.
    std::shared_ptr<api::Promise> reload(bool is_stream = false);
    std::shared_ptr<api::Promise> reload_from_bytes(const std::shared_ptr<View>& bytes,
                                                    types::AudioFormatType format);
    void destroy() override;
    std::shared_ptr<types::AudioData> set_audio(std::shared_ptr<types::AudioData> value);
};

}  // namespace loom::systems::assets
