/*
 * Picks the reader for a sound by its format, either given or settled from the name, and hands the
 * work to the Ogg, WAV or PCM reader. The direct calls return the record or null. The promise
 * calls wrap the same direct call in a promise's executor and run the optional check on a record
 * that was read. They reject with a message built before the reading starts.
 */
#include "platform/core/native/audio/NativeAudioData.h"

#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/core/Audio.h"
#include "platform/core/native/audio/OGG.h"
#include "platform/core/native/audio/PCM.h"
#include "platform/core/native/audio/WAV.h"
#include "platform/types/Error.h"

namespace loom::core::native::audio {

namespace {

using types::AudioFormatType;

// A given format always wins; only a missing one is settled from the path or id.
AudioFormatType settled(NativeAudioData::Format format, const std::string& name) {
    return format ? *format : core::Audio::audio_format_from_path(name);
}

// Resolves with the record, or rejects with `failure` (and the check's reason, the record
// destroyed, when the check refuses it).
std::shared_ptr<api::Promise> promise_of(std::function<std::shared_ptr<types::AudioData>()> read,
                                         std::string failure, NativeAudioData::Check check) {
    return api::Promise::create(
        [read = std::move(read), failure = std::move(failure), check = std::move(check)](
            const api::Promise::Settle& resolve, const api::Promise::Settle& reject) {
            std::shared_ptr<types::AudioData> data = read();
            // The check runs only on a record that was read; a null record skips it and rejects
            // with the bare failure message.
            std::optional<std::string> refused = data && check ? check(*data) : std::nullopt;
            if (refused) {
                // The refused record is destroyed here, before the rejection, so nothing is left
                // for the caller to release.
                data->destroy();
                reject(types::Error::error(failure + " reason: `" + *refused + "`"));
            } else if (data) {
                resolve(data);
            } else {
                reject(types::Error::error(failure));
            }
        });
}

}  // namespace

std::shared_ptr<types::AudioData> NativeAudioData::data_from_load_direct(
    Loom* app, const std::optional<std::string>& path, bool is_stream, Format format) {
    api::Debug::assert_not_null(path, "_path");
    // Formats other than these three give null, which the promise calls turn into a rejection.
    switch (settled(format, *path)) {
        case AudioFormatType::af_ogg: return OGG::from_file(app, *path, is_stream);
        case AudioFormatType::af_wav: return WAV::from_file(app, *path, is_stream);
        case AudioFormatType::af_pcm: return PCM::from_file(app, *path, is_stream);
        default: return nullptr;
    }
}

std::shared_ptr<types::AudioData> NativeAudioData::data_from_bytes_direct(
    Loom* app, const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
    Format format) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    switch (settled(format, *id)) {
        case AudioFormatType::af_ogg: return OGG::from_bytes(app, *id, bytes);
        case AudioFormatType::af_wav: return WAV::from_bytes(app, *id, bytes);
        case AudioFormatType::af_pcm: return PCM::from_bytes(app, *id, bytes);
        default: return nullptr;
    }
}

std::shared_ptr<api::Promise> NativeAudioData::data_from_load(
    Loom* app, const std::optional<std::string>& path, bool is_stream, Format format,
    Check check) {
    api::Debug::assert_not_null(path, "_path");
    // The format is settled once here, so the message names the same format the read uses, and the
    // direct call receives it already set.
    Format known = settled(format, *path);
    return promise_of(
        [app, path = *path, is_stream, known] {
            return data_from_load_direct(app, path, is_stream, known);
        },
        "failed to load `" + *path + "` as `" + types::to_string(known) + "` audio.",
        std::move(check));
}

std::shared_ptr<api::Promise> NativeAudioData::data_from_bytes(
    Loom* app, const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
    Format format, Check check) {
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(bytes, "_bytes");
    return promise_of(
        [app, id = *id, bytes, format] { return data_from_bytes_direct(app, id, bytes, format); },
        "failed to load `" + *id + "` from bytes as " + types::to_string(format) + ".",
        std::move(check));
}

}  // namespace loom::core::native::audio
