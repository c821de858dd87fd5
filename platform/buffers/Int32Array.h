#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Signed 32-bit elements.
using Int32Array = TypedArray<type_int32>;

}  // namespace loom::api::buffers
