#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "platform/api/Handler.h"
#include "platform/modules/interfaces/Audio.h"

namespace loom::types {
class AudioData;
}

namespace loom::modules::openal {

class ALSound;

// The audio module over OpenAL: the default device and one current context,
// one sound per handle (buffered or streamed), advanced on every tick and
// ended at the tick after OpenAL reports it stopped, and one shared buffer
// per buffered source. Without a device it stays inactive and never calls
// OpenAL: every play answers -1.
//
// Values OpenAL would refuse are refused at the call. An OpenAL error raised
// while the module works on one sound ends that sound (its end and destroyed
// events, its source deleted); nothing of it reaches the caller.
class Audio : public interfaces::Audio {
public:
    // The OpenAL error thrown by the checks inside one sound's steps, which the module catches
    // to end that sound.
    class Failure : public TextError {
    public:
        using TextError::TextError;
    };

    explicit Audio(Loom* app);

    // The device opened; none is the default one. Tests name one that does
    // not exist to run without a device.
    static std::optional<std::string> device_name;

    // A device opened elsewhere, with the attributes its context is made with
    // (zero-ended); used instead of `device_name` when set. Tests give a
    // loopback device here, which mixes only when they ask it to.
    struct OpenedDevice {
        void* device = nullptr;
        std::vector<int32_t> context_attributes;
    };
    static std::function<OpenedDevice()> open_device;

    // The pan's factor: this decimal, not a quarter turn.
    static constexpr double half_pi = 1.5707;

    // OpenAL's device and context, opaque here.
    void* device = nullptr;
    void* context = nullptr;
    int32_t handle_seq = 0;
    std::map<int32_t, std::shared_ptr<ALSound>> instances;
    // A buffered source's one OpenAL buffer. The entry names its source weakly: an entry whose
    // source has gone (dropped without `destroy`) is stale, whatever now lives at its address.
    struct SharedBuffer {
        std::weak_ptr<const systems::audio::AudioSource> source;
        uint32_t name = 0;
    };
    std::map<const systems::audio::AudioSource*, SharedBuffer> buffers;
    // The OpenAL format of 16-bit samples for each channel count the device plays: mono and
    // stereo, and the multichannel layouts (4, 6, 7 and 8 channels) where it offers them, asked
    // of it when it is opened. Empty without a device.
    std::map<int32_t, int32_t> formats;
    // The format for the channel count, or 0 when the device has none.
    int32_t format_of(int32_t channels) const;
    // Why the device cannot play the record's channels ("3 channels; the device plays 1, 2,
    // 4, 6, 7 or 8 channels"; "6 channels with channel mask 0x707; the device plays 6 channels
    // with mask 0x3F or 0x60F"), or nothing.
    std::optional<std::string> unplayable(const types::AudioData& data) const;

    // Ready binds the destroy handlers on the audio system; a tick advances
    // every sound while the system is active.
    void onevent(const types::SystemEvent& event) override;
    void on_instance_destroyed(Handle handle);
    void on_source_destroyed(systems::audio::AudioSource* source);
    void shutdown() override;
    void suspend() override;
    void resume() override;

    std::shared_ptr<ALSound> snd_of(Handle handle) const;
    // The source's shared buffer, or 0 when it has none yet; a stale entry at its address is
    // deleted first.
    uint32_t buffer_of(const Source& source);
    void keep_buffer(const Source& source, uint32_t name);

    // The readers' records; with a device, one of a channel count or channel mask it cannot
    // play is refused, the rejection naming the file and `unplayable`'s reason.
    std::shared_ptr<api::Promise> data_from_load(
        const std::optional<std::string>& path, bool is_stream = false,
        std::optional<types::AudioFormatType> format = std::nullopt) override;
    std::shared_ptr<api::Promise> data_from_bytes(
        const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
        std::optional<types::AudioFormatType> format = std::nullopt) override;

    // "_source was null", "_source.data was null", a volume refused as `volume` refuses it;
    // -1 without a device or while suspended; a channel count the device cannot play is refused
    // (an assertion naming the sound's id and `unplayable`'s reason). A play that OpenAL fails
    // (no free source, among others) answers -1 after tracing the error, and holds nothing; its
    // handle is spent.
    Handle play(const Source& source, double volume, bool paused) override;
    Handle loop(const Source& source, double volume, bool paused) override;
    void pause(Handle handle) override;
    void unpause(Handle handle) override;
    void stop(Handle handle) override;
    // Below 0 is taken as 0; a value that is not a finite float is refused (an assertion that
    // names it) and changes nothing.
    void volume(Handle handle, double value) override;
    // Places the source on the unit circle from the left (-1) through the
    // front (0) to the right (1). A value that is not finite is refused.
    void pan(Handle handle, double value) override;
    // A value below 0 or not a finite float is refused.
    void pitch(Handle handle, double value) override;
    // A time outside the sound (before its start, past its last sample frame; a stream's
    // runs to its end) is refused.
    void position(Handle handle, double seconds) override;
    double volume_of(Handle handle) override;
    double pan_of(Handle handle) override;
    double pitch_of(Handle handle) override;
    double position_of(Handle handle) override;
    // A sound started paused reads as paused until it is unpaused or stopped.
    types::AudioState state_of(Handle handle) override;
    bool loop_of(Handle handle) override;
    std::shared_ptr<systems::audio::AudioInstance> instance_of(Handle handle) override;

    // Throws (and traces) "<code> / <reason>: failed with <text>" as a Failure when OpenAL
    // holds an error.
    void err(const std::string& reason);
    // Takes the error OpenAL holds, tracing its text as `err` does; true when there was one.
    bool failed(const std::string& reason);

    // One-name OpenAL calls.
    static uint32_t al_gen_buffer();
    static uint32_t al_gen_source();
    static void al_delete_buffer(uint32_t buffer);
    static void al_delete_source(uint32_t source);
    // Uploads `size` bytes of `bytes` from `offset`; never reads past the view.
    static void al_buffer_bytes(uint32_t buffer, int32_t format, int32_t frequency,
                                const View& bytes, int32_t offset, int32_t size);
    static int32_t al_get_buffer_int(uint32_t buffer, int32_t parameter);
    static double al_get_source_float(uint32_t source, int32_t parameter);
    static int32_t al_get_source_int(uint32_t source, int32_t parameter);
    static void al_queue_buffer(uint32_t source, uint32_t buffer);
    // The name taken off the queue, or 0 when none could be taken.
    static uint32_t al_unqueue_buffer(uint32_t source);

private:
    // The check of every record the module's loads make, or none without a device.
    std::function<std::optional<std::string>(const types::AudioData&)> playable_check() const;
    // Open and not shut down.
    bool open() const { return active && context != nullptr; }
    // Open with the context current: the only state in which OpenAL is called unasked, also
    // when the system's flag was forced on while the window is minimised.
    bool live() const { return open() && !suspended_; }
    Handle start(const Source& source, double volume, bool paused, bool looping);
    // The sound of a handle while OpenAL may be called, else none.
    std::shared_ptr<ALSound> playing(Handle handle) const;
    void tick_pass();
    // Ends a sound whose instance was destroyed without telling the module (its source has
    // no app to carry the event).
    void drop(int32_t handle, const std::shared_ptr<ALSound>& sound);
    // Ends a sound as when it stops: its end event, its instance's destroy (whose event
    // deletes its source), or the drop when no event reaches the module.
    void finish(int32_t handle, const std::shared_ptr<ALSound>& sound);
    // Runs `step` on the sound of `handle` and checks OpenAL under `reason`; an OpenAL error
    // (thrown by a check inside, or left for the one after) ends that sound. An error left by
    // calls outside every sound is traced first, as no sound's. False when the sound ended.
    template <class Step>
    bool on_sound(int32_t handle, const std::string& reason, Step step);
    // Whether the sound has stopped, also for a source without an app.
    bool ended(int32_t handle, ALSound& sound);
    // Deletes the buffers of sources that have gone.
    void drop_stale_buffers();
    void delete_buffer(uint32_t name);
    // The destroy handlers bound on the audio system.
    api::Handler<void(Handle)> instance_handler();
    api::Handler<void(systems::audio::AudioSource*)> source_handler();
    // Runs `step` with the context current, also while suspended.
    template <class Step>
    void with_context(Step step);

    bool suspended_ = false;
    bool bound_ = false;
};

}  // namespace loom::modules::openal
