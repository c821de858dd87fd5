/*
 * Tests DataView and ArrayBufferIO reads and writes on raw buffers. The constructor's window is
 * checked with fixed messages, values are little-endian at any byte position counted from the
 * window start, and bounds are checked against the whole buffer rather than the window. A rejected
 * access leaves the bytes unchanged. ArrayBufferIO also reads and writes 16-bit values in
 * big-endian order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/buffers/ArrayBufferIO.h"
#include "platform/buffers/DataView.h"
#include "platform/buffers/TAError.h"
#include "platform/buffers/Uint8Array.h"
#include "tests/support/Bytes.h"

namespace {

using namespace loom::api::buffers;

using cellarnix::test::bytes_of;

// A missing offset means 0 and a missing length means the rest of the buffer. An offset equal to
// the buffer size (8) is accepted with length 0, while 9 is not. Offset 2 plus length 7 ends at
// byte 9 > 8.
TEST(DataView, ConstructorChecksTheWindow) {
    auto buffer = ArrayBuffer::create(8);
    struct Case {
        std::optional<int32_t> offset, length;
        const char* error;  // null when the window is accepted
        int32_t expected_length;
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr, 8},
        {8, std::nullopt, nullptr, 0},
        {2, 0, nullptr, 0},
        {2, 6, nullptr, 6},
        {9, std::nullopt, "DataView: byteOffset is past the buffer byte length", 0},
        {-1, std::nullopt, "DataView: byteOffset can't be negative", 0},
        {2, 7, "DataView: specified range would exceed the given buffer", 0},
        {2, -1, "DataView: specified byteLength must be positive", 0},
        {2, std::numeric_limits<int32_t>::max(),
         "DataView: specified range would exceed the given buffer", 0},
    };
    for (const auto& c : cases) {
        // -99 marks an absent value in the trace.
        SCOPED_TRACE(c.offset.value_or(-99));
        SCOPED_TRACE(c.length.value_or(-99));
        if (c.error == nullptr) {
            DataView view(buffer, c.offset, c.length);
            EXPECT_EQ(view.byteOffset(), c.offset.value_or(0));
            EXPECT_EQ(view.byteLength(), c.expected_length);
            continue;
        }
        try {
            DataView view(buffer, c.offset, c.length);
            ADD_FAILURE() << "no error";
        } catch (const TAError& e) {
            // message() is the bare text, and text() wraps it as RangeError(...).
            EXPECT_EQ(e.message(), c.error);
            EXPECT_EQ(e.text(), std::string("RangeError(") + c.error + ")");
        }
    }
}

TEST(DataView, ValuesAreLittleEndianAtAnyPosition) {
    auto buffer = ArrayBuffer::create(8);
    DataView view(buffer);
    // -2 as int16 is 0xFFFE, stored low byte first as FE FF.
    view.setInt16(0, -2);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0xFE, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(view.getUint16(0), 65534);
    EXPECT_EQ(view.getInt16(0), -2);
    EXPECT_EQ(view.getInt8(1), -1);
    EXPECT_EQ(view.getUint8(1), 255);

    view.setUint32(0, 4294967295u);
    EXPECT_EQ(view.getInt32(0), -1);
    EXPECT_EQ(view.getUint32(0), 4294967295u);

    for (int i = 0; i < 8; ++i) buffer->data()[i] = static_cast<uint8_t>(i + 1);
    // Bytes 2, 3, 4, 5 sit at positions 1..4; read least significant first, they give 0x05040302.
    EXPECT_EQ(view.getInt32(1), 0x05040302);  // unaligned, least significant first
    view.setUint16(3, 0x1234);
    view.setInt8(5, -128);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{1, 2, 3, 0x34, 0x12, 0x80, 7, 8}));

    // The value is rounded to float precision when stored, so reading it back gives 0.1f widened
    // to double, not 0.1.
    view.setFloat32(1, 0.1);
    EXPECT_EQ(view.getFloat32(1), static_cast<double>(0.1f));
    EXPECT_NE(view.getFloat32(1), 0.1);
    // 1e300 is beyond float range, so it is stored as infinity.
    view.setFloat32(0, 1e300);
    EXPECT_EQ(view.getFloat32(0), std::numeric_limits<double>::infinity());
    view.setFloat64(0, 0.1);
    EXPECT_EQ(view.getFloat64(0), 0.1);
}

// The view starts at byte 4: position 0 is byte 4, and an int16 at 2 fills bytes 6 and 7 with 02
// 01.
TEST(DataView, PositionsCountFromTheWindowStart) {
    auto buffer = ArrayBuffer::create(8);
    DataView view(buffer, 4);
    view.setUint8(0, 7);
    EXPECT_EQ(Uint8Array::get(*Uint8Array::fromBuffer(buffer, 0, 8), 4), 7);
    view.setInt16(2, 0x0102);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0, 0, 0, 0, 7, 0, 2, 1}));
}

// The window is bytes 4..5, but an int32 at 0 (bytes 4..7) stays inside the 8-byte buffer.
// getInt32(1) needs byte 8, and setFloat64(0) needs bytes 4..11, so both are rejected.
TEST(DataView, AccessThatWouldLeaveTheBufferIsARangeError) {
    auto buffer = ArrayBuffer::create(8);
    DataView view(buffer, 4, 2);
    // Beyond the window but inside the buffer is still allowed.
    view.setInt32(0, 1);
    EXPECT_EQ(view.getInt32(0), 1);
    EXPECT_THROW(view.getInt32(1), TAError);
    EXPECT_THROW(view.setFloat64(0, 1), TAError);
    EXPECT_THROW(view.getInt16(3), TAError);
    EXPECT_THROW(view.setInt16(-5, 1), TAError);
    EXPECT_THROW(view.getUint8(std::numeric_limits<int32_t>::max()), TAError);
    EXPECT_THROW(view.setInt16(std::numeric_limits<int32_t>::max(), 1), TAError);
    // Only the accepted setInt32 changed the buffer.
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
}

// 0x1234 is stored as 34 12 little-endian and as 12 34 big-endian, so reading the big-endian bytes
// as little-endian gives 0x3412.
TEST(ArrayBufferIO, SixteenBitValuesInBothByteOrders) {
    ArrayBuffer buffer(4);
    ArrayBufferIO::setInt16(buffer, 0, 0x1234);
    ArrayBufferIO::setInt16_BE(buffer, 2, 0x1234);
    EXPECT_EQ(bytes_of(buffer), (std::vector<int>{0x34, 0x12, 0x12, 0x34}));
    EXPECT_EQ(ArrayBufferIO::getInt16(buffer, 0), 0x1234);
    EXPECT_EQ(ArrayBufferIO::getInt16_BE(buffer, 2), 0x1234);
    EXPECT_EQ(ArrayBufferIO::getInt16(buffer, 2), 0x3412);

    ArrayBufferIO::setInt16_BE(buffer, 0, 65534);  // low 16 bits of the integer
    EXPECT_EQ(ArrayBufferIO::getInt16_BE(buffer, 0), -2);
    EXPECT_EQ(buffer.data()[0], 0xFF);
    // Offset 3 needs bytes 3 and 4 of a 4-byte buffer.
    EXPECT_THROW(ArrayBufferIO::getInt16(buffer, 3), TAError);
    EXPECT_THROW(ArrayBufferIO::setInt16_BE(buffer, -1, 0), TAError);
}

}  // namespace
