/*
 * ALSound plays one sound held whole in memory on a single OpenAL source. The constructor takes
 * the source name and caches the device format. init() then asks the module for the buffer already
 * kept for this AudioSource, and makes, fills and keeps one only when there is none, so every
 * instance of a source shares a single buffer. Seeking and reading the play position go through
 * the source's seconds offset. tick() advances the instance and a local clock, and destroy()
 * zeroes alsource so that later calls return early.
 */
#include "platform/modules/openal/ALSound.h"

#include <AL/al.h>

#include <cmath>
#include <utility>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/modules/openal/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/AudioData.h"

namespace loom::modules::openal {

ALSound::ALSound(Audio* module, std::shared_ptr<systems::audio::AudioSource> source,
                 std::shared_ptr<systems::audio::AudioInstance> instance, uint32_t name)
    : instance(std::move(instance)), source(std::move(source)), module(module), alsource(name) {
    // source_format() reads the member source and module, both set by the initializer list before
    // the body runs; the parameter source has already been moved from here.
    alformat = source_format();
}

uint32_t ALSound::new_source() {
    uint32_t name = Audio::al_gen_source();
    // OpenAL had no source left: settings on the name 0 would only raise more errors.
    if (name == 0) return 0;
    alSourcef(name, AL_GAIN, 1.0f);
    alSourcei(name, AL_LOOPING, 0);
    alSourcef(name, AL_PITCH, 1.0f);
    alSource3f(name, AL_POSITION, 0, 0, 0);
    alSource3f(name, AL_VELOCITY, 0, 0, 0);
    return name;
}

int32_t ALSound::source_format() const {
    return module->format_of(source->data->channels);
}

int32_t ALSound::frame_bytes() const {
    return source->data->frame_bytes();
}

// Rounds down to a multiple of the frame size; with 4-byte frames, 10 bytes gives 8. Zero or
// negative byte counts give 0.
int32_t ALSound::whole_frames(int64_t bytes) const {
    if (bytes <= 0) return 0;
    return static_cast<int32_t>(bytes - bytes % frame_bytes());
}

void ALSound::init() {
    uint32_t name = module->buffer_of(source);
    // 0 from buffer_of means no buffer has been kept for this source yet.
    if (name == 0) {
        const types::AudioData& data = *source->data;
        if (data.samples) {
            name = Audio::al_gen_buffer();
            // OpenAL takes whole sample frames only; a trailing part of one is left out.
            Audio::al_buffer_bytes(name, alformat, data.rate, *data.samples,
                                   data.samples->byteOffset,
                                   whole_frames(data.samples->byteLength));
        } else {
            api::Debug::log("ALSound", "AL sound",
                            " > new buffer " + data.id.value_or("null") +
                                " / created with AL.NONE buffer!");
        }
        // err runs after either branch, so an OpenAL error raised while making or filling the
        // buffer throws before it is kept.
        err("new buffer");
        module->keep_buffer(source, name);
    }
    alSourcei(alsource, AL_BUFFER, static_cast<ALint>(name));
    err("attach buffer");
}

void ALSound::position(double seconds) {
    alSourcef(alsource, AL_SEC_OFFSET, static_cast<float>(seconds));
}

bool ALSound::holds(double seconds) const {
    const types::AudioData& data = *source->data;
    // The negated test also rejects NaN, which fails every comparison.
    if (!data.samples || !(seconds >= 0)) return false;
    const int64_t frames = whole_frames(data.samples->byteLength) / frame_bytes();
    // OpenAL takes the offset as a float and counts the frame it falls in.
    const double at = std::floor(static_cast<double>(static_cast<float>(seconds)) * data.rate);
    return std::isfinite(at) && at < static_cast<double>(frames);
}

double ALSound::length() const {
    return source->duration();
}

double ALSound::position_of() {
    return Audio::al_get_source_float(alsource, AL_SEC_OFFSET);
}

void ALSound::destroy() {
    if (alsource == 0) return;
    alSourceStop(alsource);
    module->failed("stop source");
    Audio::al_delete_source(alsource);
    alsource = 0;
    module->failed("delete source");
}

void ALSound::tick() {
    instance->tick();
    // The clock moves only when the core and its host are both reachable.
    App* host = module->app ? module->app->host : nullptr;
    if (host) current_time += host->tick_delta;
}

void ALSound::err(const std::string& reason) {
    module->err(reason);
}

}  // namespace loom::modules::openal
