/*
 * Sizes and grows the byte block behind ArrayBuffer without ever shrinking it.
 */
#include "platform/buffers/ArrayBuffer.h"

namespace loom::api::buffers {

// A count of zero or less gives an empty buffer, for example -4 gives 0 bytes.
ArrayBuffer::ArrayBuffer(int32_t byteLength)
    : bytes_(byteLength > 0 ? static_cast<size_t>(byteLength) : 0) {}

std::shared_ptr<ArrayBuffer> ArrayBuffer::create(int32_t byteLength) {
    return std::make_shared<ArrayBuffer>(byteLength);
}

void ArrayBuffer::grow(int32_t byteLength) {
    // A count no larger than the current size leaves the buffer unchanged.
    if (byteLength > this->byteLength()) bytes_.resize(static_cast<size_t>(byteLength), 0);
}

}  // namespace loom::api::buffers
