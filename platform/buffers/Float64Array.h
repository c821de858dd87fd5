#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Double-precision elements.
using Float64Array = TypedArray<type_float64>;

}  // namespace loom::api::buffers
