#pragma once

#include <cstdint>
#include <string>

namespace loom::openal {

// The texts of OpenAL's state-machine error codes, as the audio code reports them.
class ALError {
public:
    static constexpr const char* INVALID_NAME = "AL.INVALID_NAME: Invalid parameter name";
    static constexpr const char* INVALID_ENUM = "AL.INVALID_ENUM: Invalid enum value";
    static constexpr const char* INVALID_VALUE = "AL.INVALID_VALUE: Invalid parameter value";
    static constexpr const char* INVALID_OPERATION =
        "AL.INVALID_OPERATION: Illegal operation or call";
    static constexpr const char* OUT_OF_MEMORY = "AL.OUT_OF_MEMORY: OpenAL has run out of memory";

    // Every code without a text of its own, 0 included, reads as no error.
    static std::string desc(int32_t code);
};

// The texts of OpenAL's device and context error codes.
class ALCError {
public:
    static constexpr const char* NO_ERROR = "ALC.NO_ERROR: No Error";
    static constexpr const char* INVALID_DEVICE =
        "ALC.INVALID_DEVICE: Invalid device (or no device?)";
    static constexpr const char* INVALID_CONTEXT =
        "ALC.INVALID_CONTEXT: Invalid context (or no context?)";
    static constexpr const char* INVALID_ENUM = "ALC.INVALID_ENUM: Invalid enum value";
    static constexpr const char* INVALID_VALUE = "ALC.INVALID_VALUE: Invalid param value";
    static constexpr const char* OUT_OF_MEMORY = "ALC.OUT_OF_MEMORY: OpenAL has run out of memory";
    static constexpr const char* UNKNOWN_ERROR = "ALC.NO_ERROR: Unknown Error";

    // An unknown code reads as UNKNOWN_ERROR followed by " (<code>)".
    static std::string desc(int32_t code);
};

}  // namespace loom::openal
