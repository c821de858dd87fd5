#pragma once

#include <cstdint>
#include <functional>

namespace kiln::tween {

// How the tween clock reaches the engine, which sits above this floor: the engine fills it
// when it is made and empties it when it goes. Tests without an engine may fill it themselves.
struct TickSource {
    // Subscribes a handler to the engine's tick-start event.
    std::function<void(std::function<void()>)> subscribe;
    // The engine's current frame delta, in seconds.
    std::function<double()> frame_delta;

    // The source in use; empty while there is no engine.
    static const TickSource& current();
    // Installs `source`; a new source counts as a new engine, to which the clock subscribes
    // again.
    static void set(TickSource source);
    // Counts the sources installed so far.
    static uint64_t generation();
};

}  // namespace kiln::tween
