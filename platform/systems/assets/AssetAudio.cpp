/*
 * Loads sounds into audio records through the audio system's module, either by path (decoded or
 * streamed) or from bytes in a given format. Each load builds a source that asks the module when
 * the promise runs, and `or_refusal` turns a missing promise into a rejection. The promise's value
 * goes through `set_audio`, which keeps `loaded` in step with `audio`. `load` and
 * `load_from_bytes` make a fresh shared record and reload it.
 */
#include "platform/systems/assets/AssetAudio.h"

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/modules/interfaces/Audio.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/audio/Audio.h"
#include "platform/types/AudioData.h"
#include "platform/types/Error.h"

namespace loom::systems::assets {

namespace {

using Sound = std::shared_ptr<types::AudioData>;

// The audio system's module, which decodes sounds.
modules::interfaces::Audio& module_of(const Assets& system) {
    api::Debug::assert_not_null(system.app, "app");
    api::Debug::assert_not_null(system.app->audio, "app.audio");
    // The module is dereferenced as is; only the app and its audio system are checked.
    return *system.app->audio->module;
}

// A module that decodes nothing gives no promise: the load fails.
std::shared_ptr<api::Promise> or_refusal(std::shared_ptr<api::Promise> promise,
                                         const std::string& id, const std::string& how) {
    // A null promise becomes a rejection, so callers always get a promise to chain on; for id
    // `a.ogg` through `reload`, `how` is "as audio".
    if (promise) return promise;
    return api::Promise::reject(
        types::Error::error("failed to load `" + id + "` " + how + ". reason: `no audio module`"));
}

}  // namespace

AssetAudio::AssetAudio(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                       std::shared_ptr<types::AudioData> audio)
    : Asset(std::move(system), id, types::AssetType::at_audio) {
    // Routing through `set_audio` makes a record built without a sound start unloaded.
    set_audio(std::move(audio));
}

std::shared_ptr<api::Promise> AssetAudio::load(std::shared_ptr<Assets> system,
                                               const std::optional<std::string>& id,
                                               bool is_stream) {
    // The record is made shared first, because `reload` needs `self`, which relies on
    // shared_from_this.
    return std::make_shared<AssetAudio>(std::move(system), id)->reload(is_stream);
}

std::shared_ptr<api::Promise> AssetAudio::load_from_bytes(std::shared_ptr<Assets> system,
                                                          const std::optional<std::string>& id,
                                                          const std::shared_ptr<View>& bytes,
                                                          types::AudioFormatType format) {
    // These run before the constructor, which is why `_system` is reported only after them.
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    return std::make_shared<AssetAudio>(std::move(system), id)->reload_from_bytes(bytes, format);
}

std::shared_ptr<api::Promise> AssetAudio::reload(bool is_stream) {
    // Cleared before the source runs, so the record reads as unloaded during the wait and stays so
    // if the load rejects.
    loaded = false;
    auto record = self<AssetAudio>();
    return reload_into<Sound>(
        [record, is_stream] {
            // The path is worked out only now, under the system's root at the time of asking.
            const Assets& system = *record->system;
            return or_refusal(module_of(system).data_from_load(system.path(record->id), is_stream),
                              record->id, "as audio");
        },
        &AssetAudio::set_audio);
}

std::shared_ptr<api::Promise> AssetAudio::reload_from_bytes(const std::shared_ptr<View>& bytes,
                                                            types::AudioFormatType format) {
    api::Debug::assert_not_null(bytes, "_bytes");
    loaded = false;
    auto record = self<AssetAudio>();
    return reload_into<Sound>(
        [record, bytes, format] {
            // The id goes to the module with the bytes, not a path.
            return or_refusal(module_of(*record->system).data_from_bytes(record->id, bytes, format),
                              record->id, "from bytes");
        },
        &AssetAudio::set_audio);
}

void AssetAudio::destroy() {
    // The sound is destroyed before the record drops it; `set_audio(nullptr)` then clears
    // `loaded`.
    if (audio) audio->destroy();
    set_audio(nullptr);
}

std::shared_ptr<types::AudioData> AssetAudio::set_audio(std::shared_ptr<types::AudioData> value) {
    // `loaded` is derived from the value alone, so every write through here keeps the two in step.
    loaded = value != nullptr;
    audio = std::move(value);
    return audio;
}

}  // namespace loom::systems::assets
