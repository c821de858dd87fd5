/*
 * Free functions on code points held as plain int32 values. cons and snoc encode one code point as
 * UTF-8 and put it before or after a string. The arithmetic wraps modulo 2^32 without any range
 * check, and only create validates a value as a Unicode scalar.
 */
#include "utilities/unitext/CodePoint.h"

#include "utilities/unitext/Exception.h"
#include "utilities/unitext/Unicode.h"
#include "utilities/unitext/Utf8.h"

namespace kiln::utils::unitext::CodePoint {

namespace {
// Unchecked arithmetic wraps rather than overflowing.
int32_t wrap(uint32_t bits) {
    return static_cast<int32_t>(bits);
}
}  // namespace

std::string cons(int32_t code_point, const std::string& text) {
    return Utf8::fromCodePoint(code_point) + text;
}

std::string snoc(const std::string& text, int32_t code_point) {
    return text + Utf8::fromCodePoint(code_point);
}

int32_t addInt(int32_t code_point, int32_t value) {
    // Adds as unsigned, so overflow wraps instead of being undefined: INT32_MAX plus 1 gives
    // INT32_MIN.
    return wrap(static_cast<uint32_t>(code_point) + static_cast<uint32_t>(value));
}

int32_t sub(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t subInt(int32_t code_point, int32_t value) {
    return sub(code_point, value);
}

int32_t create(int32_t value) {
    if (!Unicode::isScalar(value)) throw Exception::InvalidCodePoint(value);
    return value;
}

std::string toString(int32_t code_point) {
    return Utf8::fromCodePoint(code_point);
}

int32_t toInt(int32_t code_point) {
    return code_point;
}

}  // namespace kiln::utils::unitext::CodePoint
