/*
 * Turns a size mode into its display name, or into its decimal number when the mode holds no named
 * value.
 */
#include "engine/SizeMode.h"

namespace kiln {

std::string to_string(SizeMode mode) {
    switch (mode) {
        case SizeMode::fit:
            return "SizeMode.fit";
        case SizeMode::cover:
            return "SizeMode.cover";
        case SizeMode::contain:
            return "SizeMode.contain";
    }
    return std::to_string(static_cast<int32_t>(mode));
}

}  // namespace kiln
