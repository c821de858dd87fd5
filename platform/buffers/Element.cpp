/*
 * Bounds-checked byte addressing for the buffers and the double-to-single rounding used by float32
 * stores. Every element load and store reaches memory through checked_bytes.
 */
#include "platform/buffers/Element.h"

#include <cmath>
#include <limits>

#include "platform/buffers/TAError.h"

namespace loom::api::buffers {

const uint8_t* checked_bytes(const ArrayBuffer* buffer, int64_t position, int64_t size) {
    // 64-bit arithmetic: an 8-byte buffer with position 6 and size 4 gives 10, which is above 8
    // and throws.
    if (buffer == nullptr || position < 0 || position + size > buffer->byteLength()) {
        throw TAError::RangeError("access outside the buffer");
    }
    return buffer->data() + position;
}

uint8_t* checked_bytes(ArrayBuffer* buffer, int64_t position, int64_t size) {
    // The mutable overload reuses the const overload's check, so the bounds logic lives in one
    // place.
    checked_bytes(static_cast<const ArrayBuffer*>(buffer), position, size);
    return buffer->data() + position;
}

float to_float(double value) {
    constexpr double max = std::numeric_limits<float>::max();
    // Halfway between the largest single and the next power of two: from
    // there on, round-to-nearest gives an infinity.
    constexpr double overflow = 0x1.ffffffp127;
    // A NaN fails this comparison and is converted directly, staying NaN.
    if (std::fabs(value) > max) {
        // Magnitudes above the single maximum but below the halfway point round down to the
        // maximum. For example, 3.5e38 is past the halfway point and becomes an infinity.
        double limit = std::fabs(value) >= overflow ? std::numeric_limits<double>::infinity() : max;
        return static_cast<float>(std::copysign(limit, value));
    }
    return static_cast<float>(value);
}

}  // namespace loom::api::buffers
