#pragma once

namespace kiln {
struct GamepadEvent;
}

namespace utils {

// The latest tilt reading, one value per axis, taken from gamepad axis events. Nothing in the
// game connects `onaccel` to an event source, so the readings stay 0 unless it is called.
class Accelerometer {
public:
    Accelerometer() = delete;

    static inline double x = 0;
    static inline double y = 0;
    static inline double z = 0;

    static void init() {}
    // Axes 0, 1 and 2 set x, y and z; other axes and other kinds of event change nothing.
    static void onaccel(const kiln::GamepadEvent& event);
    // Unbinds `onaccel` from the engine's gamepad axis event.
    static void dispose();
};

}  // namespace utils
