/*
 * Forwards every engine sound call to the platform audio system, looked up through the engine
 * core's app on each call rather than kept. Handles, sources and handlers are the platform's own
 * types, so arguments and results pass through unchanged. Event registration, playback control,
 * per-handle queries and the active flag all go through that one lookup.
 */
#include "engine/Audio.h"

#include "engine/Engine.h"
#include "platform/Loom.h"
#include "utilities/base/DebugError.h"

namespace kiln {

// Each link from core to app to audio is asserted in turn, so a missing one is reported by name
// before it is dereferenced.
loom::systems::audio::Audio& Audio::system() const {
    DebugError::assert_not_null(core, "core");
    DebugError::assert_not_null(core->app, "core.app");
    DebugError::assert_not_null(core->app->audio, "core.app.audio");
    return *core->app->audio;
}

void Audio::on(loom::types::AudioEvent event, const HandleHandler& handler) {
    system().on_handle(event, handler);
}

bool Audio::off(loom::types::AudioEvent event, const HandleHandler& handler) {
    // Returns whatever the platform's removal reports.
    return system().off_handle(event, handler);
}

void Audio::emit(loom::types::AudioEvent event, Handle handle) {
    system().emit_handle(event, handle);
}

Audio::Handle Audio::play(const Source& source, double volume, bool paused) {
    return system().play(source, volume, paused);
}

Audio::Handle Audio::loop(const Source& source, double volume, bool paused) {
    return system().loop(source, volume, paused);
}

void Audio::pause(Handle handle) {
    system().pause(handle);
}

void Audio::unpause(Handle handle) {
    system().unpause(handle);
}

void Audio::stop(Handle handle) {
    system().stop(handle);
}

void Audio::volume(Handle handle, double value) {
    system().volume(handle, value);
}

void Audio::pan(Handle handle, double value) {
    system().pan(handle, value);
}

void Audio::pitch(Handle handle, double value) {
    system().pitch(handle, value);
}

void Audio::position(Handle handle, double seconds) {
    system().position(handle, seconds);
}

loom::types::AudioState Audio::state_of(Handle handle) {
    return system().state_of(handle);
}

bool Audio::loop_of(Handle handle) {
    return system().loop_of(handle);
}

std::shared_ptr<loom::systems::audio::AudioInstance> Audio::instance_of(Handle handle) {
    return system().instance_of(handle);
}

double Audio::volume_of(Handle handle) {
    return system().volume_of(handle);
}

double Audio::pan_of(Handle handle) {
    return system().pan_of(handle);
}

double Audio::pitch_of(Handle handle) {
    return system().pitch_of(handle);
}

double Audio::position_of(Handle handle) {
    return system().position_of(handle);
}

void Audio::suspend() {
    system().suspend();
}

void Audio::resume() {
    system().resume();
}

bool Audio::get_active() {
    // Reads the system's flag directly, which set_active may have left false.
    return system().active;
}

bool Audio::set_active(bool value) {
    loom::systems::audio::Audio& audio = system();
    // The module must be active too: set_active(true) with an inactive module stores false.
    audio.active = value && audio.module->active;
    // Returns the requested value rather than the stored flag, so true can come back while audio
    // stays inactive.
    return value;
}

}  // namespace kiln
