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

// STAND-IN for the audio module's `data_from_load`: reads the file, decodes nothing.
std::shared_ptr<api::Promise> stand_in_data_from_load(io::IO& io, const std::string& path, bool) {
    return io.data_flow(path, [](Loom*, const std::string& id, const std::any&) {
        return api::Promise::reject(no_audio_module(id, "as audio"));
    });
}

// STAND-IN for the audio module's `data_from_bytes`.
std::shared_ptr<api::Promise> stand_in_data_from_bytes(const std::string& id,
                                                       types::AudioFormatType) {
    return api::Promise::reject(no_audio_module(id, "from bytes"));
}

void store_audio(const std::shared_ptr<AssetAudio>& record, const std::any& value) {
    record->set_audio(std::any_cast<std::shared_ptr<types::AudioData>>(value));
}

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

std::shared_ptr<api::Promise> AssetAudio::reload(bool is_stream) {
    loaded = false;
    auto record = self<AssetAudio>();
    return reload_through(
        [record, is_stream] {
            return stand_in_data_from_load(*record->io(), record->path(), is_stream);
        },
        [record](const std::any& value) { store_audio(record, value); }, record);
}

std::shared_ptr<api::Promise> AssetAudio::reload_from_bytes(const std::shared_ptr<View>& bytes,
                                                            types::AudioFormatType format) {
    api::Debug::assert_not_null(bytes, "_bytes");
    loaded = false;
    auto record = self<AssetAudio>();
    return reload_through([record, format] { return stand_in_data_from_bytes(record->id, format); },
                          [record](const std::any& value) { store_audio(record, value); }, record);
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
