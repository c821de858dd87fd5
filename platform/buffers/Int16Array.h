#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Signed 16-bit elements; stores keep the low 16 bits.
using Int16Array = TypedArray<type_int16>;

}  // namespace loom::api::buffers
