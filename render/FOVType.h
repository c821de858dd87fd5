#pragma once

#include <cstdint>
#include <string>

namespace pigment {

// What a camera's `fov` measures: the vertical angle itself, or the horizontal one, from
// which the vertical angle follows through the aspect ratio.
enum class FOVType : int32_t { vertical = 0, horizontal = 1 };

// "FOVType.vertical" or "FOVType.horizontal"; a value without a name prints as its number.
std::string to_string(FOVType value);

}  // namespace pigment
