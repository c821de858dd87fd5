/*
 * ALStream plays a source through a small ring of OpenAL buffers instead of one whole buffer.
 * init() makes stream_buffer_count buffers and a single staging Uint8Array, seeks the instance to
 * 0, and queues every buffer that received data. Each tick unqueues processed buffers, adds their
 * seconds to current_time, refills them from the instance, and requeues those that got data.
 * position_of() is current_time plus OpenAL's offset within the buffers still queued. position()
 * stops and flushes the source, then rebuilds the queue from a byte offset, and destroy() flushes
 * the queue before deleting the source and then the buffers.
 */
#include "platform/modules/openal/ALStream.h"

#include <AL/al.h>

#include <algorithm>
#include <utility>

#include "platform/Loom.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/openal/Audio.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/AudioData.h"

namespace loom::modules::openal {

ALStream::ALStream(Audio* module, std::shared_ptr<systems::audio::AudioSource> source,
                   std::shared_ptr<systems::audio::AudioInstance> instance, uint32_t name)
    : ALSound(module, std::move(source), std::move(instance), name) {
    // length, holds and position all read this cached duration.
    duration = this->source->duration();
}

void ALStream::init() {
    int32_t count = std::max(0, source->stream_buffer_count);
    for (int32_t i = 0; i < count; ++i) buffers.push_back(Audio::al_gen_buffer());
    // Whole sample frames, at least one.
    int32_t length = std::max(whole_frames(source->stream_buffer_length), frame_bytes());
    buffer_data = api::buffers::Uint8Array::create(length);
    err("generated " + std::to_string(count) + " buffers");
    instance->data_seek(0);
    init_queue();
}

void ALStream::init_queue(int32_t start) {
    // -1 keeps the instance's current read position instead of seeking.
    if (start != -1) instance->data_seek(start);
    // buffers_left counts only the buffers actually queued, which tick later decrements as they
    // run out.
    buffers_left = 0;
    for (uint32_t buffer : buffers) {
        refill(buffer);
        // A short stream that does not loop leaves buffers without data: they stay off the queue.
        if (last_read <= 0) continue;
        Audio::al_queue_buffer(alsource, buffer);
        err("queue buffer " + std::to_string(buffer));
        ++buffers_left;
    }
    err("init_queue");
}

void ALStream::flush_queue() {
    alSourcei(alsource, AL_BUFFER, 0);
}

bool ALStream::played_dry(int32_t state) const {
    return state == AL_STOPPED && !stopped && buffers_left > 0;
}

bool ALStream::fill_buffer(uint32_t buffer) {
    int32_t room = buffer_data->byteLength;
    int32_t wanted = whole_frames(std::min(source->stream_buffer_length, room));
    // A stream_buffer_length smaller than one frame cuts to 0, so the whole staging buffer is used
    // instead.
    if (wanted <= 0) wanted = whole_frames(room);
    instance->data_get(*buffer_data, -1, wanted, data_get_result);
    // Slot 0 of the result is the byte count read, and slot 1 equal to 1 marks the end of the
    // data. An empty result counts as nothing read.
    int32_t read = data_get_result.empty() ? 0 : data_get_result[0];
    last_read = whole_frames(std::clamp(read, 0, wanted));
    if (last_read > 0) {
        Audio::al_buffer_bytes(buffer, alformat, source->data->rate, *buffer_data,
                               buffer_data->byteOffset, last_read);
    }
    return data_get_result.size() > 1 && data_get_result[1] == 1;
}

void ALStream::refill(uint32_t buffer) {
    // At the end of the data a looping stream seeks back to 0. If the buffer came up empty, it
    // fills it again from the start so it still holds sound.
    if (fill_buffer(buffer) && looping) {
        instance->data_seek(0);
        if (last_read <= 0) fill_buffer(buffer);
    }
}

void ALStream::tick() {
    instance->tick();
    const int32_t state = state_now();
    // Dry, OpenAL counts every queued buffer as played.
    const bool dry = played_dry(state);
    if (state != AL_PLAYING && !dry) return;
    int32_t processed = Audio::al_get_source_int(alsource, AL_BUFFERS_PROCESSED);
    // n is capped by both the buffer count and the ring size, so no more buffers are unqueued than
    // this stream made.
    int32_t n = std::min({processed, source->stream_buffer_count,
                          static_cast<int32_t>(buffers.size())});
    for (int32_t i = 0; i < n; ++i) {
        uint32_t buffer = Audio::al_unqueue_buffer(alsource);
        // Nothing came off the queue: nothing to refill.
        if (buffer == 0) break;
        // current_time counts seconds of buffers already played, which is why position_of adds
        // only the offset into the queue.
        current_time += source->bytes_to_seconds(Audio::al_get_buffer_int(buffer, AL_SIZE));
        refill(buffer);
        // A looping stream that has passed its duration restarts its clock and emits ae_end once
        // per wrap.
        if (looping && position_of() >= duration) {
            current_time = 0;
            module->app->audio->emit_handle(types::AudioEvent::ae_end, instance->handle);
            // The end's handler may have ended this sound.
            if (alsource == 0) return;
        }
        if (last_read > 0) {
            Audio::al_queue_buffer(alsource, buffer);
        } else {
            // An empty buffer leaves the ring for good until position or init_queue rebuilds it.
            --buffers_left;
        }
    }
    // With no buffer left, the source is stopped and marked stopped, so played_dry no longer
    // treats it as starved.
    if (buffers_left <= 0) {
        alSourceStop(alsource);
        stopped = true;
    } else if (dry) {
        // The source ran out before refills landed, so it is started again on the buffers just
        // queued.
        alSourcePlay(alsource);
    }
}

double ALStream::position_of() {
    return ALSound::position_of() + current_time;
}

void ALStream::position(double seconds) {
    // State is read before the stop, because alSourceStop changes it.
    int32_t state = state_now();
    bool paused = state == AL_PAUSED || held;
    bool playing = state == AL_PLAYING || played_dry(state);
    alSourceStop(alsource);
    flush_queue();
    err("flush_queue");
    // For a 10-second stream, 12.0 becomes 10.0 and -1.0 becomes 0.0.
    current_time = std::clamp(seconds, 0.0, duration);
    // The seconds become a byte offset cut to whole frames, which init_queue seeks to before
    // refilling.
    init_queue(whole_frames(source->seconds_to_bytes(current_time)));
    if (playing) {
        alSourcePlay(alsource);
    } else if (paused) {
        // Held unplayed until unpaused, as a sound started paused.
        alSourceRewind(alsource);
        held = true;
    }
}

double ALStream::length() const {
    return duration;
}

bool ALStream::holds(double seconds) const {
    return seconds >= 0 && seconds <= duration;
}

void ALStream::destroy() {
    if (alsource == 0) return;
    // Each failed() call traces any OpenAL error at that step without throwing, so teardown
    // carries on.
    module->failed("pre source stop");
    alSourceStop(alsource);
    module->failed("pre flush queue");
    flush_queue();
    module->failed("post flush queue");
    // The source is deleted before the buffers, since OpenAL will not delete a buffer still
    // attached to a source.
    ALSound::destroy();
    while (!buffers.empty()) {
        uint32_t buffer = buffers.back();
        buffers.pop_back();
        Audio::al_delete_buffer(buffer);
        module->failed("delete buffer " + std::to_string(buffer));
    }
    // Dropping the shared storage frees the staging bytes even if other holders of the view
    // remain.
    if (buffer_data) buffer_data->buffer.reset();
    buffer_data = nullptr;
}

int32_t ALStream::state_now() {
    return Audio::al_get_source_int(alsource, AL_SOURCE_STATE);
}

bool ALStream::state_is(int32_t state) {
    return state == state_now();
}

std::string ALStream::state_str() {
    switch (state_now()) {
        case AL_INITIAL: return "INITIAL";
        case AL_PLAYING: return "PLAYING";
        case AL_PAUSED: return "PAUSED";
        case AL_STOPPED: return "STOPPED";
        default: return "UNKNOWN";
    }
}

}  // namespace loom::modules::openal
