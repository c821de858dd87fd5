#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Unsigned 8-bit elements (file contents, pixels, samples); stores keep the low 8 bits.
using Uint8Array = TypedArray<type_uint8>;

}  // namespace loom::api::buffers
