/*
 * Builds and operates on ArrayBufferView windows over shared ArrayBuffers. The factories either
 * allocate a fresh buffer (fromElements, fromArray, fromView) or share one through `share`
 * (fromBuffer, subarray), which checks offset, alignment and length before it fills the window
 * fields. Element writes dispatch on the view's type code through with_element. Byte counts are
 * worked out in 64 bits and compared with max_bytes before they are narrowed to the int32 fields.
 * Each bounds check compares against the whole buffer's byteLength.
 */
#include "platform/buffers/ArrayBufferView.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Element.h"
#include "platform/buffers/TAError.h"

namespace loom::api::buffers {

namespace {

// The largest byte count an int32 field or buffer size can hold.
constexpr int64_t max_bytes = std::numeric_limits<int32_t>::max();

int64_t size_of(const std::shared_ptr<ArrayBuffer>& buffer) {
    // A missing buffer counts as zero bytes, so any non-empty range checked against it fails
    // instead of dereferencing null.
    return buffer ? buffer->byteLength() : 0;
}

// The view that `fromBuffer` makes; positions are 64-bit so that a sub-view's
// start and size cannot overflow before they are checked.
std::shared_ptr<ArrayBufferView> share(int32_t type, std::shared_ptr<ArrayBuffer> buffer,
                                       int64_t byteOffset, int64_t byteLength) {
    Debug::assert_not_null(buffer, "buffer");
    // The view is created first because the alignment check needs its bytesPerElement.
    auto view = ArrayBufferView::create(type);
    // Zero passes this check.
    if (byteOffset < 0) throw TAError::RangeError("fromBuffer: byte offset must be positive (> 0)");
    // For Float32 (4 bytes), offset 6 leaves remainder 2 and throws, while offset 8 passes.
    if (byteOffset % view->bytesPerElement != 0) {
        throw TAError::RangeError(
            "fromBuffer: byte offset must be aligned with the bytes per element");
    }
    if (byteLength < 0) throw TAError::RangeError("fromBuffer: byte length can't be negative");
    // Both terms are 64-bit, so their sum cannot wrap before the comparison.
    if (byteOffset + byteLength > buffer->byteLength()) {
        throw TAError::RangeError("fromBuffer: specified range would exceed the source buffer");
    }
    view->buffer = std::move(buffer);
    view->byteOffset = static_cast<int32_t>(byteOffset);
    view->byteLength = static_cast<int32_t>(byteLength);
    // A byte length that is not a whole number of elements is truncated: 10 bytes of Float32 give
    // length 2, while byteLength stays 10.
    view->length = view->byteLength / view->bytesPerElement;
    return view;
}

}  // namespace

// The element size is fixed at construction from the type code.
ArrayBufferView::ArrayBufferView(int32_t type) : type(type), bytesPerElement(bytesForType(type)) {}

std::shared_ptr<ArrayBufferView> ArrayBufferView::create(int32_t type) {
    return std::make_shared<ArrayBufferView>(type);
}

std::shared_ptr<ArrayBufferView> ArrayBufferView::fromElements(int32_t type, int32_t elements) {
    auto view = create(type);
    // A negative count becomes an empty view.
    int64_t count = elements > 0 ? elements : 0;
    int64_t bytes = count * view->bytesPerElement;
    // For example, 300 million Float64 elements need 2.4e9 bytes, which is above max_bytes and
    // throws.
    if (bytes > max_bytes)
        throw TAError::RangeError("fromElements: too many elements for one buffer");
    view->buffer = ArrayBuffer::create(static_cast<int32_t>(bytes));
    view->byteLength = static_cast<int32_t>(bytes);
    view->length = static_cast<int32_t>(count);
    return view;
}

std::shared_ptr<ArrayBufferView> ArrayBufferView::fromView(int32_t type,
                                                           const ArrayBufferView& view) {
    // Only a source of the same type code is handled; any other type throws before anything is
    // allocated.
    if (view.type != type) throw TextError("unimplemented");
    // The copy runs from the source's byteOffset to the end of its buffer, not just over its
    // window. For a 16-byte buffer and byteOffset 4, 12 bytes are copied.
    int64_t available = size_of(view.buffer) - view.byteOffset;
    // With no source buffer, any positive byteOffset makes `available` negative and throws. An
    // offset of 0 yields an empty buffer, and the memcpy is skipped.
    if (view.byteOffset < 0 || available < 0)
        throw TAError::RangeError("fromView: view lies outside its buffer");
    auto copy = create(type);
    copy->buffer = ArrayBuffer::create(static_cast<int32_t>(available));
    if (available > 0)
        std::memcpy(copy->buffer->data(), view.buffer->data() + view.byteOffset, available);
    // The length comes from the source view, and byteLength is recomputed from it. It can
    // therefore be shorter than the copied bytes: Int16 length 2 gives byteLength 4 over 12 copied
    // bytes.
    copy->length = view.length;
    copy->byteLength = copy->toByteLength(view.length);
    return copy;
}

std::shared_ptr<ArrayBufferView> ArrayBufferView::fromBuffer(int32_t type,
                                                             std::shared_ptr<ArrayBuffer> buffer,
                                                             int32_t byteOffset,
                                                             int32_t byteLength) {
    return share(type, std::move(buffer), byteOffset, byteLength);
}

std::shared_ptr<ArrayBufferView> ArrayBufferView::fromArray(int32_t type,
                                                            const std::vector<double>& values) {
    // Checked before the size is narrowed to int32. fromElements then checks the byte count.
    if (values.size() > static_cast<size_t>(max_bytes)) {
        throw TAError::RangeError("fromElements: too many elements for one buffer");
    }
    auto view = fromElements(type, static_cast<int32_t>(values.size()));
    view->copyFromArray(values, 0);
    return view;
}

// Codes 2 and 6 map to 2 bytes; 3, 7 and 8 to 4; 9 to 8. Every other code, including type_none,
// int8, uint8 and uint8_clamped, maps to 1.
int32_t ArrayBufferView::bytesForType(int32_t type) {
    switch (type) {
        case type_int16:
        case type_uint16:
            return 2;
        case type_int32:
        case type_uint32:
        case type_float32:
            return 4;
        case type_float64:
            return 8;
        default:
            return 1;
    }
}

std::shared_ptr<ArrayBufferView> ArrayBufferView::subarray(int32_t begin,
                                                           std::optional<int32_t> end) const {
    if (type == type_none) throw TextError("subarray on a blank ArrayBufferView");
    // A negative code or a code above type_float64 gives null rather than an error.
    if (type < type_none || type > type_float64) return nullptr;
    int32_t last = end.value_or(length);
    if (last < begin) throw TAError::RangeError("subarray: end can't be before begin");
    // Element indices are turned into absolute buffer bytes from this view's byteOffset. For an
    // Int32 view at byteOffset 8, subarray(1, 3) starts at byte 12 and spans 8 bytes, giving
    // length 2.
    int64_t start = byteOffset + static_cast<int64_t>(begin) * bytesPerElement;
    int64_t bytes = (static_cast<int64_t>(last) - begin) * bytesPerElement;
    // `share` repeats the non-negative, alignment and buffer-bound checks on the absolute range.
    return share(type, buffer, start, bytes);
}

void ArrayBufferView::set(const ArrayBufferView* view, const std::vector<double>* array,
                          int32_t offset) {
    // Passing both pointers or neither throws.
    if ((view == nullptr) == (array == nullptr)) {
        throw TextError("Invalid .set call. either view, or array must be not-null.");
    }
    if (array != nullptr) {
        copyFromArray(*array, offset);
        return;
    }
    // A view source is copied as raw bytes, with no conversion between element types. Only
    // `offset` is counted in this view's elements.
    int64_t from = view->byteOffset;
    int64_t count = view->byteLength;
    if (from < 0 || count < 0 || from + count > size_of(view->buffer)) {
        throw TAError::RangeError("set: source range lies outside its buffer");
    }
    int64_t to = byteOffset + static_cast<int64_t>(offset) * bytesPerElement;
    if (to < 0) throw TAError::RangeError("set: offset lies before the buffer");
    // The end is checked against max_bytes, not against the current buffer size, because the
    // buffer is grown to fit below.
    if (to + count > max_bytes)
        throw TAError::RangeError("set: range would exceed the largest buffer");
    // An empty copy returns before the buffer assertion, so it succeeds even on a view without a
    // buffer.
    if (count == 0) return;
    Debug::assert_not_null(buffer, "buffer");
    // Grow first (storage may move), then move: the source range is still
    // valid after a grow, and memmove handles an overlap within one buffer.
    buffer->grow(static_cast<int32_t>(to + count));
    std::memmove(buffer->data() + to, view->buffer->data() + from, static_cast<size_t>(count));
}

void ArrayBufferView::copyFromArray(const std::vector<double>& array, int32_t offset) {
    if (type == type_none) throw TextError("copyFromArray on a base type ArrayBuffer");
    // An empty array returns before any range check.
    if (type < type_none || type > type_float64 || array.empty()) return;
    int64_t start = byteOffset + static_cast<int64_t>(offset) * bytesPerElement;
    int64_t bytes = static_cast<int64_t>(array.size()) * bytesPerElement;
    // The whole range is checked before the loop, so a failing call writes no element.
    if (start < 0 || start + bytes > size_of(buffer)) {
        throw TAError::RangeError("copyFromArray: range would exceed the buffer");
    }
    // Dispatches on the type code. from_number turns each double into the kind's Value, encode
    // narrows it to the stored width, and store_element checks each position again.
    with_element(type, [&](auto element) {
        using E = decltype(element);
        for (size_t i = 0; i < array.size(); ++i) {
            int64_t position = start + static_cast<int64_t>(i) * bytesPerElement;
            // For example, a Value of 300 is stored as 44 in an Int8 element and as 255 in a
            // Uint8Clamped one.
            store_element(buffer.get(), position, E::encode(E::from_number(array[i])));
        }
    });
}

void ArrayBufferView::cloneBuffer(const ArrayBuffer& source, int32_t begin) {
    // A begin equal to the byte length is allowed and produces an empty buffer, skipping the
    // memcpy.
    if (begin < 0 || begin > source.byteLength()) {
        throw TAError::RangeError("cloneBuffer: begin lies outside the source buffer");
    }
    auto copy = ArrayBuffer::create(source.byteLength() - begin);
    if (copy->byteLength() > 0)
        std::memcpy(copy->data(), source.data() + begin, copy->byteLength());
    buffer = std::move(copy);
}

int32_t ArrayBufferView::toByteLength(int32_t elements) const {
    // The product is taken in 64 bits. 600 million Float32 elements give 2.4e9 bytes and throw. A
    // negative element count gives a negative byte count, accepted down to -max_bytes.
    int64_t bytes = static_cast<int64_t>(elements) * bytesPerElement;
    if (bytes > max_bytes || bytes < -max_bytes)
        throw TAError::RangeError("toByteLength: too many elements");
    return static_cast<int32_t>(bytes);
}

std::string ArrayBufferView::toString() const {
    const char* name = "ArrayBufferView";
    // The name stays "ArrayBufferView" for type_none and any code that with_element does not
    // handle.
    with_element(type, [&](auto element) { name = decltype(element)::name; });
    return std::string(name) + " [byteLength:" + std::to_string(byteLength) +
           ", length:" + std::to_string(length) + "]";
}

uint8_t* ArrayBufferView::data() const {
    // A byteOffset equal to the buffer length passes and yields the pointer one past the last
    // byte.
    if (!buffer || byteOffset < 0 || byteOffset > buffer->byteLength()) return nullptr;
    return buffer->data() + byteOffset;
}

std::span<const uint8_t> ArrayBufferView::window() const {
    const uint8_t* first = data();
    if (first == nullptr || byteLength <= 0) return {};
    // The span is cut at the buffer's end. A 10-byte buffer with byteOffset 6 and byteLength 8
    // gives a 4-byte span.
    int64_t in_buffer = int64_t{buffer->byteLength()} - byteOffset;
    return {first, static_cast<size_t>(std::min<int64_t>(byteLength, in_buffer))};
}

}  // namespace loom::api::buffers
