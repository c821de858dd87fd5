#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Bytes.h"
#include "platform/buffers/Element.h"

namespace loom::api::buffers {

// The operations of one view kind: ArrayBufferView with the element type code
// fixed. A kind adds no state; its values are plain ArrayBufferViews, and any
// view may be passed where a kind is expected.
template <int32_t Code>
class TypedArray {
    using E = Element<Code>;

  public:
    // Integers for the integer kinds (unsigned for Uint32Array), doubles for the float kinds.
    using Value = typename E::Value;

    static constexpr int32_t BYTES_PER_ELEMENT = sizeof(typename E::Stored);

    // A view over `elements` zero elements (none when negative).
    static std::shared_ptr<ArrayBufferView> create(int32_t elements) {
        return ArrayBufferView::fromElements(Code, elements);
    }
    static std::shared_ptr<ArrayBufferView> fromArray(const std::vector<double>& values) {
        return ArrayBufferView::fromArray(Code, values);
    }
    static std::shared_ptr<ArrayBufferView> fromView(const ArrayBufferView& view) {
        return ArrayBufferView::fromView(Code, view);
    }
    static std::shared_ptr<ArrayBufferView> fromBuffer(std::shared_ptr<ArrayBuffer> buffer,
                                                       int32_t byteOffset, int32_t byteLength) {
        return ArrayBufferView::fromBuffer(Code, std::move(buffer), byteOffset, byteLength);
    }
    // The view's own subarray: the result keeps the view's type, not this kind's.
    static std::shared_ptr<ArrayBufferView> subarray(const ArrayBufferView& view, int32_t begin,
                                                     std::optional<int32_t> end = std::nullopt) {
        return view.subarray(begin, end);
    }

    // A view sharing the block's buffer; an absent length takes the rest of
    // the block after the offset.
    static std::shared_ptr<ArrayBufferView> fromBytes(const Bytes& bytes,
                                                      std::optional<int32_t> byteOffset = {},
                                                      std::optional<int32_t> length = {}) {
        int32_t offset = byteOffset.value_or(0);
        // A negative offset fails in fromBuffer; the default must not overflow first.
        int32_t rest = offset >= 0 && bytes.length > 0 ? bytes.length - offset : 0;
        return fromBuffer(bytes.buffer, offset, length.value_or(rest));
    }
    // A block over the view's whole buffer (not only its window), sharing it.
    static Bytes toBytes(const ArrayBufferView& view) {
        return Bytes{view.buffer ? view.buffer->byteLength() : 0, view.buffer};
    }

    static int32_t get_length(const ArrayBufferView& view) { return view.length; }

    // This kind's text form of any view; none for a null view.
    static std::optional<std::string> toString(const ArrayBufferView* view) {
        if (view == nullptr) return std::nullopt;
        return std::string(E::name) + " [byteLength:" + std::to_string(view->byteLength) +
               ", length:" + std::to_string(view->length) + "]";
    }

    // Element `index` of the view; the range error when it lies outside the buffer.
    static Value get(const ArrayBufferView& view, int32_t index) {
        return E::decode(
            load_element<typename E::Stored>(view.buffer.get(), position(view, index)));
    }
    static void set(const ArrayBufferView& view, int32_t index, Value value) {
        store_element(view.buffer.get(), position(view, index), E::encode(value));
    }

  private:
    static int64_t position(const ArrayBufferView& view, int32_t index) {
        return view.byteOffset + static_cast<int64_t>(index) * BYTES_PER_ELEMENT;
    }
};

}  // namespace loom::api::buffers
