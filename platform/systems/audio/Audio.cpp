/*
 * Puts the OpenAL module behind an `active` flag and an event emitter. While inactive, commands
 * are dropped and `play` and `loop` return -1, whereas queries assert; the exception is
 * `state_of`. `onevent` turns a minimised window into `suspend` and a restored one into `resume`,
 * and `shutdown` clears the flag. Typed handlers are wrapped by `untyped` before they reach the
 * emitter, so a single emitter carries both handle and source payloads, keyed by the event's
 * number.
 */
#include "platform/systems/audio/Audio.h"

#include <any>

#include "platform/api/Debug.h"
#include "platform/modules/openal/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/WindowEvent.h"

namespace loom::systems::audio {

namespace {

using api::Emitter;

// The emitter's form of a typed handler, with the same identity, so that
// unbinding finds it. A payload of the other form is not for it.
template <class Payload>
Emitter::EventHandler untyped(const api::Handler<void(Payload)>& handler) {
    // The typed handler is captured by value, so the wrapper stays callable after the caller's
    // copy is gone.
    return Emitter::EventHandler(handler.owner(), handler.op(), [handler](const std::any& data) {
        // The pointer form of any_cast gives null for a payload of another type. A handle handler
        // therefore skips AudioSource* payloads, and the reverse also holds.
        if (const Payload* payload = std::any_cast<Payload>(&data)) handler(*payload);
    });
}

int32_t id_of(types::AudioEvent event) {
    // The enum's underlying value is the emitter key, so each AudioEvent has its own list of
    // handlers.
    return static_cast<int32_t>(event);
}

}  // namespace

Audio::Audio(Loom* app) : app(app), module(std::make_shared<modules::openal::Audio>(app)) {
    // The flag is copied once; after this, `suspend` and `resume` change this flag, while the
    // module keeps its own.
    active = module->active;
}

void Audio::on_handle(types::AudioEvent event, const HandleHandler& handler) {
    emitter.on(id_of(event), untyped(handler));
}

void Audio::on_source(types::AudioEvent event, const SourceHandler& handler) {
    emitter.on(id_of(event), untyped(handler));
}

bool Audio::off_handle(types::AudioEvent event, const HandleHandler& handler) {
    return emitter.off(id_of(event), untyped(handler));
}

bool Audio::off_source(types::AudioEvent event, const SourceHandler& handler) {
    return emitter.off(id_of(event), untyped(handler));
}

void Audio::emit_handle(types::AudioEvent event, Handle handle) {
    // The handle is stored in std::any as `Handle`, which is the exact type a HandleHandler's
    // wrapper casts back to.
    emitter.emit(id_of(event), handle);
}

void Audio::emit_source(types::AudioEvent event, AudioSource* source) {
    emitter.emit(id_of(event), source);
}

Audio::Handle Audio::play(const Source& source, double volume, bool paused) {
    // A -1 handle means nothing was started; later commands that use it are passed to the module
    // as they are.
    if (!active) return -1;
    return module->play(source, volume, paused);
}

Audio::Handle Audio::loop(const Source& source, double volume, bool paused) {
    if (!active) return -1;
    return module->loop(source, volume, paused);
}

void Audio::pause(Handle handle) {
    if (active) module->pause(handle);
}

void Audio::unpause(Handle handle) {
    if (active) module->unpause(handle);
}

void Audio::stop(Handle handle) {
    if (active) module->stop(handle);
}

void Audio::volume(Handle handle, double value) {
    if (active) module->volume(handle, value);
}

void Audio::pan(Handle handle, double value) {
    if (active) module->pan(handle, value);
}

void Audio::pitch(Handle handle, double value) {
    if (active) module->pitch(handle, value);
}

void Audio::position(Handle handle, double seconds) {
    if (active) module->position(handle, seconds);
}

types::AudioState Audio::state_of(Handle handle) {
    // There is no `active` check, because the module answers even while suspended.
    return module->state_of(handle);
}

void Audio::check_queries() const {
    // While inactive, `assert_that` throws with the condition and this reason.
    api::Debug::assert_that(active, "active", "audio is suspended, queries are invalid");
}

bool Audio::loop_of(Handle handle) {
    check_queries();
    return module->loop_of(handle);
}

std::shared_ptr<AudioInstance> Audio::instance_of(Handle handle) {
    check_queries();
    return module->instance_of(handle);
}

double Audio::volume_of(Handle handle) {
    check_queries();
    return module->volume_of(handle);
}

double Audio::pan_of(Handle handle) {
    check_queries();
    return module->pan_of(handle);
}

double Audio::pitch_of(Handle handle) {
    check_queries();
    return module->pitch_of(handle);
}

double Audio::position_of(Handle handle) {
    check_queries();
    return module->position_of(handle);
}

void Audio::suspend() {
    // A second suspend without a resume returns early, so the module is suspended only once.
    if (!active) return;
    active = false;
    module->suspend();
}

void Audio::resume() {
    // This is gated on the module's own flag, so a module that never opened its device keeps the
    // system inactive.
    if (!module->active) return;
    active = true;
    // Also when the flag was forced on while suspended: the module resumes only what it
    // suspended.
    module->resume();
}

void Audio::onevent(const types::SystemEvent& event) {
    // The module sees every event, not only window events, and sees it before any suspend or
    // resume.
    module->onevent(event);
    // A window event can arrive without window data, and that case is skipped.
    if (event.type != types::SystemEventType::se_window || !event.window) return;
    if (event.window->type == types::WindowEventType::we_minimized) suspend();
    if (event.window->type == types::WindowEventType::we_restored) resume();
}

void Audio::shutdown() {
    // The flag is cleared first, so commands made while the module shuts down are dropped.
    active = false;
    module->shutdown();
}

}  // namespace loom::systems::audio
