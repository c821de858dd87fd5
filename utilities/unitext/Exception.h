#pragma once

#include <cstdint>

#include "platform/Thrown.h"

namespace kiln::utils::unitext {

// The code-point library's error values. Each carries one integer: the
// offending code point, or the byte offset of the ill-formed sequence.
class Exception : public loom::TaggedError {
public:
    enum class Kind : int32_t { InvalidCodePoint = 0, InvalidCodeUnitSequence = 1 };

    static Exception InvalidCodePoint(int32_t code_point) {
        return Exception(Kind::InvalidCodePoint, code_point);
    }
    static Exception InvalidCodeUnitSequence(int32_t offset) {
        return Exception(Kind::InvalidCodeUnitSequence, offset);
    }

    Kind kind() const { return kind_; }
    int32_t value() const { return value_; }

private:
    Exception(Kind kind, int32_t value);

    Kind kind_;
    int32_t value_;
};

}  // namespace kiln::utils::unitext
