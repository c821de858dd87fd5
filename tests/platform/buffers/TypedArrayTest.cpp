/*
 * Checks the typed array kinds over a shared byte buffer: how fresh buffers are sized, how each
 * integer kind wraps or clamps stored doubles, little-endian layout seen through differently typed
 * views of one buffer, float rounding, range errors, and views built from or returned as Bytes
 * blocks. Two local helpers read results back, one as the raw bytes of the buffer and one as
 * elements widened to double through a chosen kind's get.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/buffers/Float32Array.h"
#include "platform/buffers/Float64Array.h"
#include "platform/buffers/Int16Array.h"
#include "platform/buffers/Int32Array.h"
#include "platform/buffers/Int8Array.h"
#include "platform/buffers/TAError.h"
#include "platform/buffers/Uint16Array.h"
#include "platform/buffers/Uint32Array.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/buffers/Uint8ClampedArray.h"

namespace {

using namespace loom::api::buffers;

// Reads the whole underlying buffer, not just the view's window, so for a view with a nonzero
// byteOffset or a shorter byteLength the result includes bytes outside it.
std::vector<int> bytes_of(const ArrayBufferView& view) {
    const uint8_t* p = view.buffer->data();
    return std::vector<int>(p, p + view.buffer->byteLength());
}

// Widens every element to double so that signed, unsigned and float kinds all compare against one
// vector type; it walks view.length elements with Kind::get, so a kind other than the view's own
// can be used.
template <class Kind>
std::vector<double> elements_of(const ArrayBufferView& view) {
    std::vector<double> out;
    for (int32_t i = 0; i < view.length; ++i)
        out.push_back(static_cast<double>(Kind::get(view, i)));
    return out;
}

TEST(TypedArray, CreateSizesAFreshZeroFilledBuffer) {
    // A negative count gives an empty view that still has a buffer object, one of zero bytes,
    // rather than none.
    auto bytes = Uint8Array::create(-5);
    EXPECT_EQ(bytes->length, 0);
    EXPECT_EQ(bytes->byteLength, 0);
    ASSERT_NE(bytes->buffer, nullptr);
    EXPECT_EQ(bytes->buffer->byteLength(), 0);

    auto doubles = Float64Array::create(3);
    EXPECT_EQ(doubles->type, type_float64);
    EXPECT_EQ(doubles->bytesPerElement, 8);
    EXPECT_EQ(doubles->byteOffset, 0);
    // byteLength is length times bytesPerElement: 3 x 8 = 24.
    EXPECT_EQ(doubles->byteLength, 24);
    EXPECT_EQ(doubles->length, 3);
    EXPECT_EQ(elements_of<Float64Array>(*doubles), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Float64Array::BYTES_PER_ELEMENT, 8);
    EXPECT_EQ(Uint16Array::BYTES_PER_ELEMENT, 2);
}

TEST(TypedArray, IntegerStoresWrapOrClamp) {
    const std::vector<double> values = {300, -20, 12.7, 255.9, -1, 3000000000.0};
    // Uint8 drops the fraction and keeps the value modulo 256: 300 gives 44, -20 gives 236, 12.7
    // gives 12, -1 gives 255, and 3000000000 gives 0 because its low byte is zero.
    EXPECT_EQ(elements_of<Uint8Array>(*Uint8Array::fromArray(values)),
              (std::vector<double>{44, 236, 12, 255, 255, 0}));
    // The clamped kind saturates 300 to 255 and saturates -20 and -1 to 0, and 12.7 comes back as
    // 12.
    EXPECT_EQ(elements_of<Uint8ClampedArray>(*Uint8ClampedArray::fromArray(values)),
              (std::vector<double>{255, 0, 12, 255, 0, 0}));
    // Int8 wraps the same way as Uint8 and then reads the byte as signed, so 255.9 and -1 both
    // come back as -1.
    EXPECT_EQ(elements_of<Int8Array>(*Int8Array::fromArray(values)),
              (std::vector<double>{44, -20, 12, -1, -1, 0}));
    // 65536 + 7 wraps to 7 and -1 to 65535, while 1e300 stores 0.
    EXPECT_EQ(elements_of<Uint16Array>(*Uint16Array::fromArray({40000, -1, 65536 + 7, 1e300})),
              (std::vector<double>{40000, 65535, 7, 0}));
    // -1 and 2^32 + 5 wrap modulo 2^32 to 4294967295 and 5, and NaN stores 0.
    EXPECT_EQ(elements_of<Uint32Array>(*Uint32Array::fromArray({-1, 4294967296.0 + 5, NAN})),
              (std::vector<double>{4294967295.0, 5, 0}));

    // A direct set goes through the same clamp as fromArray: 254 is kept and 1000 becomes 255.
    auto clamped = Uint8ClampedArray::create(1);
    Uint8ClampedArray::set(*clamped, 0, 254);
    EXPECT_EQ(Uint8ClampedArray::get(*clamped, 0), 254);
    Uint8ClampedArray::set(*clamped, 0, 1000);
    EXPECT_EQ(Uint8ClampedArray::get(*clamped, 0), 255);
}

TEST(TypedArray, MultiByteElementsAreLittleEndian) {
    // -2 is 0xFFFE, stored low byte first as FE FF; 40000 is 0x9C40, stored as 40 9C, and read
    // back as a signed short it is 40000 - 65536 = -25536.
    auto shorts = Int16Array::fromArray({-2, 40000});
    EXPECT_EQ(bytes_of(*shorts), (std::vector<int>{0xFE, 0xFF, 0x40, 0x9C}));
    EXPECT_EQ(Int16Array::get(*shorts, 1), -25536);
    // An unsigned view over the same buffer reads the first pair, FE FF, as 65534, so both views
    // read the same bytes.
    auto unsigned_shorts = Uint16Array::fromBuffer(shorts->buffer, 0, 4);
    EXPECT_EQ(Uint16Array::get(*unsigned_shorts, 0), 65534);

    // Four 0xFF bytes read as one 32-bit word give the largest unsigned value, or -1 when read as
    // signed.
    auto words = Uint8Array::fromArray({255, 255, 255, 255});
    EXPECT_EQ(Uint32Array::get(*Uint32Array::fromBuffer(words->buffer, 0, 4), 0), 4294967295u);
    EXPECT_EQ(Int32Array::get(*Int32Array::fromBuffer(words->buffer, 0, 4), 0), -1);
}

TEST(TypedArray, FloatStoresRoundToSingle) {
    // Values beyond float range become infinities of their own sign, while the largest float stays
    // finite.
    auto floats = Float32Array::fromArray({0.1, 1e300, -1e300, 3.4028235e38});
    EXPECT_EQ(Float32Array::get(*floats, 0), static_cast<double>(0.1f));
    EXPECT_NE(Float32Array::get(*floats, 0), 0.1);
    EXPECT_EQ(Float32Array::get(*floats, 1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Float32Array::get(*floats, 2), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Float32Array::get(*floats, 3),
              static_cast<double>(std::numeric_limits<float>::max()));
    Float32Array::set(*floats, 0, std::nan(""));
    EXPECT_TRUE(std::isnan(Float32Array::get(*floats, 0)));

    // Float64 keeps 0.1 as the exact double it was given, unlike the float kind above.
    auto doubles = Float64Array::fromArray({0.1});
    EXPECT_EQ(Float64Array::get(*doubles, 0), 0.1);
}

TEST(TypedArray, ElementAccessOutsideTheBufferIsARangeError) {
    auto floats = Float32Array::create(2);
    // The int32 extremes are included, where INT32_MAX times 4 bytes does not fit in an int32;
    // both get and set must still throw TAError for them.
    for (int32_t index :
         {-1, 2, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        EXPECT_THROW(Float32Array::get(*floats, index), TAError) << index;
        EXPECT_THROW(Float32Array::set(*floats, index, 1.0), TAError) << index;
    }
    // The last element fits exactly; a wider kind over the same bytes does not.
    Float32Array::set(*floats, 1, 2.0);
    EXPECT_EQ(Float32Array::get(*floats, 1), 2.0);
    // Float64 index 1 needs bytes 8 to 15 of a buffer that holds only 8 bytes.
    EXPECT_THROW(Float64Array::get(*floats, 1), TAError);
    // A view without a buffer has nothing to touch.
    EXPECT_THROW(Uint8Array::get(*ArrayBufferView::create(type_uint8), 0), TAError);
}

}  // namespace

namespace {

using namespace loom::api::buffers;

TEST(TypedArray, BytesBlocksShareTheWholeBuffer) {
    // A Bytes block pairs a length with a buffer, and views made from it point at that same buffer
    // object.
    Bytes block{10, ArrayBuffer::create(10)};
    auto all = Uint8Array::fromBytes(block);
    EXPECT_EQ(all->buffer, block.buffer);
    EXPECT_EQ(all->length, 10);
    auto tail = Uint8Array::fromBytes(block, 2, 8);
    EXPECT_EQ(tail->byteOffset, 2);
    EXPECT_EQ(tail->length, 8);
    EXPECT_EQ(Uint8Array::fromBytes(block, 2)->length, 8);
    // Offset 2 plus 9 bytes needs 11 of the 10 bytes, so it throws, and a negative offset throws
    // too.
    EXPECT_THROW(Uint8Array::fromBytes(block, 2, 9), TAError);
    EXPECT_THROW(Uint8Array::fromBytes(block, std::numeric_limits<int32_t>::min()), TAError);

    // toBytes hands back the whole buffer with its full length of 10, not the 4-byte window of
    // this subarray of a subarray.
    Bytes out = Uint8Array::toBytes(*tail->subarray(1, 5));
    EXPECT_EQ(out.length, 10);
    EXPECT_EQ(out.buffer, block.buffer);
}

TEST(TypedArray, KindOperationsKeepTheViewsOwnType) {
    auto floats = Float32Array::create(2);
    // The text names the kind called through, but its byteLength 8 and length 2 come from the
    // float view itself; a null view gives no string.
    EXPECT_EQ(Uint8Array::toString(floats.get()), "Uint8Array [byteLength:8, length:2]");
    EXPECT_EQ(Uint8Array::toString(nullptr), std::nullopt);
    // subarray and get_length called through Int8Array keep the view's float32 type and count
    // elements (2), not bytes (8).
    EXPECT_EQ(Int8Array::subarray(*floats, 0, 1)->type, type_float32);
    EXPECT_EQ(Int8Array::get_length(*floats), 2);

    // A view built with fromView reads back the elements of its source.
    auto copy = Float32Array::fromView(*Float32Array::fromArray({1.5, -2}));
    EXPECT_EQ(Float32Array::get(*copy, 1), -2.0);
}

}  // namespace
