#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>

// OpenAL Soft's back ends mix on a thread of their own in step with real time, so what a test
// sees of a playing sound depends on how soon its own thread runs again. These measure the
// mixing by the output made, and hold it still while a test looks at a sound it has started.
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
    MixerHold() : device_(mixing_device()) { call("alcDevicePauseSOFT"); }
    ~MixerHold() { call("alcDeviceResumeSOFT"); }
    MixerHold(const MixerHold&) = delete;
    MixerHold& operator=(const MixerHold&) = delete;

private:
    void call(const char* name) const {
        auto function = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, name));
        if (function) function(device_);
    }

    ALCdevice* device_;
};

}  // namespace cellarnix::test
