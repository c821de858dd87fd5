#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/GamepadEventType.h"
#include "engine/InteractState.h"

namespace kiln {

// A gamepad axis motion, button press or release, or device change, refilled
// in place.
struct GamepadEvent {
    double timestamp = 0;
    std::optional<GamepadEventType> type;
    std::optional<InteractState> state;
    int32_t gamepad = 0;
    // -1 unless a button event.
    int32_t button = 0;
    // -1 unless an axis event.
    int32_t axis = 0;
    double value = 0;
    // The device's identifier, for device events only.
    std::optional<std::string> id;

    void set_axis(int32_t gamepad, int32_t axis, double value, double timestamp);
    void set_button(int32_t gamepad, int32_t button, double value, InteractState state,
                    double timestamp);
    void set_device(int32_t gamepad, std::string id, GamepadEventType type, double timestamp);
};

}  // namespace kiln
