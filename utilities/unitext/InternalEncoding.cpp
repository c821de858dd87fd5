/*
 * Forwards each byte-offset operation on internal-encoding texts straight to the Utf8 functions,
 * so their results and errors are the Utf8 ones; only the backward step and the boolean validity
 * check add logic.
 */
#include "utilities/unitext/InternalEncoding.h"

#include "utilities/unitext/Exception.h"

namespace kiln::utils::unitext {

std::string InternalEncoding::get_internalEncoding() {
    return "UTF-8";
}

int32_t InternalEncoding::codeUnitAt(const std::string& s, int32_t index) {
    return Utf8::codeUnitAt(s, index);
}

int32_t InternalEncoding::codePointAt(const std::string& s, int32_t index) {
    return Utf8::codePointAt(s, index);
}

std::string InternalEncoding::charAt(const std::string& s, int32_t index) {
    return Utf8::charAt(s, index);
}

int32_t InternalEncoding::codePointCount(const std::string& s, int32_t beginIndex,
                                         int32_t endIndex) {
    return Utf8::codePointCount(s, beginIndex, endIndex);
}

int32_t InternalEncoding::codePointWidthAt(const std::string& s, int32_t index) {
    return Utf8::codePointWidthAt(s, index);
}

int32_t InternalEncoding::codePointWidthBefore(const std::string& s, int32_t index) {
    return Utf8::codePointWidthBefore(s, index);
}

int32_t InternalEncoding::offsetByCodePoints(const std::string& s, int32_t index,
                                             int32_t numCodePoints) {
    return Utf8::offsetByCodePoints(s, index, numCodePoints);
}

// Negates the count and lets offsetByCodePoints pick the direction: 3 steps back three code points
// and -2 steps forward two. INT32_MIN has no negation, so it becomes a forward step of INT32_MAX.
int32_t InternalEncoding::backwardOffsetByCodePoints(const std::string& s, int32_t index,
                                                     int32_t numCodePoints) {
    return Utf8::offsetByCodePoints(s, index,
                                    numCodePoints == INT32_MIN ? INT32_MAX : -numCodePoints);
}

std::string InternalEncoding::fromCodePoint(int32_t code_point) {
    return Utf8::fromCodePoint(code_point);
}

void InternalEncoding::validate(const std::string& s) {
    Utf8::validate(s);
}

// validate throws InvalidCodeUnitSequence at the first ill-formed sequence, which becomes false
// here; any other error kind is rethrown, and an empty text is valid.
bool InternalEncoding::isValidString(const std::string& s) {
    try {
        validate(s);
        return true;
    } catch (const Exception& e) {
        if (e.kind() != Exception::Kind::InvalidCodeUnitSequence) throw;
        return false;
    }
}

}  // namespace kiln::utils::unitext
