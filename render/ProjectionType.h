#pragma once

#include <cstdint>
#include <string>

namespace pigment {

// How a camera turns view coordinates into clip coordinates; `custom` leaves the projection
// matrix to the caller.
enum class ProjectionType : int32_t { ortho = 0, perspective = 1, custom = 2 };

// "ProjectionType.ortho" and so on; a value without a name prints as its number.
std::string to_string(ProjectionType value);

}  // namespace pigment
