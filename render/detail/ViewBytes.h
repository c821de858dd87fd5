#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/buffers/ArrayBufferView.h"

namespace pigment::detail {

// The bytes of a view's window that its buffer really holds: what GL may read from or write
// to through `view.data()`. A window may reach past a buffer that was replaced under it.
inline int64_t usable_bytes(const loom::api::buffers::ArrayBufferView& view) {
    if (!view.buffer || view.byteOffset < 0) return 0;
    int64_t held = int64_t{view.buffer->byteLength()} - view.byteOffset;
    return std::clamp<int64_t>(held, 0, std::max<int64_t>(view.byteLength, 0));
}

}  // namespace pigment::detail
