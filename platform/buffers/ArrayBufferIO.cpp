/*
 * Reads and writes 16-bit values at absolute byte positions through the checked load_element and
 * store_element helpers. The big-endian pair swaps the two bytes after the little-endian load and
 * before the little-endian store.
 */
#include "platform/buffers/ArrayBufferIO.h"

#include "platform/buffers/Element.h"

namespace loom::api::buffers {

namespace {

uint16_t swapped(uint16_t value) {
    // The shift works on the promoted int, so 0x1234 gives 0x123400 | 0x12 = 0x123412, and the
    // cast keeps 0x3412.
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

}  // namespace

int32_t ArrayBufferIO::getInt16(const ArrayBuffer& buffer, int32_t byteOffset) {
    return load_element<int16_t>(&buffer, byteOffset);
}

void ArrayBufferIO::setInt16(ArrayBuffer& buffer, int32_t byteOffset, int32_t value) {
    // The cast keeps the low 16 bits, so 70000 is stored as 4464.
    store_element(&buffer, byteOffset, static_cast<uint16_t>(value));
}

int32_t ArrayBufferIO::getInt16_BE(const ArrayBuffer& buffer, int32_t byteOffset) {
    // Bytes FF FE load as 0xFEFF, swap to 0xFFFE, and read back as int16 -2.
    return static_cast<int16_t>(swapped(load_element<uint16_t>(&buffer, byteOffset)));
}

void ArrayBufferIO::setInt16_BE(ArrayBuffer& buffer, int32_t byteOffset, int32_t value) {
    store_element(&buffer, byteOffset, swapped(static_cast<uint16_t>(value)));
}

}  // namespace loom::api::buffers
