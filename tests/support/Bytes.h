#pragma once

#include <cstdint>
#include <vector>

#include "platform/buffers/ArrayBuffer.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Uint8Array.h"

namespace cellarnix::test {

// Every byte of a buffer, as numbers that print readably in failures.
inline std::vector<int> bytes_of(const loom::api::buffers::ArrayBuffer& buffer) {
    return std::vector<int>(buffer.data(), buffer.data() + buffer.byteLength());
}

// The bytes a view shows (its own window, not its whole buffer).
inline std::vector<int> bytes_of(const loom::api::buffers::ArrayBufferView& view) {
    std::vector<int> out;
    for (int32_t i = 0; i < view.length; ++i)
        out.push_back(static_cast<int>(loom::api::buffers::Uint8Array::get(view, i)));
    return out;
}

}  // namespace cellarnix::test
