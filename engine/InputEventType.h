#pragma once

#include <cstdint>
#include <string>

namespace kiln {

// Which sort of device event fired a named input.
enum class InputEventType : int32_t { unknown = 0, mouse = 1, touch = 2, key = 3, gamepad = 4 };

// The value's name ("touch"); a value without a name prints as its number.
std::string to_string(InputEventType value);
// The name after the kind's ("InputEventType.touch").
std::string qualified_text(InputEventType value);

}  // namespace kiln
