#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace loom::systems::audio {
class AudioSource;
class AudioInstance;
}  // namespace loom::systems::audio

namespace loom::modules::openal {

class Audio;

// One playing instance of a source held whole in memory: one OpenAL source
// playing the source's one shared buffer, which the first play makes.
class ALSound {
public:
    // Plays on the OpenAL source `name`, which it deletes when destroyed.
    ALSound(Audio* module, std::shared_ptr<systems::audio::AudioSource> source,
            std::shared_ptr<systems::audio::AudioInstance> instance, uint32_t name);
    virtual ~ALSound() = default;

    std::shared_ptr<systems::audio::AudioInstance> instance;
    std::shared_ptr<systems::audio::AudioSource> source;
    Audio* module = nullptr;
    // 0 once destroyed.
    uint32_t alsource = 0;
    int32_t alformat = 0;
    double pan = 0;
    bool looping = false;
    // The sound's own clock in frame time.
    double current_time = 0;
    // Started paused and not yet unpaused: OpenAL holds it unplayed.
    bool held = false;
    // Stopped on purpose (by the game, or a stream at the end of its data) and not unpaused
    // since: a stopped stream is not played on.
    bool stopped = false;

    // Attaches the source's buffer, making and filling it at the first play.
    virtual void init();
    virtual void position(double seconds);
    // Whether OpenAL can place the sound at `seconds`: a sample frame of the buffer, the one
    // its float form names.
    virtual bool holds(double seconds) const;
    // Seconds of sound.
    virtual double length() const;
    virtual double position_of();
    // Stops and deletes the OpenAL source; later calls do nothing. Never throws: an OpenAL
    // error on the way is traced.
    virtual void destroy();
    virtual void tick();
    // A new OpenAL source with the default settings; 0 when OpenAL has none to give.
    static uint32_t new_source();
    // Throws the module's failure when OpenAL holds an error.
    void err(const std::string& reason);
    // The device's format of 16-bit samples for the data's channel count (0 when it has none:
    // the play is refused before a sound is made).
    int32_t source_format() const;
    // Bytes per sample frame of the data; uploads are cut to whole frames.
    int32_t frame_bytes() const;
    int32_t whole_frames(int64_t bytes) const;
};

}  // namespace loom::modules::openal
