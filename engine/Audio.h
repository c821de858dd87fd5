#pragma once

#include <memory>

#include "platform/systems/audio/Audio.h"

namespace kiln {

class Engine;

// The engine's sound service, through which games play sounds: every call goes unchanged to
// the platform audio system, looked up anew through the engine's platform core each time.
// Sources come from the resource cache (a sound resource's `source`).
class Audio {
public:
    using Handle = loom::systems::audio::Audio::Handle;
    using Source = loom::systems::audio::Audio::Source;
    using HandleHandler = loom::systems::audio::Audio::HandleHandler;

    explicit Audio(Engine* core) : core(core) {}
    Engine* core = nullptr;

    void on(loom::types::AudioEvent event, const HandleHandler& handler);
    bool off(loom::types::AudioEvent event, const HandleHandler& handler);
    void emit(loom::types::AudioEvent event, Handle handle);

    // -1 while audio is inactive.
    Handle play(const Source& source, double volume = 1.0, bool paused = false);
    Handle loop(const Source& source, double volume = 1.0, bool paused = false);
    void pause(Handle handle);
    void unpause(Handle handle);
    void stop(Handle handle);
    void volume(Handle handle, double value);
    void pan(Handle handle, double value);
    void pitch(Handle handle, double value);
    void position(Handle handle, double seconds);
    loom::types::AudioState state_of(Handle handle);
    bool loop_of(Handle handle);
    std::shared_ptr<loom::systems::audio::AudioInstance> instance_of(Handle handle);
    double volume_of(Handle handle);
    double pan_of(Handle handle);
    double pitch_of(Handle handle);
    double position_of(Handle handle);
    void suspend();
    void resume();

    bool get_active();
    // Writes the system's flag without suspending or resuming anything; without an open
    // device it stays false, so no call reaches the module.
    bool set_active(bool value);

    void init() {}
    void process() {}
    void destroy() {}

private:
    loom::systems::audio::Audio& system() const;
};

}  // namespace kiln
