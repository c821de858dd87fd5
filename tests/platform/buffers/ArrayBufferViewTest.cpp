/*
 * Tests typed-array views that share one byte buffer through a byte offset and a byte length. They
 * cover the order in which fromBuffer checks its range, subarray windows, set and copyFromArray
 * copies, and fromView and cloneBuffer copies, each with its exact error text. They also cover
 * text forms and element sizes by type code. The helper counting() numbers every byte so a copy
 * can be traced back to its source position, and error_text() turns a thrown loom::Thrown into
 * comparable text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Float32Array.h"
#include "platform/buffers/Int16Array.h"
#include "platform/buffers/TAError.h"
#include "platform/buffers/Uint32Array.h"
#include "platform/buffers/Uint8Array.h"
#include "tests/support/Bytes.h"

namespace {

using namespace loom::api::buffers;

using cellarnix::test::bytes_of;

// Each byte holds its own index (0, 1, 2, ...), so after a copy the value at a position shows
// which source byte landed there.
std::shared_ptr<ArrayBuffer> counting(int32_t size) {
    auto buffer = ArrayBuffer::create(size);
    for (int32_t i = 0; i < size; ++i) buffer->data()[i] = static_cast<uint8_t>(i);
    return buffer;
}

// Runs `f` and returns the text of the error it throws ("" when none).
template <class F>
std::string error_text(F&& f) {
    // Only loom::Thrown is caught; any other exception escapes, and gtest reports it as a failure
    // of the calling test.
    try {
        f();
    } catch (const loom::Thrown& e) {
        return e.text();
    }
    return "";
}

// Each row trips exactly one check. Example: {int16, -2, 2} passes alignment because -2 % 2 is 0
// in C++, so the sign check reports it. Example: {uint8, 4, 9} gives 4 + 9 = 13 > 12 bytes. The
// last row's offset + length overflows int32, and it must still be reported as out of range.
TEST(ArrayBufferView, FromBufferChecksItsRangeInOrder) {
    auto buffer = ArrayBuffer::create(12);
    struct Case {
        int32_t type, offset, length;
        const char* error;
    } cases[] = {
        {type_float32, 2, 4,
         "RangeError(fromBuffer: byte offset must be aligned with the bytes per element)"},
        {type_int16, 3, 2,
         "RangeError(fromBuffer: byte offset must be aligned with the bytes per element)"},
        {type_int16, -2, 2, "RangeError(fromBuffer: byte offset must be positive (> 0))"},
        {type_uint8, 4, 9,
         "RangeError(fromBuffer: specified range would exceed the source buffer)"},
        {type_uint8, 4, -1, "RangeError(fromBuffer: byte length can't be negative)"},
        {type_uint8, std::numeric_limits<int32_t>::max(), 1,
         "RangeError(fromBuffer: specified range would exceed the source buffer)"},
    };
    // The streamed type, offset and length identify which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(
            error_text([&] { ArrayBufferView::fromBuffer(c.type, buffer, c.offset, c.length); }),
            c.error)
            << c.type << " " << c.offset << " " << c.length;
    }

    auto whole = ArrayBufferView::fromBuffer(type_uint8, buffer, 0, 12);
    EXPECT_EQ(whole->length, 12);
    // An offset equal to the buffer's byte length is accepted when the length is zero.
    auto empty = ArrayBufferView::fromBuffer(type_uint8, buffer, 12, 0);
    EXPECT_EQ(empty->byteOffset, 12);
    EXPECT_EQ(empty->length, 0);
    // Trailing bytes that no element covers stay in byteLength.
    auto floats = Float32Array::fromBuffer(buffer, 0, 10);
    EXPECT_EQ(floats->byteLength, 10);
    // The element count is floored: 10 bytes / 4 bytes per float gives 2.
    EXPECT_EQ(floats->length, 2);
    // Offset 4 plus 8 bytes ends exactly at byte 12, the buffer's end, which is allowed.
    EXPECT_EQ(Float32Array::fromBuffer(buffer, 4, 8)->length, 2);
    EXPECT_EQ(floats->buffer, buffer);
}

// The float view starts at byte 8 and holds 8 floats. subarray(2, 5) takes elements 2..4, giving
// byte offset 8 + 2*4 = 16 and 3*4 = 12 bytes.
TEST(ArrayBufferView, ViewsOfOneBufferSeeEachOthersWrites) {
    auto floats = Float32Array::fromBuffer(ArrayBuffer::create(40), 8, 32);
    auto sub = floats->subarray(2, 5);
    EXPECT_EQ(sub->type, type_float32);
    EXPECT_EQ(sub->buffer, floats->buffer);
    EXPECT_EQ(sub->byteOffset, 16);
    EXPECT_EQ(sub->byteLength, 12);
    EXPECT_EQ(sub->length, 3);
    Float32Array::set(*sub, 0, 1.5);
    EXPECT_EQ(Float32Array::get(*floats, 2), 1.5);

    // A byte view over the same buffer reads the float's little-endian bytes.
    auto bytes = Uint8Array::fromBuffer(floats->buffer, 0, 40);
    // 1.5f has the bit pattern 0x3FC00000, so in little-endian order byte 3 is 0x3F and byte 2 is
    // 0xC0.
    EXPECT_EQ(Uint8Array::get(*bytes, 16 + 3), 0x3F);
    EXPECT_EQ(Uint8Array::get(*bytes, 16 + 2), 0xC0);
    // The data address handed to GL is the view's first byte.
    EXPECT_EQ(sub->data(), floats->buffer->data() + 16);
}

// The parent covers bytes 2..5 of a 10-byte buffer. A subarray is checked against the buffer, not
// the parent: subarray(2, 8) starts at byte 4 and ends at byte 10. The range errors come from
// fromBuffer with its own text.
TEST(ArrayBufferView, SubarrayRangeIsCheckedAgainstTheBuffer) {
    auto parent = Uint8Array::fromBuffer(ArrayBuffer::create(10), 2, 4);
    // Past the parent's window but inside the buffer.
    EXPECT_EQ(parent->subarray(2, 8)->byteLength, 6);
    // With no end given, the end is the parent's length of 4, so subarray(1) has 3 elements.
    EXPECT_EQ(parent->subarray(1)->length, 3);
    EXPECT_EQ(error_text([&] { parent->subarray(2, 9); }),
              "RangeError(fromBuffer: specified range would exceed the source buffer)");
    EXPECT_EQ(error_text([&] { parent->subarray(3, 2); }),
              "RangeError(subarray: end can't be before begin)");
    // Begin -3 moves the byte offset to 2 - 3 = -1, which fromBuffer rejects as negative.
    EXPECT_EQ(error_text([&] { parent->subarray(-3, 0); }),
              "RangeError(fromBuffer: byte offset must be positive (> 0))");
    // For 4-byte elements, INT32_MAX elements as a byte offset overflows int32; this must still be
    // the range error.
    auto wide = Uint32Array::create(2);
    EXPECT_EQ(error_text([&] {
                  wide->subarray(std::numeric_limits<int32_t>::max(),
                                 std::numeric_limits<int32_t>::max());
              }),
              "RangeError(fromBuffer: specified range would exceed the source buffer)");

    // A blank view throws, while an unknown type code such as 12 yields nullptr instead.
    EXPECT_EQ(error_text([] { ArrayBufferView::create(type_none)->subarray(0, 0); }),
              "subarray on a blank ArrayBufferView");
    EXPECT_EQ(ArrayBufferView::create(12)->subarray(0, 0), nullptr);
}

// Starting from bytes 0..7, copying bytes 0..3 to offset 2 must give 0,1,0,1,2,3 and not
// 0,1,0,1,0,1. This holds only if the source is read in full before any byte is overwritten; the
// same applies in the other direction.
TEST(ArrayBufferView, SetCopiesAViewsBytesAsIfThroughATemporary) {
    auto buffer = counting(8);
    auto target = Uint8Array::fromBuffer(buffer, 0, 8);
    // Overlapping ranges of one buffer, both directions.
    target->set(Uint8Array::fromBuffer(buffer, 0, 4).get(), nullptr, 2);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0, 1, 0, 1, 2, 3, 6, 7}));
    target->set(Uint8Array::fromBuffer(buffer, 3, 4).get(), nullptr, 1);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0, 1, 2, 3, 6, 3, 6, 7}));

    // Only the source view's window is copied, at this view's element offset.
    auto shorts = Int16Array::fromBuffer(ArrayBuffer::create(8), 2, 4);
    // The shorts view starts at byte 2. Source bytes 4 and 5 are written at element 1, that is
    // byte 2 + 1*2 = 4, as raw bytes rather than converted values, so two uint8 elements fill one
    // int16.
    shorts->set(Uint8Array::fromBuffer(counting(6), 4, 2).get(), nullptr, 1);
    EXPECT_EQ(bytes_of(*shorts->buffer), (std::vector<int>{0, 0, 0, 0, 4, 5, 0, 0}));
}

// Writing 3 bytes at offset 3 into a 4-byte view needs 6 bytes. The buffer grows to 6 while the
// view's length and byteLength stay 4.
TEST(ArrayBufferView, SetPastTheEndGrowsTheBufferButNotTheView) {
    auto target = Uint8Array::create(4);
    auto source = Uint8Array::fromArray({7, 8, 9});
    target->set(source.get(), nullptr, 3);
    EXPECT_EQ(bytes_of(*target->buffer), (std::vector<int>{0, 0, 0, 7, 8, 9}));
    EXPECT_EQ(target->length, 4);
    EXPECT_EQ(target->byteLength, 4);

    // A view that shares the growing buffer still reads the right bytes.
    auto self = Uint8Array::fromBuffer(target->buffer, 0, 6);
    // The source views the same buffer that set enlarges to 12 bytes; the six bytes copied must be
    // those read before the buffer grew.
    target->set(self.get(), nullptr, 6);
    EXPECT_EQ(bytes_of(*target->buffer), (std::vector<int>{0, 0, 0, 7, 8, 9, 0, 0, 0, 7, 8, 9}));
}

// A set call must have exactly one of a view or an array; passing neither or both is rejected with
// the same message.
TEST(ArrayBufferView, SetRejectsBadCallsAndLeavesBytesAlone) {
    auto target = Uint8Array::fromArray({1, 2, 3});
    std::vector<double> values = {5};
    const std::string invalid = "Invalid .set call. either view, or array must be not-null.";
    EXPECT_EQ(error_text([&] { target->set(nullptr, nullptr); }), invalid);
    EXPECT_EQ(error_text([&] { target->set(target.get(), &values); }), invalid);

    auto stale = Uint8Array::fromBuffer(counting(4), 2, 2);
    // Offset 3 plus length 2 ends at byte 5, past the 4-byte buffer.
    stale->byteOffset = 3;  // a window that no longer fits its buffer
    EXPECT_EQ(error_text([&] { target->set(stale.get(), nullptr, 0); }),
              "RangeError(set: source range lies outside its buffer)");
    EXPECT_EQ(error_text([&] { target->set(Uint8Array::create(1).get(), nullptr, -1); }),
              "RangeError(set: offset lies before the buffer)");
    // One value at offset 3 in a 3-byte view would need byte 3, which does not exist.
    EXPECT_EQ(error_text([&] { target->set(nullptr, &values, 3); }),
              "RangeError(copyFromArray: range would exceed the buffer)");
    // None of the rejected calls changed a byte.
    EXPECT_EQ(bytes_of(*target->buffer), (std::vector<int>{1, 2, 3}));

    target->set(nullptr, &values, 2);
    EXPECT_EQ(bytes_of(*target->buffer), (std::vector<int>{1, 2, 5}));
}

// Three values from element 1 would need elements 1..3 of a 3-element view. The whole range is
// checked first, so the rejected call writes nothing, and the buffer stays six zero bytes.
TEST(ArrayBufferView, CopyFromArrayChecksTheWholeRangeFirst) {
    auto shorts = Int16Array::create(3);
    EXPECT_EQ(error_text([&] {
                  shorts->copyFromArray({1, 2, 3}, 1);
              }),
              "RangeError(copyFromArray: range would exceed the buffer)");
    EXPECT_EQ(error_text([&] { shorts->copyFromArray({1}, -1); }),
              "RangeError(copyFromArray: range would exceed the buffer)");
    EXPECT_EQ(bytes_of(*shorts->buffer), (std::vector<int>(6, 0)));
    shorts->copyFromArray({40000}, 2);
    // 40000 does not fit int16; its low 16 bits 0x9C40 are stored little-endian as 0x40, 0x9C.
    EXPECT_EQ(bytes_of(*shorts->buffer), (std::vector<int>{0, 0, 0, 0, 0x40, 0x9C}));

    EXPECT_EQ(error_text([] { ArrayBufferView::fromArray(type_none, {1}); }),
              "copyFromArray on a base type ArrayBuffer");
    // An unknown code stores nothing.
    auto unknown = ArrayBufferView::fromArray(12, {1, 2});
    EXPECT_EQ(bytes_of(*unknown->buffer), (std::vector<int>{0, 0}));
}

// The source covers bytes 4..11 of counting(20). The copy takes every byte from byte 4 to the
// buffer's end (16 bytes, values 4..19), while its window keeps the source's 8 bytes and 2
// elements starting at byte 0.
TEST(ArrayBufferView, FromViewCopiesFromTheFirstByteToTheBufferEnd) {
    auto source = Float32Array::fromBuffer(counting(20), 4, 8);
    auto copy = Float32Array::fromView(*source);
    EXPECT_NE(copy->buffer, source->buffer);
    EXPECT_EQ(copy->buffer->byteLength(), 16);
    EXPECT_EQ(copy->byteOffset, 0);
    EXPECT_EQ(copy->length, 2);
    EXPECT_EQ(copy->byteLength, 8);
    EXPECT_EQ(copy->buffer->data()[0], 4);
    EXPECT_EQ(copy->buffer->data()[15], 19);
    // Copying between different element types is not supported and throws "unimplemented".
    EXPECT_EQ(error_text([&] { Uint32Array::fromView(*source); }), "unimplemented");
    EXPECT_EQ(error_text([&] { ArrayBufferView::fromView(type_uint8, *Int16Array::create(1)); }),
              "unimplemented");
}

// cloneBuffer(source, 2) gives the view a new buffer holding bytes 2..5 of the source, and leaves
// byteOffset and length as they were.
TEST(ArrayBufferView, CloneBufferValidatesBeforeReplacing) {
    auto source = counting(6);
    auto view = Uint8Array::fromBuffer(source, 1, 2);
    view->cloneBuffer(*source, 2);
    EXPECT_NE(view->buffer, source);
    EXPECT_EQ(bytes_of(*view->buffer), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(view->byteOffset, 1);
    EXPECT_EQ(view->length, 2);

    auto kept = view->buffer;
    // Begin -1 and begin 7 (past the 6-byte source) are rejected, and the view keeps its previous
    // buffer.
    for (int32_t begin : {-1, 7}) {
        EXPECT_EQ(error_text([&] { view->cloneBuffer(*source, begin); }),
                  "RangeError(cloneBuffer: begin lies outside the source buffer)")
            << begin;
        EXPECT_EQ(view->buffer, kept);
    }
    // Begin equal to the source length is accepted and yields an empty buffer.
    view->cloneBuffer(*source, 6);
    EXPECT_EQ(view->buffer->byteLength(), 0);
}

TEST(ArrayBufferView, TextFormNamesTheViewsKind) {
    EXPECT_EQ(ArrayBufferView::create(type_none)->toString(),
              "ArrayBufferView [byteLength:0, length:0]");
    EXPECT_EQ(Uint8Array::create(16)->toString(), "Uint8Array [byteLength:16, length:16]");
    EXPECT_EQ(Float32Array::fromBuffer(ArrayBuffer::create(12), 0, 10)->toString(),
              "Float32Array [byteLength:10, length:2]");
    // An unknown code such as 42 prints like the blank view: the generic name with zero sizes.
    EXPECT_EQ(ArrayBufferView::create(42)->toString(), "ArrayBufferView [byteLength:0, length:0]");
    loom::TextError error("unimplemented");
    // what() returns the text the error was built with.
    EXPECT_STREQ(error.what(), "unimplemented");
}

// The window is bytes [byteOffset, byteOffset + byteLength), cut at the buffer's end: 2 + 100
// stops at byte 8, so bytes 2..7 remain.
TEST(ArrayBufferView, WindowIsTheViewsOwnBytesCutAtTheBufferEnd) {
    auto buffer = counting(8);
    auto inner = Uint8Array::fromBuffer(buffer, 2, 3);
    auto window = inner->window();
    EXPECT_EQ(std::vector<int>(window.begin(), window.end()), (std::vector<int>{2, 3, 4}));

    // A window set by hand past the buffer's end stops at the end.
    inner->byteLength = 100;
    window = inner->window();
    EXPECT_EQ(std::vector<int>(window.begin(), window.end()), (std::vector<int>{2, 3, 4, 5, 6, 7}));

    // With no buffer at all, the window is empty instead of failing.
    inner->buffer.reset();
    EXPECT_TRUE(inner->window().empty());
    EXPECT_TRUE(Uint8Array::create(0)->window().empty());
}

TEST(ArrayBufferView, ElementSizesByCode) {
    // The table is indexed by type code 0..10.
    const int32_t expected[] = {1, 1, 2, 4, 1, 1, 2, 4, 4, 8, 1};
    for (int32_t code = 0; code <= 10; ++code) {
        EXPECT_EQ(ArrayBufferView::bytesForType(code), expected[code]) << code;
        EXPECT_EQ(ArrayBufferView::create(code)->bytesPerElement, expected[code]) << code;
    }
    // A negative code falls back to 1 byte per element.
    EXPECT_EQ(ArrayBufferView::bytesForType(-1), 1);
    // toByteLength converts an element count to bytes: 3 * 4 = 12 for 32-bit elements.
    EXPECT_EQ(Uint32Array::create(0)->toByteLength(3), 12);
}

}  // namespace
