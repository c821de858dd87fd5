#pragma once

#include <cstdint>

#include "platform/core/Runtime.h"

namespace loom::core::native {

// The base runtime module: the work every runtime shares (naming the
// operating system, making the program's folder the working folder) and
// defaults that only log. Its `run` dispatches a single tick, so a core on it
// starts, ticks once and shuts down.
class Runtime : public core::Runtime {
public:
    // Sets the core's `os` and `platform`, then makes the IO module's
    // `app_path` the working folder unless it is empty.
    explicit Runtime(Loom* app);

    // The platform clock's reading when the runtime module started; every
    // platform timestamp counts from it. The base module leaves it at 0, a
    // module that owns the real start records it.
    static double timestamp_start;
    // Seconds since `timestamp_start`.
    static double timestamp();

    bool run() override;
    void ready() override;
    void shutdown(bool immediate = false) override;
    bool window_grab(bool enable) override;
    bool window_fullscreen(bool enable, bool true_fullscreen = false) override;
    double window_device_pixel_ratio() override;
    int32_t window_width() override;
    int32_t window_height() override;
};

}  // namespace loom::core::native
