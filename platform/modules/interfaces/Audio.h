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
namespace loom::types {
struct SystemEvent;
}
namespace loom::systems::audio {
class AudioSource;
class AudioInstance;
}  // namespace loom::systems::audio

namespace loom::modules::interfaces {

// Names one playing instance of a source; -1 is no sound, and none is what a
// module answers when it starts nothing at all.
using AudioHandle = std::optional<int32_t>;

// What the audio system drives: decoding, playback by handle, and the
// application's life.
class Audio {
public:
    using Handle = AudioHandle;
    using Source = std::shared_ptr<systems::audio::AudioSource>;
    using View = api::buffers::ArrayBufferView;

    virtual ~Audio() = default;

    // The platform core; it outlives its modules.
    Loom* app = nullptr;
    // Whether the module can play; the audio system starts from it.
    bool active = false;

    virtual void onevent(const types::SystemEvent& event) = 0;
    virtual void shutdown() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // Promises of a types::AudioData (held in a std::shared_ptr); none when
    // the module decodes nothing.
    virtual std::shared_ptr<api::Promise> data_from_load(
        const std::optional<std::string>& path, bool is_stream = false,
        std::optional<types::AudioFormatType> format = std::nullopt) = 0;
    virtual std::shared_ptr<api::Promise> data_from_bytes(
        const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
        std::optional<types::AudioFormatType> format = std::nullopt) = 0;

    virtual Handle play(const Source& source, double volume, bool paused) = 0;
    virtual Handle loop(const Source& source, double volume, bool paused) = 0;
    virtual void pause(Handle handle) = 0;
    virtual void unpause(Handle handle) = 0;
    virtual void stop(Handle handle) = 0;
    virtual void volume(Handle handle, double value) = 0;
    virtual void pan(Handle handle, double value) = 0;
    virtual void pitch(Handle handle, double value) = 0;
    virtual void position(Handle handle, double seconds) = 0;
    virtual double volume_of(Handle handle) = 0;
    virtual double pan_of(Handle handle) = 0;
    virtual double pitch_of(Handle handle) = 0;
    virtual double position_of(Handle handle) = 0;
    virtual types::AudioState state_of(Handle handle) = 0;
    virtual bool loop_of(Handle handle) = 0;
    virtual std::shared_ptr<systems::audio::AudioInstance> instance_of(Handle handle) = 0;
};

}  // namespace loom::modules::interfaces
