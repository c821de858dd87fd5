#include "platform/systems/assets/AssetAudio.h"

#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/systems/io/IO.h"
#include "platform/types/AudioData.h"
#include "platform/types/Error.h"

namespace loom::systems::assets {

namespace {

types::Error no_audio_module(const std::string& id, const std::string& how) {
    return types::Error::error("failed to load `" + id + "` " + how +
                               ". reason: `no audio module`");
}

// STAND-IN for decoding the file that the audio module's `data_from_load`
// reads: the file is read, and nothing decodes it.
std::shared_ptr<api::Promise> stand_in_decode(Loom*, const std::string& path, const std::any&) {
    return api::Promise::reject(no_audio_module(path, "as audio"));
}

// STAND-IN for the audio module's `data_from_bytes`.
std::shared_ptr<api::Promise> stand_in_data_from_bytes(const std::string& id,
                                                       types::AudioFormatType) {
    return api::Promise::reject(no_audio_module(id, "from bytes"));
}

using Sound = std::shared_ptr<types::AudioData>;

}  // namespace

AssetAudio::AssetAudio(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                       std::shared_ptr<types::AudioData> audio)
    : Asset(std::move(system), id, types::AssetType::at_audio) {
    set_audio(std::move(audio));
}

std::shared_ptr<api::Promise> AssetAudio::load(std::shared_ptr<Assets> system,
                                               const std::optional<std::string>& id,
                                               bool is_stream) {
    return std::make_shared<AssetAudio>(std::move(system), id)->reload(is_stream);
}

std::shared_ptr<api::Promise> AssetAudio::load_from_bytes(std::shared_ptr<Assets> system,
                                                          const std::optional<std::string>& id,
                                                          const std::shared_ptr<View>& bytes,
                                                          types::AudioFormatType format) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    return std::make_shared<AssetAudio>(std::move(system), id)->reload_from_bytes(bytes, format);
}

// The audio module will take `is_stream`; the stand-in reads every file whole.
std::shared_ptr<api::Promise> AssetAudio::reload(bool /*is_stream*/) {
    loaded = false;
    return reload_into<Sound>(from_file(&stand_in_decode), &AssetAudio::set_audio);
}

std::shared_ptr<api::Promise> AssetAudio::reload_from_bytes(const std::shared_ptr<View>& bytes,
                                                            types::AudioFormatType format) {
    api::Debug::assert_not_null(bytes, "_bytes");
    loaded = false;
    return reload_into<Sound>([id = id, format] { return stand_in_data_from_bytes(id, format); },
                              &AssetAudio::set_audio);
}

void AssetAudio::destroy() {
    if (audio) audio->destroy();
    set_audio(nullptr);
}

std::shared_ptr<types::AudioData> AssetAudio::set_audio(std::shared_ptr<types::AudioData> value) {
    loaded = value != nullptr;
    audio = std::move(value);
    return audio;
}

}  // namespace loom::systems::assets
