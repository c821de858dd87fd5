/*
 * Gives each FOVType its printable name, and prints a value outside the enum as its underlying
 * number.
 */
#include "render/FOVType.h"

namespace pigment {

std::string to_string(FOVType value) {
    switch (value) {
        case FOVType::vertical:
            return "FOVType.vertical";
        case FOVType::horizontal:
            return "FOVType.horizontal";
    }
    return std::to_string(static_cast<int32_t>(value));
}

}  // namespace pigment
