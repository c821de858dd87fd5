#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Unsigned 8-bit elements; stores clamp to 0..255 without rounding.
using Uint8ClampedArray = TypedArray<type_uint8_clamped>;

}  // namespace loom::api::buffers
