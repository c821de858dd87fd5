#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/buffers/ArrayBuffer.h"
#include "platform/text/Number.h"

namespace loom::api::buffers {

// Stored bytes are the host's; the buffers' byte order is little-endian.
static_assert(std::endian::native == std::endian::little, "buffers assume a little-endian host");

// Element type codes, stored in a view's `type`.
inline constexpr int32_t type_none = 0;
inline constexpr int32_t type_int8 = 1;
inline constexpr int32_t type_int16 = 2;
inline constexpr int32_t type_int32 = 3;
inline constexpr int32_t type_uint8 = 4;
inline constexpr int32_t type_uint8_clamped = 5;
inline constexpr int32_t type_uint16 = 6;
inline constexpr int32_t type_uint32 = 7;
inline constexpr int32_t type_float32 = 8;
inline constexpr int32_t type_float64 = 9;

// Address of the `size` bytes at `position` of `buffer`; throws the range
// error when the buffer is missing or any of those bytes lies outside it.
uint8_t* checked_bytes(ArrayBuffer* buffer, int64_t position, int64_t size);
const uint8_t* checked_bytes(const ArrayBuffer* buffer, int64_t position, int64_t size);

// A double rounded to the nearest single; beyond the single range it becomes
// an infinity instead of undefined behaviour.
float to_float(double value);

template <class T>
T load_element(const ArrayBuffer* buffer, int64_t position) {
    T value;
    std::memcpy(&value, checked_bytes(buffer, position, sizeof value),
                sizeof value);
    return value;
}

template <class T>
void store_element(ArrayBuffer* buffer, int64_t position, T value) {
    std::memcpy(checked_bytes(buffer, position, sizeof value), &value, sizeof value);
}

// What each element type code stores, how a value is encoded into it, how a
// double from an array becomes a value, and the kind's name.
template <int32_t Code>
struct Element;

template <class S, class V>
struct IntegerElement {
    using Stored = S;
    using Value = V;
    // Keeps the low bits (integer conversions wrap since C++20).
    static Stored encode(Value v) { return static_cast<Stored>(v); }
    static Value decode(Stored s) { return static_cast<Value>(s); }
    static Value from_number(double d) { return static_cast<Value>(loom::text::to_int32(d)); }
};

template <>
struct Element<type_int8> : IntegerElement<int8_t, int32_t> {
    static constexpr const char* name = "Int8Array";
};
template <>
struct Element<type_int16> : IntegerElement<int16_t, int32_t> {
    static constexpr const char* name = "Int16Array";
};
template <>
struct Element<type_int32> : IntegerElement<int32_t, int32_t> {
    static constexpr const char* name = "Int32Array";
};
template <>
struct Element<type_uint8> : IntegerElement<uint8_t, int32_t> {
    static constexpr const char* name = "Uint8Array";
};
template <>
struct Element<type_uint8_clamped> : IntegerElement<uint8_t, int32_t> {
    static constexpr const char* name = "Uint8ClampedArray";
    static Stored encode(Value v) { return static_cast<Stored>(v > 255 ? 255 : v < 0 ? 0 : v); }
};
template <>
struct Element<type_uint16> : IntegerElement<uint16_t, int32_t> {
    static constexpr const char* name = "Uint16Array";
};
template <>
struct Element<type_uint32> : IntegerElement<uint32_t, uint32_t> {
    static constexpr const char* name = "Uint32Array";
};
template <>
struct Element<type_float32> {
    using Stored = float;
    using Value = double;
    static constexpr const char* name = "Float32Array";
    static Stored encode(Value v) { return to_float(v); }
    static Value decode(Stored s) { return s; }
    static Value from_number(double d) { return d; }
};
template <>
struct Element<type_float64> {
    using Stored = double;
    using Value = double;
    static constexpr const char* name = "Float64Array";
    static Stored encode(Value v) { return v; }
    static Value decode(Stored s) { return s; }
    static Value from_number(double d) { return d; }
};

// Calls `f` with the Element of `code` (1 to 9) and returns true; returns
// false for any other code.
template <class F>
bool with_element(int32_t code, F&& f) {
    switch (code) {
        case type_int8:
            f(Element<type_int8>{});
            return true;
        case type_int16:
            f(Element<type_int16>{});
            return true;
        case type_int32:
            f(Element<type_int32>{});
            return true;
        case type_uint8:
            f(Element<type_uint8>{});
            return true;
        case type_uint8_clamped:
            f(Element<type_uint8_clamped>{});
            return true;
        case type_uint16:
            f(Element<type_uint16>{});
            return true;
        case type_uint32:
            f(Element<type_uint32>{});
            return true;
        case type_float32:
            f(Element<type_float32>{});
            return true;
        case type_float64:
            f(Element<type_float64>{});
            return true;
        default:
            return false;
    }
}

}  // namespace loom::api::buffers
