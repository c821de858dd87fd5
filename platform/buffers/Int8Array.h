#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Signed 8-bit elements; stores keep the low 8 bits.
using Int8Array = TypedArray<type_int8>;

}  // namespace loom::api::buffers
