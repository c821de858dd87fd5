#pragma once

#include <cstdint>

#include "platform/buffers/ArrayBuffer.h"

namespace loom::api::buffers {

// Signed 16-bit reads and writes at a byte position of a buffer, counted from
// the buffer's start. Positions outside the buffer are a range error.
class ArrayBufferIO {
  public:
    // Low byte first.
    static int32_t getInt16(const ArrayBuffer& buffer, int32_t byteOffset);
    static void setInt16(ArrayBuffer& buffer, int32_t byteOffset, int32_t value);
    // High byte first.
    static int32_t getInt16_BE(const ArrayBuffer& buffer, int32_t byteOffset);
    static void setInt16_BE(ArrayBuffer& buffer, int32_t byteOffset, int32_t value);
};

}  // namespace loom::api::buffers
