#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/modules/openal/ALSound.h"

namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::modules::openal {

// One playing instance of a streamed source: a small queue of OpenAL buffers
// refilled from the data as OpenAL finishes them. A buffer is queued only
// with data in it, so a stream that does not loop ends when its queue runs
// dry; a looping one rewinds its data at the end, also while filling the
// queue, so a loop shorter than one buffer fills every buffer.
class ALStream : public ALSound {
public:
    ALStream(Audio* module, std::shared_ptr<systems::audio::AudioSource> source,
             std::shared_ptr<systems::audio::AudioInstance> instance, uint32_t name);

    std::vector<uint32_t> buffers;
    std::shared_ptr<api::buffers::ArrayBufferView> buffer_data;
    // Buffers queued with data.
    int32_t buffers_left = 0;
    double duration = 0;
    std::vector<int32_t> data_get_result{0, 0};

    // Makes the buffers and fills the queue from the start of the data.
    void init() override;
    // Seeks the data to the time and refills the queue, keeping the state (a queue that had
    // played dry plays on).
    void position(double seconds) override;
    // From the start to the end of the data, both included.
    bool holds(double seconds) const override;
    double length() const override;
    // Seconds played: the offset in the queue plus what was played before it.
    double position_of() override;
    void destroy() override;
    // Refills what OpenAL has played. A queue played dry while data remains (a frame longer
    // than the queued sound) is refilled and played on; the stream stops at the end of its data.
    void tick() override;

    std::string state_str();
    int32_t state_now();
    bool state_is(int32_t state);
    // Fills and queues every buffer from `start` (-1: the current position).
    void init_queue(int32_t start = -1);
    // Empties the queue of a stopped source; unchecked.
    void flush_queue();
    // Stopped by OpenAL itself with buffers of data still queued.
    bool played_dry(int32_t state) const;
    // True when the read reached the end of the data; the bytes it uploaded
    // are in `last_read`.
    bool fill_buffer(uint32_t buffer);
    // `fill_buffer`; a looping stream whose data ended goes back to the start, and takes the
    // start's bytes when the read found none, so its queue never runs dry. What it uploaded is
    // in `last_read`.
    void refill(uint32_t buffer);
    int32_t last_read = 0;
};

}  // namespace loom::modules::openal
