#pragma once

#include <memory>

#include "platform/api/Emitter.h"
#include "platform/api/Handler.h"
#include "platform/modules/interfaces/Audio.h"
#include "platform/types/SystemEvent.h"

namespace loom {
class Loom;
}

namespace loom::systems::audio {

class AudioSource;
class AudioInstance;

// The platform's one entry to sound: it owns the playback module (OpenAL),
// the flag that says whether sounds may be started and queried, and the
// emitter of the audio events. Suspends while the window is minimised.
//
// Event payloads travel in the emitter as a handle (ae_end, ae_destroyed) or
// as an AudioSource* (ae_destroyed_source); a handler of one form ignores a
// payload of the other.
class Audio {
public:
    using Handle = modules::interfaces::AudioHandle;
    using Module = modules::interfaces::Audio;
    using Source = Module::Source;
    using HandleHandler = api::Handler<void(Handle)>;
    using SourceHandler = api::Handler<void(AudioSource*)>;

    // Creates the OpenAL module; active when it opened its device.
    explicit Audio(Loom* app);

    Loom* app = nullptr;
    std::shared_ptr<Module> module;
    bool active = false;
    api::Emitter emitter;

    void on_handle(types::AudioEvent event, const HandleHandler& handler);
    void on_source(types::AudioEvent event, const SourceHandler& handler);
    // False when nothing is bound to the event.
    bool off_handle(types::AudioEvent event, const HandleHandler& handler);
    bool off_source(types::AudioEvent event, const SourceHandler& handler);
    void emit_handle(types::AudioEvent event, Handle handle);
    void emit_source(types::AudioEvent event, AudioSource* source);

    // -1 while inactive, without reaching the module.
    Handle play(const Source& source, double volume = 1.0, bool paused = false);
    Handle loop(const Source& source, double volume = 1.0, bool paused = false);
    // Ignored while inactive.
    void pause(Handle handle);
    void unpause(Handle handle);
    void stop(Handle handle);
    void volume(Handle handle, double value);
    void pan(Handle handle, double value);
    void pitch(Handle handle, double value);
    void position(Handle handle, double seconds);
    // Answered by the module even while inactive (then -1).
    types::AudioState state_of(Handle handle);
    // While inactive these throw "active ( audio is suspended, queries are invalid )".
    bool loop_of(Handle handle);
    std::shared_ptr<AudioInstance> instance_of(Handle handle);
    double volume_of(Handle handle);
    double pan_of(Handle handle);
    double pitch_of(Handle handle);
    double position_of(Handle handle);

    void suspend();
    // Only when the module is usable; always reaches the module, which resumes only when it is
    // suspended.
    void resume();
    // The module first; a minimised window suspends, a restored one resumes.
    void onevent(const types::SystemEvent& event);
    // Inactive for good, then the module releases everything.
    void shutdown();

private:
    void check_queries() const;
};

}  // namespace loom::systems::audio
