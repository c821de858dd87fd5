#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/buffers/ArrayBuffer.h"

namespace loom::api::buffers {

// A window of a shared ArrayBuffer read as a run of elements of one numeric
// kind; `type` (an element type code, see Element.h) selects the element size
// and the conversions. Element i lies at byte `byteOffset` + i x
// `bytesPerElement` of `buffer`, least significant byte first. Every access
// is checked against the buffer, never against the window, so no view ever
// touches memory outside its buffer.
class ArrayBufferView {
  public:
    int32_t type = 0;
    std::shared_ptr<ArrayBuffer> buffer;
    int32_t byteOffset = 0;
    int32_t byteLength = 0;
    int32_t length = 0;
    int32_t bytesPerElement = 1;

    explicit ArrayBufferView(int32_t type);

    // A view of `type` without a buffer.
    static std::shared_ptr<ArrayBufferView> create(int32_t type);
    // A view over a fresh zero-filled buffer of `elements` elements (none when negative).
    static std::shared_ptr<ArrayBufferView> fromElements(int32_t type, int32_t elements);
    // A view of the same type over a copy of the other view's bytes, from its
    // first byte to the end of its buffer.
    static std::shared_ptr<ArrayBufferView> fromView(int32_t type, const ArrayBufferView& view);
    // A view sharing `buffer`, after the range checks.
    static std::shared_ptr<ArrayBufferView> fromBuffer(int32_t type,
                                                       std::shared_ptr<ArrayBuffer> buffer,
                                                       int32_t byteOffset, int32_t byteLength);
    // A view over a fresh buffer holding the converted values.
    static std::shared_ptr<ArrayBufferView> fromArray(int32_t type,
                                                      const std::vector<double>& values);

    // Element size of a type code.
    static int32_t bytesForType(int32_t type);

    // A view of this type sharing this buffer, over elements `begin` to `end`
    // (exclusive; absent means `length`). The range is checked against the
    // whole buffer, so it may reach past this view's window. Null for a type
    // code above 9.
    std::shared_ptr<ArrayBufferView> subarray(int32_t begin,
                                              std::optional<int32_t> end = std::nullopt) const;

    // Copies either another view's bytes or an array of doubles (exactly one
    // of them) into this view from element `offset` on. A view's bytes may
    // overlap this view's in one buffer, and may grow this buffer past its end.
    void set(const ArrayBufferView* view, const std::vector<double>* array, int32_t offset = 0);

    // Stores the doubles of `array` as elements from `offset` on; the whole
    // range is checked before anything is written.
    void copyFromArray(const std::vector<double>& array, int32_t offset = 0);

    // Replaces this view's buffer by a copy of `source` from byte `begin` to
    // its end; the window fields stay as they are.
    void cloneBuffer(const ArrayBuffer& source, int32_t begin = 0);

    int32_t toByteLength(int32_t elements) const;

    // "<Kind> [byteLength:<n>, length:<n>]".
    std::string toString() const;

    // The view's first byte, for handing the bytes to GL, SDL and the
    // decoders; null without a buffer. Invalidated when the buffer grows.
    uint8_t* data() const;

    // The bytes of the view's window, cut at the end of its buffer; empty
    // without a buffer. Invalidated when the buffer grows.
    std::span<const uint8_t> window() const;
};

}  // namespace loom::api::buffers
