/*
 * Declares the internal-encoding facade as static members only; each is defined by forwarding to
 * Utf8, so offsets are byte offsets, and the template below needs Utf8.h included here.
 */
#pragma once

#include <cstdint>
#include <string>

#include "utilities/unitext/Utf8.h"

namespace kiln::utils::unitext {

// Byte-offset operations on texts held in the system's internal encoding.
class InternalEncoding {
public:
    static std::string get_internalEncoding();

    static int32_t codeUnitAt(const std::string& s, int32_t index);
    static int32_t codePointAt(const std::string& s, int32_t index);
    static std::string charAt(const std::string& s, int32_t index);
    static int32_t codePointCount(const std::string& s, int32_t beginIndex, int32_t endIndex);
    static int32_t codePointWidthAt(const std::string& s, int32_t index);
    static int32_t codePointWidthBefore(const std::string& s, int32_t index);
    static int32_t offsetByCodePoints(const std::string& s, int32_t index, int32_t numCodePoints);
    // Steps back numCodePoints code points from index; a negative count steps forward.
    static int32_t backwardOffsetByCodePoints(const std::string& s, int32_t index,
                                              int32_t numCodePoints);
    static std::string fromCodePoint(int32_t code_point);

    // Kept in the header as a template; throws InvalidCodePoint for a code point above 0x10FFFF.
    template <class Iterable>
    static std::string fromCodePoints(const Iterable& code_points) {
        return Utf8::fromCodePoints(code_points);
    }

    static void validate(const std::string& s);
    static bool isValidString(const std::string& s);
};

}  // namespace kiln::utils::unitext
