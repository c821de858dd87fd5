#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace loom::types {

// An axis move, a button press or release, or a device change. Each setter
// clears the fields that belong to the other kinds.
struct GamepadEvent {
    GamepadEventType type = GamepadEventType::ge_unknown;
    int32_t gamepad = 0;
    std::optional<int32_t> axis;
    std::optional<int32_t> button;
    std::optional<double> value;  // the axis position or button value
    std::optional<std::string> device_id;
    std::optional<GamepadDeviceEventType> device_event;

    void set_axis(int32_t gamepad, int32_t axis, double value);
    // `type` is ge_down or ge_up.
    void set_button(GamepadEventType type, int32_t gamepad, int32_t button, double value);
    void set_device(int32_t gamepad, std::string device_id, GamepadDeviceEventType device_event);
    std::string to_string() const;
};

}  // namespace loom::types
