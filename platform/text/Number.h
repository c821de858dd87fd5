#pragma once

#include <cstdint>
#include <string>

namespace loom::text {

// A double in the "%.15g" form, independent of the locale: 1.0 is "1",
// 1.5 is "1.5", -0.0 is "-0"; NaN is "nan", infinities "inf" and "-inf".
std::string number(double value);

// A double as a 32-bit integer: truncated toward zero and wrapped modulo 2^32
// into the signed range; NaN and infinities give 0. Never undefined.
int32_t to_int32(double value);

// A double as a count or size of 32 bits: truncated toward zero and held to the signed range
// (beyond it the nearer end); NaN gives 0. For values whose wrapping would turn a huge count
// into a small or negative one.
int32_t to_int32_saturated(double value);

}  // namespace loom::text
