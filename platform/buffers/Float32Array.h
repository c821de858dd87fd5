#pragma once

#include "platform/buffers/TypedArray.h"

namespace loom::api::buffers {

// Single-precision elements (vertex streams, matrices, uniforms); stores round to the nearest
// single.
using Float32Array = TypedArray<type_float32>;

}  // namespace loom::api::buffers
