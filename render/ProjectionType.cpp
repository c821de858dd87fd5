/*
 * Turns a ProjectionType into a printable name.
 */
#include "render/ProjectionType.h"

namespace pigment {

std::string to_string(ProjectionType value) {
    switch (value) {
        case ProjectionType::ortho:
            return "ProjectionType.ortho";
        case ProjectionType::perspective:
            return "ProjectionType.perspective";
        case ProjectionType::custom:
            return "ProjectionType.custom";
    }
    // Reached for values outside the three enumerators; for example, 7 gives "7".
    return std::to_string(static_cast<int32_t>(value));
}

}  // namespace pigment
