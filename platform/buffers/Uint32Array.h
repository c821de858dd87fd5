#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Unsigned 32-bit elements.
using Uint32Array = TypedArray<type_uint32>;

}  // namespace loom::api::buffers
