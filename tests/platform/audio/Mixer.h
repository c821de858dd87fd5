#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/modules/openal/Audio.h"

// OpenAL Soft's back ends mix on a thread of their own in step with real time, so what a test
// sees of a playing sound depends on how soon its own thread runs again. These measure the
// mixing by the output made, hold it still while a test looks at a sound it has started, or
// replace the back end by one that mixes only when the test asks.
namespace cellarnix::test {

// The device of the current context.
inline ALCdevice* mixing_device() {
    return alcGetContextsDevice(alcGetCurrentContext());
}

// Seconds of output the device has mixed since it opened; a thread that runs late catches up.
inline double mixed_seconds() {
    ALCdevice* device = mixing_device();
    auto clock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
        alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    // Without it every wait here would be unbounded.
    if (!clock) throw std::runtime_error("OpenAL has no device clock (ALC_SOFT_device_clock)");
    ALCint64SOFT nanoseconds = 0;
    clock(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return static_cast<double>(nanoseconds) * 1e-9;
}

// Runs `step` every few milliseconds until `done` holds, while the device mixes at most
// `seconds` more of output; false when that output is made first.
inline bool mix_until(const std::function<bool()>& done, double seconds,
                      const std::function<void()>& step = [] {}) {
    const double until = mixed_seconds() + seconds;
    while (!done()) {
        if (mixed_seconds() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        step();
    }
    return true;
}

// Lets the device mix `seconds` more of output.
inline void mix_for(double seconds) {
    const double until = mixed_seconds() + seconds;
    while (mixed_seconds() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// While it lives the device mixes nothing: a sound started stays at its start, playing.
class MixerHold {
public:
    MixerHold()
        : device_(mixing_device()),
          resume_(reinterpret_cast<LPALCDEVICERESUMESOFT>(
              alcGetProcAddress(device_, "alcDeviceResumeSOFT"))) {
        auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        // A hold that held nothing would leave the test racing the mixer unseen.
        if (!pause || !resume_) {
            throw std::runtime_error("OpenAL cannot pause a device (ALC_SOFT_pause_device)");
        }
        pause(device_);
    }
    ~MixerHold() { resume_(device_); }
    MixerHold(const MixerHold&) = delete;
    MixerHold& operator=(const MixerHold&) = delete;

private:
    ALCdevice* device_;
    LPALCDEVICERESUMESOFT resume_;
};

// While it lives, the audio module opens a loopback device (44.1 kHz, 16-bit stereo), which
// mixes only in `render`: sounds move on exactly as far as the test lets them, between its
// ticks.
class LoopbackMixer {
public:
    using OpenAL = loom::modules::openal::Audio;

    LoopbackMixer() {
        OpenAL::open_device = [] {
            auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            if (!open) throw std::runtime_error("OpenAL has no loopback device (ALC_SOFT_loopback)");
            return OpenAL::OpenedDevice{
                open(nullptr),
                {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                 ALC_FREQUENCY, rate, 0}};
        };
    }
    ~LoopbackMixer() { OpenAL::open_device = nullptr; }
    LoopbackMixer(const LoopbackMixer&) = delete;
    LoopbackMixer& operator=(const LoopbackMixer&) = delete;

    // Mixes `seconds` of output on the current context's device.
    static void render(double seconds) {
        ALCdevice* device = mixing_device();
        auto mix = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(device, "alcRenderSamplesSOFT"));
        const auto frames = static_cast<ALCsizei>(seconds * rate);
        std::vector<int16_t> output(2 * static_cast<size_t>(frames));
        mix(device, output.data(), frames);
    }

private:
    static constexpr int32_t rate = 44100;
};

}  // namespace cellarnix::test
