#pragma once

#include <functional>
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
namespace loom::types {
class AudioData;
}

namespace loom::core::native::audio {

// Turns a path or bytes into a sound record through the reader of its format
// (given, or told by the extension of the path or id): WAV, raw PCM or Ogg
// Vorbis. Bytes are always read whole.
class NativeAudioData {
public:
    using View = api::buffers::ArrayBufferView;
    using Format = std::optional<types::AudioFormatType>;
    // Why a record that was read must not be handed on, or nothing.
    using Check = std::function<std::optional<std::string>(const types::AudioData&)>;

    // Promises of a std::shared_ptr<types::AudioData>; the reading happens in
    // the executor. A missing path, id or bytes is a null assertion at once.
    // A failure rejects with "failed to load `<path>` as `<format>` audio." or
    // "failed to load `<id>` from bytes as <format>."; a record the check refuses is destroyed,
    // and the rejection adds " reason: `<the check's reason>`".
    static std::shared_ptr<api::Promise> data_from_load(Loom* app,
                                                        const std::optional<std::string>& path,
                                                        bool is_stream = false,
                                                        Format format = std::nullopt,
                                                        Check check = nullptr);
    static std::shared_ptr<api::Promise> data_from_bytes(Loom* app,
                                                         const std::optional<std::string>& id,
                                                         const std::shared_ptr<View>& bytes,
                                                         Format format = std::nullopt,
                                                         Check check = nullptr);
    // The record, or null.
    static std::shared_ptr<types::AudioData> data_from_load_direct(
        Loom* app, const std::optional<std::string>& path, bool is_stream = false,
        Format format = std::nullopt);
    static std::shared_ptr<types::AudioData> data_from_bytes_direct(
        Loom* app, const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
        Format format = std::nullopt);
};

}  // namespace loom::core::native::audio
