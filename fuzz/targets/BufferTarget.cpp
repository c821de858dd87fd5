/*
 * Drives the typed-array, DataView and ArrayBufferIO layer with a script decoded from the fuzz
 * input, checking that writes read back and that views stay inside their buffers.
 * fuzz_typed_arrays seeds a Pool with one 16-element Uint8 view and then calls step until the
 * input runs out. Each step reads a type byte and an operation byte, then either makes a view that
 * the pool keeps or reads, writes, copies or checks a pooled one. Views and DataViews are held in
 * two separate pools of at most six and three. Range refusals and missing operations are caught
 * per step so the script goes on, while a failed check aborts.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/TextError.h"
#include "platform/buffers/ArrayBufferIO.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/DataView.h"
#include "platform/buffers/Element.h"
#include "platform/buffers/TAError.h"
#include "platform/buffers/TypedArray.h"

namespace cellarnix::fuzz {

namespace {

using namespace loom::api::buffers;
using ViewPtr = std::shared_ptr<ArrayBufferView>;

// Buffers the operations allow to reach 2 GiB; a run keeps to small ones, so requests that
// would legitimately allocate more than this are skipped. Requests past the largest buffer
// still go through: they must be refused.
constexpr int64_t max_test_bytes = 1 << 16;

// Only sizes from 65537 bytes up to INT32_MAX are skipped. 65536 bytes still runs, and 2^31 bytes
// (above INT32_MAX) also runs so that the refusal path is exercised.
bool too_big_to_try(int64_t bytes) {
    return bytes > max_test_bytes && bytes <= INT32_MAX;
}

// An element count: mostly small, sometimes one at or past the limits.
int32_t count(Input& in) {
    // A byte below 0xE0 gives pick % 64, a count from 0 to 63, which covers 224 of the 256 byte
    // values. The other 32 bytes pick one of these eight by pick % 8; for example, 0xE3 gives
    // extreme[3] = 0x40000000.
    static const int32_t extreme[] = {-1,         INT32_MIN,  INT32_MAX,  0x40000000,
                                      0x20000000, 0x10000000, 0x7FFFFFF8, INT32_MAX / 8 + 1};
    uint8_t pick = in.byte();
    if (pick < 0xE0) return pick % 64;
    return extreme[pick % 8];
}

// Same bits, NaN equal to NaN.
template <class V>
bool same_value(V a, V b) {
    // NaN never compares equal to itself, so a float element that stored NaN would otherwise fail
    // its read-back check.
    if constexpr (std::is_floating_point_v<V>) {
        return (std::isnan(a) && std::isnan(b)) || a == b;
    } else {
        return a == b;
    }
}

// Reads or writes one element through TypedArray<Code>. After a write, the value read back must
// equal the written value after an encode/decode round trip through Element<Code>, so a Float32
// store is compared with its rounded value.
template <int32_t Code>
void element_access(Input& in, const ArrayBufferView& view) {
    using E = Element<Code>;
    using A = TypedArray<Code>;
    int32_t index = in.i32();
    // The low bit picks a plain read. The index is any 32-bit value, including a negative one.
    if (in.byte() & 1) {
        A::get(view, index);
        return;
    }
    // from_number converts the fuzzed double, which may be NaN, infinite or huge, into the element
    // type before it is stored.
    typename A::Value value = E::from_number(in.number());
    A::set(view, index, value);
    check(same_value(A::get(view, index), E::decode(E::encode(value))),
          "an element reads back as stored");
}

void element_access(Input& in, const ArrayBufferView& view) {
    // The byte maps to 1..9. Any value that matches none of the first eight constants falls
    // through to Float64.
    switch (1 + in.byte() % 9) {
        case type_int8:
            return element_access<type_int8>(in, view);
        case type_int16:
            return element_access<type_int16>(in, view);
        case type_int32:
            return element_access<type_int32>(in, view);
        case type_uint8:
            return element_access<type_uint8>(in, view);
        case type_uint8_clamped:
            return element_access<type_uint8_clamped>(in, view);
        case type_uint16:
            return element_access<type_uint16>(in, view);
        case type_uint32:
            return element_access<type_uint32>(in, view);
        case type_float32:
            return element_access<type_float32>(in, view);
        default:
            return element_access<type_float64>(in, view);
    }
}

// Reads at `p`, after writing `value` there when `write`; what was written must read back as
// `expected`.
template <class V, class G>
void access(DataView& view, int32_t p, bool write, V value, void (DataView::*set)(int32_t, V),
            G (DataView::*get)(int32_t) const, G expected, const char* what) {
    // The read happens even when nothing is written, so reads at arbitrary offsets are exercised
    // too. Only a write has an expected value to compare against.
    if (write) (view.*set)(p, value);
    G got = (view.*get)(p);
    if (write) check(same_value(got, expected), what);
}

void data_view_access(Input& in, DataView& view) {
    // The offset is read before the kind byte, so the input layout is: four offset bytes, one kind
    // byte, then the value.
    const int32_t p = in.i32();
    const uint8_t kind = in.byte();
    // Bit 3 chooses write or read-only, and the low three bits choose the accessor independently.
    // For example, kind 0x0E means a write through Float32.
    const bool write = kind & 8;
    switch (kind % 8) {
        case 0: {
            int32_t v = in.i32();
            // The expected value is the 32-bit input truncated to the accessor's width and then
            // widened again. For example, v = 0x1FF expects -1 from Int8 and 255 from Uint8.
            access(view, p, write, v, &DataView::setInt8, &DataView::getInt8,
                   int32_t{static_cast<int8_t>(v)}, "Int8 reads back");
            break;
        }
        case 1: {
            int32_t v = in.i32();
            access(view, p, write, v, &DataView::setInt16, &DataView::getInt16,
                   int32_t{static_cast<int16_t>(v)}, "Int16 reads back");
            break;
        }
        case 2: {
            int32_t v = in.i32();
            access(view, p, write, v, &DataView::setInt32, &DataView::getInt32, v,
                   "Int32 reads back");
            break;
        }
        case 3: {
            int32_t v = in.i32();
            access(view, p, write, v, &DataView::setUint8, &DataView::getUint8,
                   int32_t{static_cast<uint8_t>(v)}, "Uint8 reads back");
            break;
        }
        case 4: {
            int32_t v = in.i32();
            access(view, p, write, v, &DataView::setUint16, &DataView::getUint16,
                   int32_t{static_cast<uint16_t>(v)}, "Uint16 reads back");
            break;
        }
        case 5: {
            uint32_t v = in.u32();
            access(view, p, write, v, &DataView::setUint32, &DataView::getUint32, v,
                   "Uint32 reads back");
            break;
        }
        case 6: {
            // Both float cases take their value from Input::number, so NaN, the infinities and
            // values out of float range are among the values written.
            double v = in.number();
            // The expected value is the double rounded to float by to_float, so 1e300 is compared
            // with whatever that rounding gives rather than with 1e300.
            access(view, p, write, v, &DataView::setFloat32, &DataView::getFloat32,
                   static_cast<double>(to_float(v)), "Float32 reads back");
            break;
        }
        case 7: {
            double v = in.number();
            access(view, p, write, v, &DataView::setFloat64, &DataView::getFloat64, v,
                   "Float64 reads back");
            break;
        }
    }
}

// Holds the views that later steps act on. Once there are six views, a new one replaces the slot
// given by its byteLength % 6; for example, a 16-byte view replaces slot 4.
struct Pool {
    std::vector<ViewPtr> views;
    std::vector<std::shared_ptr<DataView>> data_views;

    // This requires at least one view. The seed view in fuzz_typed_arrays guarantees that, because
    // views are only ever replaced, never removed.
    ViewPtr pick(Input& in) const { return views[in.byte() % views.size()]; }
    void keep(ViewPtr view) {
        // Factories may return null, and null views are not pooled.
        if (!view) return;
        if (views.size() < 6) {
            views.push_back(std::move(view));
        } else {
            views[static_cast<size_t>(view->byteLength) % views.size()] = std::move(view);
        }
    }
};

// Checks that a view's window lies within its buffer. A view without a buffer counts as holding 0
// bytes, so only an empty window passes for it.
void check_view(const ArrayBufferView& view) {
    std::span<const uint8_t> window = view.window();
    int64_t held = view.buffer ? view.buffer->byteLength() : 0;
    check(static_cast<int64_t>(window.size()) <= held, "a window lies within its buffer");
    if (!window.empty()) {
        check(window.data() >= view.buffer->data() &&
                  window.data() + window.size() <= view.buffer->data() + held,
              "a window lies within its buffer");
    }
}

void step(Input& in, Pool& pool) {
    // The type byte is reduced modulo 12, so it can be outside the nine element types. It is
    // handed to the factories as it is. Both bytes are read before any operation, whatever that
    // operation is.
    int32_t type = in.byte() % 12;
    switch (in.byte() % 16) {
        case 0: {
            int32_t elements = count(in);
            // Negative counts are clamped to 0 for this size test only, and the product is taken
            // in 64 bits. For example, 0x10000000 one-byte elements (268435456 bytes) are skipped,
            // while 0x10000000 eight-byte elements (2^31 bytes) are tried.
            if (too_big_to_try(int64_t{std::max(elements, 0)} *
                               ArrayBufferView::bytesForType(type)))
                return;
            pool.keep(ArrayBufferView::fromElements(type, elements));
            break;
        }
        case 1: {
            std::vector<double> values;
            // Up to 15 numbers, each of which may be a special value.
            for (uint8_t n = in.byte() % 16; n > 0; --n) values.push_back(in.number());
            pool.keep(ArrayBufferView::fromArray(type, values));
            break;
        }
        case 2:
            pool.keep(ArrayBufferView::fromView(type, *pool.pick(in)));
            break;
        case 3: {
            auto source = pool.pick(in);
            // Reading the offset into a local first fixes the byte order. The argument evaluation
            // order is unspecified, and with the offset taken out, the in.i32() left in the call
            // is the only read there.
            int32_t offset = in.i32();
            pool.keep(ArrayBufferView::fromBuffer(type, source->buffer, offset, in.i32()));
            break;
        }
        case 4: {
            auto source = pool.pick(in);
            int32_t begin = in.i32();
            std::optional<int32_t> end;
            if (in.byte() & 1) end = in.i32();
            pool.keep(source->subarray(begin, end));
            break;
        }
        case 5: {
            auto target = pool.pick(in);
            auto source = pool.pick(in);
            int32_t offset = count(in);
            // The copy's start and end are computed in bytes, in 64 bits. A copy is skipped only
            // when its end lies past the target's buffer and within the skipped range. A negative
            // start, or an end above INT32_MAX, still goes through.
            int64_t to = target->byteOffset + int64_t{offset} * target->bytesPerElement;
            int64_t end = to + source->byteLength;
            if (to >= 0 && target->buffer && end > target->buffer->byteLength() &&
                too_big_to_try(end))
                return;
            // set takes either a view or a list of numbers as its source, and the other argument
            // is null.
            target->set(source.get(), nullptr, offset);
            break;
        }
        case 6: {
            auto target = pool.pick(in);
            std::vector<double> values;
            for (uint8_t n = in.byte() % 8; n > 0; --n) values.push_back(in.number());
            // The offset is a raw 32-bit value here, not a count, so negative and huge offsets are
            // both tried.
            target->set(nullptr, &values, in.i32());
            break;
        }
        case 7: {
            auto target = pool.pick(in);
            auto source = pool.pick(in);
            target->cloneBuffer(*source->buffer, in.i32());
            break;
        }
        case 8:
            pool.pick(in)->toByteLength(in.i32());
            break;
        case 9: {
            auto view = pool.pick(in);
            view->toString();
            // The view's own toString is exercised, and then the Float64 static toString on the
            // same view, whatever its real type.
            TypedArray<type_float64>::toString(view.get());
            break;
        }
        case 10:
            element_access(in, *pool.pick(in));
            break;
        case 11: {
            auto source = pool.pick(in);
            // The source's bytes are taken as Uint8 and read back as an Int16 view. The offset and
            // length are each optional and arbitrary.
            Bytes bytes = TypedArray<type_uint8>::toBytes(*source);
            std::optional<int32_t> offset;
            std::optional<int32_t> length;
            if (in.byte() & 1) offset = in.i32();
            if (in.byte() & 1) length = in.i32();
            pool.keep(TypedArray<type_int16>::fromBytes(bytes, offset, length));
            break;
        }
        case 12: {
            auto source = pool.pick(in);
            std::optional<int32_t> offset;
            std::optional<int32_t> length;
            if (in.byte() & 1) offset = in.i32();
            if (in.byte() & 1) length = in.i32();
            auto view = std::make_shared<DataView>(source->buffer, offset, length);
            // The bounds are summed in 64 bits so that the check itself cannot overflow.
            check(int64_t{view->byteOffset()} + view->byteLength() <= view->buffer()->byteLength(),
                  "a DataView lies within its buffer");
            // At most three DataViews are kept. Once the pool is full, a further input byte picks
            // the slot to replace.
            if (pool.data_views.size() < 3)
                pool.data_views.push_back(view);
            else
                pool.data_views[static_cast<size_t>(in.byte()) % 3] = view;
            break;
        }
        case 13:
            // With no DataView yet, this operation reads no further bytes.
            if (!pool.data_views.empty()) {
                data_view_access(in, *pool.data_views[in.byte() % pool.data_views.size()]);
            }
            break;
        case 14: {
            auto& buffer = *pool.pick(in)->buffer;
            int32_t at = in.i32();
            int32_t value = in.i32();
            // Either byte order is tried. Both expect the low 16 bits of the value, sign-extended.
            if (in.byte() & 1) {
                ArrayBufferIO::setInt16_BE(buffer, at, value);
                check(ArrayBufferIO::getInt16_BE(buffer, at) == static_cast<int16_t>(value),
                      "a big-endian Int16 reads back");
            } else {
                ArrayBufferIO::setInt16(buffer, at, value);
                check(ArrayBufferIO::getInt16(buffer, at) == static_cast<int16_t>(value),
                      "an Int16 reads back");
            }
            break;
        }
        case 15:
            check_view(*pool.pick(in));
            break;
    }
}

}  // namespace

// Layout: steps, each a type byte, an operation byte and its arguments (view picks are bytes,
// indexes 32-bit integers, numbers a choice byte and 8 bytes when not a special value).
int fuzz_typed_arrays(const uint8_t* data, size_t size) {
    // Every step reads at least two bytes while input remains, so the loop ends.
    Input in(data, size);
    Pool pool;
    // The seed view guarantees that Pool::pick always has a view to return.
    pool.views.push_back(ArrayBufferView::fromElements(type_uint8, 16));
    while (!in.empty()) {
        try {
            step(in, pool);
        } catch (const TAError&) {
            // A range refused, by design.
        } catch (const loom::TextError&) {
            // An operation this view kind does not have, by design.
        }
    }
    // A final check of every view that is still pooled, whatever the last steps left behind.
    for (const auto& view : pool.views) check_view(*view);
    return 0;
}

}  // namespace cellarnix::fuzz
