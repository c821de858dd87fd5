#pragma once

#include <cstdint>
#include <string>

namespace kiln {

// What a gamepad event reports.
enum class GamepadEventType : int32_t {
    unknown = 0,
    axis = 1,
    button = 2,
    device_added = 3,
    device_removed = 4,
    device_remapped = 5
};

// The value's name ("button"); a value without a name prints as its number.
std::string to_string(GamepadEventType value);
// The name after the kind's ("GamepadEventType.button").
std::string qualified_text(GamepadEventType value);

}  // namespace kiln
