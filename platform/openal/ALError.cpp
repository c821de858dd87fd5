/*
 * Maps OpenAL error codes to fixed texts; the AL and ALC tables share the values 0xA001 to 0xA005
 * but give them different meanings.
 */
#include "platform/openal/ALError.h"

namespace loom::openal {

std::string ALError::desc(int32_t code) {
    switch (code) {
        case 0xA001: return INVALID_NAME;
        case 0xA002: return INVALID_ENUM;
        case 0xA003: return INVALID_VALUE;
        case 0xA004: return INVALID_OPERATION;
        case 0xA005: return OUT_OF_MEMORY;
        default: return "AL.NO_ERROR: No Error";
    }
}

std::string ALCError::desc(int32_t code) {
    switch (code) {
        case 0: return NO_ERROR;
        case 0xA001: return INVALID_DEVICE;
        case 0xA002: return INVALID_CONTEXT;
        case 0xA003: return INVALID_ENUM;
        case 0xA004: return INVALID_VALUE;
        case 0xA005: return OUT_OF_MEMORY;
        // The code is appended in decimal, so 0xA006 reads as "(40966)".
        default: return std::string(UNKNOWN_ERROR) + " (" + std::to_string(code) + ")";
    }
}

}  // namespace loom::openal
