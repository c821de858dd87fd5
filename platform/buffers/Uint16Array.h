#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Unsigned 16-bit elements; stores keep the low 16 bits.
using Uint16Array = TypedArray<type_uint16>;

}  // namespace loom::api::buffers
