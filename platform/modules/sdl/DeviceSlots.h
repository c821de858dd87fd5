#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace loom::modules::sdl {

// Gamepad numbers for SDL's joystick instance ids. SDL gives a reconnected
// device a new, ever larger instance id, while the input system keeps state
// for sixteen gamepad numbers only; so each device present gets the lowest
// free number, and its number is free again once it is gone. Devices present
// at start arrive in order and keep their SDL numbers.
class DeviceSlots {
public:
    static constexpr int32_t count = 16;

    // The number of a known device, else the lowest free one; none when all
    // sixteen are taken.
    std::optional<int32_t> claim(int32_t instance);
    std::optional<int32_t> find(int32_t instance) const;
    void release(int32_t instance);

private:
    std::map<int32_t, int32_t> slots_;  // instance id to gamepad number
};

}  // namespace loom::modules::sdl
