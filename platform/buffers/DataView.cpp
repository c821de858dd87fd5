/*
 * Reads and writes fixed-width numbers at byte positions relative to a window of a shared buffer.
 * The constructor checks the window against the buffer and stores it. Each accessor adds
 * byteOffset_ to its position and goes through load_element or store_element, whose checks compare
 * against the whole buffer. The signed 16-bit pair instead goes through ArrayBufferIO, after
 * `absolute` turns the window-relative position into an int32 buffer position. Setters narrow
 * their value to the width being stored.
 */
#include "platform/buffers/DataView.h"

#include "platform/api/Debug.h"
#include "platform/buffers/ArrayBufferIO.h"
#include "platform/buffers/Element.h"
#include "platform/buffers/TAError.h"

namespace loom::api::buffers {

DataView::DataView(std::shared_ptr<ArrayBuffer> buffer, std::optional<int32_t> byteOffset,
                   std::optional<int32_t> byteLength) {
    Debug::assert_not_null(buffer, "buffer");
    int64_t size = buffer->byteLength();
    // Without an offset the window starts at byte 0. An offset equal to the buffer size is allowed
    // and gives an empty window by default.
    int64_t offset = byteOffset.value_or(0);
    if (offset < 0) throw TAError::RangeError("DataView: byteOffset can't be negative");
    if (offset > size)
        throw TAError::RangeError("DataView: byteOffset is past the buffer byte length");
    // Without a length the window runs to the buffer's end: a 16-byte buffer at offset 4 gives 12
    // bytes.
    int64_t length = byteLength.has_value() ? *byteLength : size - offset;
    if (length < 0) throw TAError::RangeError("DataView: specified byteLength must be positive");
    if (offset + length > size)
        throw TAError::RangeError("DataView: specified range would exceed the given buffer");
    buffer_ = std::move(buffer);
    byteOffset_ = static_cast<int32_t>(offset);
    byteLength_ = static_cast<int32_t>(length);
}

template <class T>
T DataView::get(int32_t p) const {
    // The sum is taken in 64 bits so it cannot wrap. checked_bytes rejects a negative result or
    // one past the buffer.
    return load_element<T>(buffer_.get(), static_cast<int64_t>(byteOffset_) + p);
}

template <class T>
void DataView::put(int32_t p, T value) {
    store_element(buffer_.get(), static_cast<int64_t>(byteOffset_) + p, value);
}

// 16-bit values go through the buffer-level helpers, whose positions are
// absolute; a sum outside the 32-bit range can only be outside the buffer.
namespace {

// Only the upper bound is checked here. A negative sum passes through and is rejected by
// checked_bytes inside ArrayBufferIO.
int32_t absolute(int32_t byteOffset, int32_t p) {
    int64_t position = static_cast<int64_t>(byteOffset) + p;
    if (position > INT32_MAX) throw TAError::RangeError("access outside the buffer");
    return static_cast<int32_t>(position);
}

}  // namespace

int32_t DataView::getInt8(int32_t p) const {
    return get<int8_t>(p);
}
int32_t DataView::getInt16(int32_t p) const {
    return ArrayBufferIO::getInt16(*buffer_, absolute(byteOffset_, p));
}
int32_t DataView::getInt32(int32_t p) const {
    return get<int32_t>(p);
}
int32_t DataView::getUint8(int32_t p) const {
    return get<uint8_t>(p);
}
int32_t DataView::getUint16(int32_t p) const {
    return get<uint16_t>(p);
}
uint32_t DataView::getUint32(int32_t p) const {
    return get<uint32_t>(p);
}
double DataView::getFloat32(int32_t p) const {
    // A float widens to double exactly.
    return get<float>(p);
}
double DataView::getFloat64(int32_t p) const {
    return get<double>(p);
}

void DataView::setInt8(int32_t p, int32_t value) {
    // Storing -1 writes byte 0xFF, which getInt8 reads back as -1 and getUint8 as 255.
    put(p, static_cast<uint8_t>(value));
}
void DataView::setInt16(int32_t p, int32_t value) {
    ArrayBufferIO::setInt16(*buffer_, absolute(byteOffset_, p), value);
}
void DataView::setInt32(int32_t p, int32_t value) {
    put(p, value);
}
void DataView::setUint8(int32_t p, int32_t value) {
    put(p, static_cast<uint8_t>(value));
}
void DataView::setUint16(int32_t p, int32_t value) {
    put(p, static_cast<uint16_t>(value));
}
void DataView::setUint32(int32_t p, uint32_t value) {
    put(p, value);
}
void DataView::setFloat32(int32_t p, double value) {
    // to_float avoids undefined behaviour for doubles outside the single range.
    put(p, to_float(value));
}
void DataView::setFloat64(int32_t p, double value) {
    put(p, value);
}

}  // namespace loom::api::buffers
