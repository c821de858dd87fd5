/*
 * Drives OpenAL for the audio module. The constructor opens a device, either one handed over by
 * `open_device` or one found by name, makes its context current and records the 16-bit format for
 * each channel count. Loads carry a check that refuses records whose channels the device cannot
 * play. `start` makes one ALSound or ALStream per handle and holds it in `instances`; each tick
 * advances it and ends it once it stops. OpenAL calls on a sound run through `on_sound`, where an
 * error ends only that sound. Buffered sources share one buffer, kept by source address in
 * `buffers`.
 */
#include "platform/modules/openal/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/api/SameOwner.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/core/native/audio/NativeAudioData.h"
#include "platform/modules/openal/ALSound.h"
#include "platform/modules/openal/ALStream.h"
#include "platform/openal/ALError.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/text/Number.h"
#include "platform/types/AudioData.h"
#include "platform/types/SystemEvent.h"

namespace loom::modules::openal {

std::optional<std::string> Audio::device_name;
std::function<Audio::OpenedDevice()> Audio::open_device;

namespace {

// Run at static initialisation; the process reset clears both static settings, so an Audio made
// after a reset opens the default device by name. The constructor names the flag only to touch it.
const bool registered = (ProcessState::on_reset([] {
                             Audio::device_name.reset();
                             Audio::open_device = nullptr;
                         }),
                         true);

// The header keeps the device and context as void*; these casts give them back their OpenAL types.
ALCdevice* device_of(void* device) {
    return static_cast<ALCdevice*>(device);
}

ALCcontext* context_of(void* context) {
    return static_cast<ALCcontext*>(context);
}

// A null app gives a null system, and every caller checks for that before using it.
systems::audio::Audio* system_of(Loom* app) {
    return app ? app->audio.get() : nullptr;
}

// OpenAL narrows every value to a float and refuses one that is not finite there.
bool finite_float(double value) {
    // A double of 1e39 is finite, but as a float it becomes infinity, so it is refused; a NaN
    // fails too.
    return std::isfinite(static_cast<float>(value));
}

// Refuses a value OpenAL would refuse, naming it.
void refuse_unless(bool ok, std::string_view condition, std::string_view what, double value,
                   std::string_view more = {}) {
    // The message reads "loom / Audio / <what> was <value><more>", where `more` carries extra
    // context such as the sound's length.
    if (ok) return;
    api::Debug::fail(condition, "loom / Audio / " + std::string(what) + " was " +
                                    text::number(value) + std::string(more));
}

std::string hex(uint32_t value) {
    char text[16];
    // 16 characters hold "0x", up to eight hex digits and the terminator.
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// "a, b or c".
template <typename Items, typename Text>
std::string listed(const Items& items, Text text) {
    std::string out;
    for (auto at = std::begin(items); at != std::end(items); ++at) {
        // Items {1, 2, 4} give "1, 2 or 4"; a single item stands alone, and no items give an empty
        // string.
        if (at != std::begin(items)) out += std::next(at) == std::end(items) ? " or " : ", ";
        out += text(*at);
    }
    return out;
}

// The channel masks of the speakers OpenAL's format of each count feeds, in the order its
// samples come: quad FL FR BL BR; 5.1 FL FR FC LFE and the back or the side pair; 6.1 FL FR FC
// LFE BC SL SR; 7.1 FL FR FC LFE BL BR SL SR. Mono and stereo take any mask: no channel of
// theirs can land on a speaker that is not mixed.
std::span<const uint32_t> layouts_of(int32_t channels) {
    static constexpr uint32_t quad[]{0x33};
    static constexpr uint32_t five_one[]{0x3F, 0x60F};
    static constexpr uint32_t six_one[]{0x70F};
    static constexpr uint32_t seven_one[]{0x63F};
    switch (channels) {
        case 4:
            return quad;
        case 6:
            return five_one;
        case 7:
            return six_one;
        case 8:
            return seven_one;
        // Mono, stereo and any other count have no layout, so `unplayable_by` accepts any mask for
        // them.
        default:
            return {};
    }
}

// The speakers of the first `channels` channels: a mask with more bits than channels names
// speakers no channel has. Nothing when it has fewer: a channel then has no speaker.
std::optional<uint32_t> speakers_of(uint32_t mask, int32_t channels) {
    uint32_t speakers = 0;
    for (int32_t k = 0; k < channels; ++k) {
        if (mask == 0) return std::nullopt;
        // `~mask + 1` is the two's-complement negation, so the `and` keeps only the lowest set
        // bit. Example: mask 0x70F with 6 channels keeps bits 0, 1, 2, 3, 8 and 9, giving 0x30F.
        // Mask 0x7 with 4 channels runs out after three bits and gives nothing.
        uint32_t lowest = mask & (~mask + 1);
        speakers |= lowest;
        mask &= ~lowest;
    }
    return speakers;
}

// Why a device offering `formats` cannot play the sound's channels, or nothing: a count it has
// no format for, or a channel mask other than the layout of the format of that count, which
// would put channels on other speakers (a main channel on the low-frequency one, unheard in a
// stereo mix).
std::optional<std::string> unplayable_by(const std::map<int32_t, int32_t>& formats,
                                         int32_t channels, uint32_t mask) {
    // A count the device lacks is named together with every count it has, in ascending order,
    // because std::map keeps its keys sorted.
    if (!formats.contains(channels)) {
        return std::to_string(channels) + " channels; the device plays " +
               listed(formats, [](const auto& format) { return std::to_string(format.first); }) +
               " channels";
    }
    std::span<const uint32_t> layouts = layouts_of(channels);
    // A mask of 0 gives no speaker layout, so it is taken as playable, and so is any count without
    // a layout.
    if (mask == 0 || layouts.empty()) return std::nullopt;
    std::optional<uint32_t> speakers = speakers_of(mask, channels);
    // No speakers (fewer mask bits than channels) falls through to the refusal. Example: 6
    // channels with mask 0x707 give speakers 0x707; that is neither 0x3F nor 0x60F, so it is
    // refused.
    if (speakers && std::find(layouts.begin(), layouts.end(), *speakers) != layouts.end()) {
        return std::nullopt;
    }
    return std::to_string(channels) + " channels with channel mask " + hex(mask) +
           "; the device plays " + std::to_string(channels) + " channels with mask " +
           listed(layouts, hex);
}

}  // namespace

Audio::Audio(Loom* app) {
    (void)registered;
    this->app = app;
    // `open_device` is called once; its device replaces the open by name, and its context
    // attributes are used even when no hook is set, where they stay empty.
    OpenedDevice given = open_device ? open_device() : OpenedDevice{};
    ALCdevice* opened = open_device ? device_of(given.device)
                                    : alcOpenDevice(device_name ? device_name->c_str() : nullptr);
    // A hook that returns no device ends up here too, and the module stays inactive.
    if (!opened) {
        api::Debug::log("Audio", "openal", "failed / didn't create device!");
        return;
    }
    // Empty attributes pass null, so OpenAL uses its defaults; otherwise the zero-ended vector is
    // passed as it is.
    ALCcontext* made = alcCreateContext(
        opened, given.context_attributes.empty() ? nullptr : given.context_attributes.data());
    if (!made || alcMakeContextCurrent(made) != ALC_TRUE) {
        // Without a context the device is of no use: closed, and the module stays inactive.
        if (made) alcDestroyContext(made);
        // The device is closed even when it came from `open_device`.
        alcCloseDevice(opened);
        api::Debug::log("Audio", "openal", "failed / didn't create context!");
        return;
    }
    // These are set only after both steps succeed, so `open()` is false after every early return
    // above.
    device = opened;
    context = made;
    active = true;
    // Mono and stereo are always recorded; the multichannel counts are added only where the
    // extension answers with an enum.
    formats = {{1, AL_FORMAT_MONO16}, {2, AL_FORMAT_STEREO16}};
    if (alIsExtensionPresent("AL_EXT_MCFORMATS")) {
        for (auto [channels, name] : {std::pair{4, "AL_FORMAT_QUAD16"},
                                      std::pair{6, "AL_FORMAT_51CHN16"},
                                      std::pair{7, "AL_FORMAT_61CHN16"},
                                      std::pair{8, "AL_FORMAT_71CHN16"}}) {
            const ALenum format = alGetEnumValue(name);
            // Either answer means the name is unknown; the count then stays out of `formats`, and
            // `unplayable` refuses it.
            if (format != AL_NONE && format != -1) formats[channels] = format;
        }
    }
    // An enum the implementation does not know leaves an error behind.
    alGetError();
}

int32_t Audio::format_of(int32_t channels) const {
    auto at = formats.find(channels);
    // Example: with no 8-channel format, `format_of(8)` gives 0.
    return at == formats.end() ? 0 : at->second;
}

std::optional<std::string> Audio::unplayable(const types::AudioData& data) const {
    return unplayable_by(formats, data.channels, data.channel_mask);
}

systems::audio::Audio::HandleHandler Audio::instance_handler() {
    // A handler is built fresh on each call; `onevent` binds one and `shutdown` unbinds one made
    // the same way, with the same member and name.
    return systems::audio::Audio::HandleHandler::member(this, &Audio::on_instance_destroyed,
                                                        "on_instance_destroyed");
}

systems::audio::Audio::SourceHandler Audio::source_handler() {
    return systems::audio::Audio::SourceHandler::member(this, &Audio::on_source_destroyed,
                                                        "on_source_destroyed");
}

template <class Step>
bool Audio::on_sound(int32_t handle, const std::string& reason, Step step) {
    // Taking up the error left beforehand keeps it from ending this sound.
    failed("before " + reason);
    try {
        step();
        // This catches any error the step left unchecked after its last OpenAL call.
        err(reason);
        return true;
    } catch (const Failure&) {
        // The sound is looked up again because the step may already have removed it, so it is
        // never finished twice.
        if (std::shared_ptr<ALSound> sound = snd_of(handle)) finish(handle, sound);
        return false;
    }
}

template <class Step>
void Audio::with_context(Step step) {
    // Unless suspended, the context is already current. Without a context, the step runs as it is.
    if (!suspended_ || !context) {
        step();
        return;
    }
    // The context is made current only around the step, then cleared again, so a suspended module
    // keeps no current context.
    alcMakeContextCurrent(context_of(context));
    step();
    alcMakeContextCurrent(nullptr);
}

void Audio::onevent(const types::SystemEvent& event) {
    if (!open()) return;
    systems::audio::Audio* system = system_of(app);
    if (!system) return;
    // `bound_` keeps the handlers from being bound twice when ready comes more than once.
    if (event.type == types::SystemEventType::se_ready && !bound_) {
        bound_ = true;
        system->on_handle(types::AudioEvent::ae_destroyed, instance_handler());
        system->on_source(types::AudioEvent::ae_destroyed_source, source_handler());
    }
    // Sounds advance only while the system is active and the module is live, that is, not
    // suspended.
    if (event.type == types::SystemEventType::se_tick && system->active && live()) tick_pass();
}

void Audio::tick_pass() {
    // Buffers of sources that are gone are deleted before any sound advances.
    drop_stale_buffers();
    std::vector<int32_t> handles;
    // The handles are copied first, because ticks, end handlers and `finish` may erase from
    // `instances` during the loop.
    for (const auto& entry : instances) handles.push_back(entry.first);
    systems::audio::Audio* system = system_of(app);
    for (int32_t handle : handles) {
        std::shared_ptr<ALSound> sound = snd_of(handle);
        if (!sound) continue;
        // An instance destroyed without the module hearing of it is dropped with no end event.
        if (sound->instance->destroyed) {
            drop(handle, sound);
            continue;
        }
        bool over = false;
        const bool went_on = on_sound(handle, "tick", [&] {
            sound->tick();
            if (!snd_of(handle)) return;
            // A looping buffered sound loops inside OpenAL through AL_LOOPING, so the end of each
            // pass shows only as `current_time` reaching the duration: the time is reset and an
            // end event is sent while the sound plays on. Streams loop in their own refill.
            if (sound->looping && !sound->source->data->is_stream &&
                sound->current_time >= sound->source->duration()) {
                sound->current_time = 0;
                system->emit_handle(types::AudioEvent::ae_end, handle);
            }
            // A handler of the end may have ended the sound already.
            if (!snd_of(handle) || sound->instance->destroyed) return;
            over = ended(handle, *sound);
        });
        // When `on_sound` fails it has already finished the sound, so `went_on` keeps `finish`
        // from running twice.
        if (went_on && over) finish(handle, sound);
    }
}

void Audio::finish(int32_t handle, const std::shared_ptr<ALSound>& sound) {
    if (systems::audio::Audio* system = system_of(app)) {
        // The end event is emitted before the instance is destroyed, so handlers hear of the end
        // before the destroy.
        system->emit_handle(types::AudioEvent::ae_end, handle);
    }
    // Destroying the instance normally reaches `on_instance_destroyed`, which removes the entry;
    // the check below handles the case where it did not.
    if (!sound->instance->destroyed) sound->instance->destroy();
    // Without an app the instance's end reached no one.
    if (snd_of(handle) == sound && sound->instance->destroyed) drop(handle, sound);
}

bool Audio::ended(int32_t handle, ALSound& sound) {
    const systems::audio::AudioSource* source = sound.instance->source;
    // An instance asks the audio system of its source's app; a source without one is asked here.
    if (source && source->app) return sound.instance->has_ended();
    // `state_of` reads AL_SOURCE_STATE. A sound started paused reads as paused and so has not
    // ended, while an unheld sound still in AL_INITIAL counts as stopped.
    return state_of(handle) == types::AudioState::as_stopped;
}

void Audio::drop(int32_t handle, const std::shared_ptr<ALSound>& sound) {
    // This is reached from ticks, where the context is current.
    sound->destroy();
    instances.erase(handle);
}

void Audio::on_instance_destroyed(Handle handle) {
    std::shared_ptr<ALSound> sound = snd_of(handle);
    if (!sound) return;
    // Destroy events can arrive while suspended, so the context is made current for the sound's
    // teardown.
    with_context([&] { sound->destroy(); });
    instances.erase(*handle);
}

void Audio::on_source_destroyed(systems::audio::AudioSource* source) {
    auto at = buffers.find(source);
    if (at == buffers.end()) return;
    uint32_t name = at->second.name;
    // The entry goes first. A name of 0, or no context after shutdown, leaves nothing to delete.
    buffers.erase(at);
    if (name == 0 || !context) return;
    with_context([&] {
        // OpenAL refuses to delete a buffer that sources still hold: the source's sounds,
        // ended right after this, let go of it first.
        for (const auto& entry : instances) {
            if (entry.second->source.get() != source) continue;
            // Each sound's source is stopped before its buffer is detached.
            alSourceStop(entry.second->alsource);
            alSourcei(entry.second->alsource, AL_BUFFER, 0);
        }
        al_delete_buffer(name);
    });
}

uint32_t Audio::buffer_of(const Source& source) {
    auto at = buffers.find(source.get());
    if (at == buffers.end()) return 0;
    const auto& held = at->second.source;
    // `same_owner` tells whether the held weak pointer still refers to the source asking. A new
    // source at a freed address does not match.
    if (api::same_owner(held, source)) return at->second.name;
    // Another source lived at this address and went without being destroyed.
    uint32_t stale = at->second.name;
    buffers.erase(at);
    delete_buffer(stale);
    return 0;
}

void Audio::keep_buffer(const Source& source, uint32_t name) {
    // Any entry at the address is overwritten.
    buffers[source.get()] = SharedBuffer{source, name};
}

void Audio::drop_stale_buffers() {
    for (auto at = buffers.begin(); at != buffers.end();) {
        // An expired weak pointer means its source has been released.
        if (!at->second.source.expired()) {
            ++at;
            continue;
        }
        // A source that has gone has no sounds left to hold its buffer.
        uint32_t stale = at->second.name;
        // `erase` returns the next position, so the loop stays valid.
        at = buffers.erase(at);
        delete_buffer(stale);
    }
}

void Audio::delete_buffer(uint32_t name) {
    // After shutdown there is no context, and nothing is deleted.
    if (name != 0 && context) with_context([&] { al_delete_buffer(name); });
}

void Audio::shutdown() {
    if (!open()) return;
    // The context is made current even when suspended, because every call below needs it.
    alcMakeContextCurrent(context_of(context));
    suspended_ = false;
    // The sounds are copied because destroy handlers erase from `instances` during the loop.
    std::vector<std::shared_ptr<ALSound>> sounds;
    for (const auto& entry : instances) sounds.push_back(entry.second);
    for (const std::shared_ptr<ALSound>& sound : sounds) {
        // The handle is read before the instance is destroyed.
        Handle handle = sound->instance->handle;
        if (!sound->instance->destroyed) sound->instance->destroy();
        // Also when nothing heard the instance's end.
        sound->destroy();
        if (handle) instances.erase(*handle);
    }
    // Shared buffers are deleted only after every sound has been destroyed.
    for (const auto& entry : buffers) {
        if (entry.second.name != 0) al_delete_buffer(entry.second.name);
    }
    // The context is cleared as current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_of(context));
    alcCloseDevice(device_of(device));
    buffers.clear();
    instances.clear();
    // With a null context, `open()` is false, so every later call returns early even though
    // `active` stays true.
    device = nullptr;
    context = nullptr;
    // Handlers are unbound only when they were bound.
    if (systems::audio::Audio* system = system_of(app); system && bound_) {
        system->off_handle(types::AudioEvent::ae_destroyed, instance_handler());
        system->off_source(types::AudioEvent::ae_destroyed_source, source_handler());
        bound_ = false;
    }
}

void Audio::suspend() {
    if (!open()) return;
    // With no context current, `live()` is false, so ticks and controls skip OpenAL until
    // `resume`.
    alcSuspendContext(context_of(context));
    alcMakeContextCurrent(nullptr);
    suspended_ = true;
}

void Audio::resume() {
    // A resume without a suspend does nothing.
    if (!open() || !suspended_) return;
    alcProcessContext(context_of(context));
    alcMakeContextCurrent(context_of(context));
    suspended_ = false;
}

std::shared_ptr<ALSound> Audio::snd_of(Handle handle) const {
    // An empty Handle gives no sound.
    if (!handle) return nullptr;
    auto at = instances.find(*handle);
    return at == instances.end() ? nullptr : at->second;
}

std::shared_ptr<api::Promise> Audio::data_from_load(const std::optional<std::string>& path,
                                                    bool is_stream,
                                                    std::optional<types::AudioFormatType> format) {
    // The check is null without a device, so loads then accept every record.
    return core::native::audio::NativeAudioData::data_from_load(app, path, is_stream, format,
                                                                playable_check());
}

std::shared_ptr<api::Promise> Audio::data_from_bytes(const std::optional<std::string>& id,
                                                     const std::shared_ptr<View>& bytes,
                                                     std::optional<types::AudioFormatType> format) {
    return core::native::audio::NativeAudioData::data_from_bytes(app, id, bytes, format,
                                                                 playable_check());
}

std::function<std::optional<std::string>(const types::AudioData&)> Audio::playable_check() const {
    // Without a device nothing plays, and every record is taken as read.
    if (!open()) return nullptr;
    // `formats` is captured by copy, so the check keeps working after the module shuts down.
    return [formats = formats](const types::AudioData& data) {
        return unplayable_by(formats, data.channels, data.channel_mask);
    };
}

Audio::Handle Audio::play(const Source& source, double volume, bool paused) {
    return start(source, volume, paused, false);
}

Audio::Handle Audio::loop(const Source& source, double volume, bool paused) {
    Handle handle = start(source, volume, paused, true);
    // -1 and an empty handle pass through unchanged.
    if (handle == -1 || !handle) return handle;
    // The empty step only checks OpenAL once more; an error there ends the sound, and the loop
    // answers -1.
    return on_sound(*handle, "loop", [] {}) ? handle : Handle(-1);
}

Audio::Handle Audio::start(const Source& source, double volume, bool paused, bool looping) {
    api::Debug::assert_not_null(source, "_source");
    api::Debug::assert_not_null(source->data, "_source.data");
    refuse_unless(finite_float(volume), "volume is a finite float", "volume", volume);
    // This comes before the handle is spent, so suspended or deviceless calls use up no handle.
    if (!live()) return -1;
    if (auto why = unplayable(*source->data)) {
        api::Debug::fail("channels have an OpenAL format",
                         "loom / Audio / `" + source->data->id.value_or("null") + "` has " + *why);
    }
    // Spent before anything can fail, so a failed play never reuses it.
    int32_t handle = handle_seq++;
    // An error left by earlier calls is taken up here, so it is not blamed on the new source.
    failed("before play");
    // OpenAL has a fixed number of sources; without one nothing of the sound is made.
    uint32_t name = ALSound::new_source();
    if (failed("play / new source") || name == 0) {
        // A source that was made while an error was flagged is deleted again, so nothing is held.
        if (name != 0) al_delete_source(name);
        return -1;
    }
    std::shared_ptr<systems::audio::AudioInstance> instance = source->instance(handle);
    std::shared_ptr<ALSound> sound;
    // Stream records get a queued ALStream; others get an ALSound on the shared buffer.
    if (source->data->is_stream) {
        sound = std::make_shared<ALStream>(this, source, instance, name);
    } else {
        sound = std::make_shared<ALSound>(this, source, instance, name);
    }
    // Held from here on: a failure below ends it as any sound's does.
    instances[handle] = sound;
    const bool started = on_sound(handle, "play", [&] {
        // Known before the stream fills its queue, and before OpenAL plays a short sound out.
        sound->looping = looping;
        // Only buffered sounds loop in OpenAL; a stream loops by rewinding its data.
        if (looping && !source->data->is_stream) alSourcei(sound->alsource, AL_LOOPING, 1);
        sound->init();
        // A negative volume is clamped to 0 here, as in `volume`.
        alSourcef(sound->alsource, AL_GAIN, static_cast<float>(std::max(volume, 0.0)));
        if (paused) {
            // The source stays in AL_INITIAL, and `held` makes `state_of` report it as paused.
            sound->held = true;
        } else {
            alSourcePlay(sound->alsource);
        }
    });
    return started ? handle : -1;
}

std::shared_ptr<ALSound> Audio::playing(Handle handle) const {
    // While suspended this gives nothing, so controls and reads are ignored then.
    return live() ? snd_of(handle) : nullptr;
}

void Audio::pause(Handle handle) {
    if (auto sound = playing(handle)) {
        // Pause leaves `held` and `stopped` as they are.
        on_sound(*handle, "pause", [&] { alSourcePause(sound->alsource); });
    }
}

void Audio::unpause(Handle handle) {
    if (auto sound = playing(handle)) {
        // Both flags clear, so the state is read from OpenAL again.
        sound->held = false;
        sound->stopped = false;
        on_sound(*handle, "unpause", [&] { alSourcePlay(sound->alsource); });
    }
}

void Audio::stop(Handle handle) {
    if (auto sound = playing(handle)) {
        sound->held = false;
        // With `held` cleared, a sound stopped before it was ever played reads as stopped.
        sound->stopped = true;
        on_sound(*handle, "stop", [&] { alSourceStop(sound->alsource); });
    }
}

void Audio::volume(Handle handle, double value) {
    refuse_unless(finite_float(value), "volume is a finite float", "volume", value);
    if (auto sound = playing(handle)) {
        // A fade may end a little below 0: silence.
        const auto gain = static_cast<float>(std::max(value, 0.0));
        on_sound(*handle, "volume", [&] { alSourcef(sound->alsource, AL_GAIN, gain); });
    }
}

void Audio::pan(Handle handle, double value) {
    refuse_unless(std::isfinite(value), "pan is finite", "pan", value);
    auto sound = playing(handle);
    if (!sound) return;
    // The pan is stored, so `pan_of` answers even while suspended, because it uses `snd_of`.
    sound->pan = value;
    // Value -1 gives x ≈ -1, z = 0; value 0 gives x ≈ 0.00008, z ≈ 1; value 1 gives x = 1, z ≈
    // 0.0002, which keeps the source near the unit circle.
    double x = std::cos((value - 1) * half_pi);
    double z = std::sin((value + 1) * half_pi);
    on_sound(*handle, "pan", [&] {
        alSource3f(sound->alsource, AL_POSITION, static_cast<float>(x), 0.0f,
                   static_cast<float>(z));
    });
}

void Audio::pitch(Handle handle, double value) {
    // A pitch of 0 passes this check.
    refuse_unless(finite_float(value) && value >= 0, "pitch is a finite float >= 0", "pitch",
                  value);
    if (auto sound = playing(handle)) {
        on_sound(*handle, "pitch",
                 [&] { alSourcef(sound->alsource, AL_PITCH, static_cast<float>(value)); });
    }
}

void Audio::position(Handle handle, double seconds) {
    refuse_unless(std::isfinite(seconds) && seconds >= 0, "position is inside the sound",
                  "position", seconds);
    auto sound = playing(handle);
    if (!sound) return;
    // Each sound kind decides its own range; the message adds its length.
    refuse_unless(sound->holds(seconds), "position is inside the sound", "position", seconds,
                  ", the sound lasts " + text::number(sound->length()));
    on_sound(*handle, "position", [&] { sound->position(seconds); });
}

double Audio::volume_of(Handle handle) {
    auto sound = playing(handle);
    // This reads OpenAL, and gives 0 while suspended or for an unknown handle.
    return sound ? al_get_source_float(sound->alsource, AL_GAIN) : 0.0;
}

double Audio::pan_of(Handle handle) {
    auto sound = snd_of(handle);
    return sound ? sound->pan : 0.0;
}

double Audio::pitch_of(Handle handle) {
    auto sound = playing(handle);
    return sound ? al_get_source_float(sound->alsource, AL_PITCH) : 0.0;
}

double Audio::position_of(Handle handle) {
    auto sound = playing(handle);
    return sound ? sound->position_of() : 0.0;
}

types::AudioState Audio::state_of(Handle handle) {
    using types::AudioState;
    auto sound = playing(handle);
    systems::audio::Audio* system = system_of(app);
    // An unknown handle, a missing system or an inactive system all read as invalid.
    if (!sound || !system || !system->active) return AudioState::as_invalid;
    switch (al_get_source_int(sound->alsource, AL_SOURCE_STATE)) {
        case AL_INITIAL:
            // A sound started paused reads as paused; one stopped before playing reads as stopped.
            return sound->held ? AudioState::as_paused : AudioState::as_stopped;
        case AL_STOPPED:
            return AudioState::as_stopped;
        case AL_PLAYING:
            return AudioState::as_playing;
        case AL_PAUSED:
            return AudioState::as_paused;
        default:
            return AudioState::as_invalid;
    }
}

bool Audio::loop_of(Handle handle) {
    auto sound = snd_of(handle);
    return sound && sound->looping;
}

std::shared_ptr<systems::audio::AudioInstance> Audio::instance_of(Handle handle) {
    auto sound = snd_of(handle);
    return sound ? sound->instance : nullptr;
}

void Audio::err(const std::string& reason) {
    // `alGetError` clears the error as it reads it, so each error is reported once.
    ALenum code = alGetError();
    if (code == AL_NO_ERROR) return;
    std::string text = std::to_string(code) + " / " + reason + ": failed with " +
                       loom::openal::ALError::desc(code);
    api::Debug::trace(text, {"Audio", __LINE__, "loom.modules.openal.Audio", "err"});
    throw Failure(text);
}

bool Audio::failed(const std::string& reason) {
    // The throw is turned into a bool, and the error is used up either way.
    try {
        err(reason);
        return false;
    } catch (const Failure&) {
        return true;
    }
}

uint32_t Audio::al_gen_buffer() {
    ALuint name = 0;
    alGenBuffers(1, &name);
    return name;
}

uint32_t Audio::al_gen_source() {
    ALuint name = 0;
    alGenSources(1, &name);
    return name;
}

void Audio::al_delete_buffer(uint32_t buffer) {
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
}

void Audio::al_delete_source(uint32_t source) {
    ALuint name = source;
    alDeleteSources(1, &name);
}

void Audio::al_buffer_bytes(uint32_t buffer, int32_t format, int32_t frequency,
                            const View& bytes, int32_t offset, int32_t size) {
    // A zero-byte upload still passes a non-null pointer.
    static const uint8_t empty = 0;
    std::span<const uint8_t> window = bytes.window();
    // `offset` counts from the start of the backing buffer. Example: byteOffset 100, offset 150
    // and a 200-byte window give start 50 and 150 usable bytes, so a size of 400 uploads 150. A
    // start outside the window falls back to 0, and a negative size uploads nothing.
    int64_t start = offset - bytes.byteOffset;
    if (start < 0 || start > static_cast<int64_t>(window.size())) start = 0;
    int64_t usable = static_cast<int64_t>(window.size()) - start;
    int64_t count = size < 0 ? 0 : std::min<int64_t>(size, usable);
    const uint8_t* data = count > 0 ? window.data() + start : &empty;
    alBufferData(buffer, format, data, static_cast<ALsizei>(count), frequency);
}

int32_t Audio::al_get_buffer_int(uint32_t buffer, int32_t parameter) {
    ALint value = 0;
    alGetBufferi(buffer, parameter, &value);
    return value;
}

double Audio::al_get_source_float(uint32_t source, int32_t parameter) {
    ALfloat value = 0;
    alGetSourcef(source, parameter, &value);
    return value;
}

int32_t Audio::al_get_source_int(uint32_t source, int32_t parameter) {
    ALint value = 0;
    alGetSourcei(source, parameter, &value);
    return value;
}

void Audio::al_queue_buffer(uint32_t source, uint32_t buffer) {
    ALuint name = buffer;
    alSourceQueueBuffers(source, 1, &name);
}

uint32_t Audio::al_unqueue_buffer(uint32_t source) {
    ALuint name = 0;
    // When nothing can be taken off the queue, `name` stays 0.
    alSourceUnqueueBuffers(source, 1, &name);
    return name;
}

}  // namespace loom::modules::openal
