#pragma once

#include <cstdint>
#include <memory>

#include "platform/buffers/ArrayBuffer.h"

namespace loom::api::buffers {

// A byte block: a length in bytes and the buffer holding them. Typed views
// exchange their bytes with decoders through it without copying.
struct Bytes {
    int32_t length = 0;
    std::shared_ptr<ArrayBuffer> buffer;
};

}  // namespace loom::api::buffers
