#pragma once

#include <cstdint>
#include <string>

namespace loom {
class Loom;
}

namespace loom::core {

// The runtime module: the window, the event loop and the platform events of
// the platform core. The core constructs it, calls `ready` on its ready event,
// `run` as the last step of its start-up, and `shutdown` from its shutdown.
class Runtime {
public:
    virtual ~Runtime() = default;

    std::string name;
    Loom* app = nullptr;

    // Creates the window and the context from the core's configuration.
    virtual void ready() = 0;
    // Runs the main loop; true when it ended normally.
    virtual bool run() = 0;
    virtual void shutdown(bool immediate = false) = 0;
    // True when the grab took effect.
    virtual bool window_grab(bool enable) = 0;
    virtual bool window_fullscreen(bool enable, bool true_fullscreen = false) = 0;
    virtual double window_device_pixel_ratio() = 0;
    // Pixels.
    virtual int32_t window_width() = 0;
    virtual int32_t window_height() = 0;
    // Shows the frame drawn into the window's back buffer; nothing without a window.
    virtual void window_swap() {}
    // True when the program was asked to quit (a signal, say) and the request
    // waits for the loop; start-up asks between its long steps.
    virtual bool quit_requested() { return false; }
};

}  // namespace loom::core
