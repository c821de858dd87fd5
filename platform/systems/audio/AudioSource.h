#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/modules/interfaces/Audio.h"

namespace loom {
class Loom;
}
namespace loom::types {
class AudioData;
}

namespace loom::systems::audio {

class AudioInstance;

// A playable sound: one decoded or streamed record, its conversions between
// bytes and seconds, the buffer settings of streamed playback and the list of
// its live instances. Made by whoever holds sound data (the engine's sound
// resource); `destroy` ends every instance and destroys the data.
class AudioSource : public std::enable_shared_from_this<AudioSource> {
public:
    using Handle = modules::interfaces::AudioHandle;

    AudioSource(Loom* app, std::shared_ptr<types::AudioData> data);

    Loom* app = nullptr;
    std::shared_ptr<types::AudioData> data;
    // Bytes per buffer and buffers queued when the source is streamed: by
    // default one second of 16-bit stereo at 44100 Hz, twice.
    int32_t stream_buffer_length = 176400;
    int32_t stream_buffer_count = 2;
    // Oldest first.
    std::vector<std::shared_ptr<AudioInstance>> instances;

    // A new instance with that handle, appended to `instances`.
    std::shared_ptr<AudioInstance> instance(Handle handle);
    // Bytes over (rate x channels x 2), in doubles.
    double bytes_to_seconds(int64_t bytes) const;
    // (rate x channels x 2) x seconds, truncated toward zero.
    int32_t seconds_to_bytes(double seconds) const;
    double duration() const;
    // Announces the source's end, destroys its instances newest first, then
    // its data. Later calls do nothing, also those made while it runs.
    void destroy();
    void instance_killed(const AudioInstance* instance);

private:
    bool destroying_ = false;
};

// One playing copy of a source, named by its handle.
class AudioInstance : public std::enable_shared_from_this<AudioInstance> {
public:
    using Handle = modules::interfaces::AudioHandle;
    using View = api::buffers::ArrayBufferView;
    using Result = std::vector<int32_t>;

    AudioInstance(AudioSource* source, Handle handle) : source(source), handle(handle) {}

    // Null once destroyed.
    AudioSource* source = nullptr;
    // -1 once destroyed.
    Handle handle;
    bool destroyed = false;

    void tick() {}
    // True when the audio system reports the handle stopped.
    bool has_ended();
    // Emits ae_destroyed with the handle, then leaves the source. A call made while it runs
    // does nothing; one made after it is the assertion failure.
    void destroy();
    // The source's data's `portion` and `seek`.
    Result& data_get(View& into, int32_t start, int32_t length, Result& into_result);
    bool data_seek(int32_t to);

private:
    void check_live(const char* reason) const;

    bool destroying_ = false;
};

}  // namespace loom::systems::audio
