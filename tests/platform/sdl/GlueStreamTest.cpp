/*
 * Checks the SDL_RWops glue over typed-array memory: seek, tell, read and write, and the rule that
 * every transfer is cut to whole objects that fit both the stream and the array's window.
 * `counting` builds arrays holding 0..n-1. `fenced_window` builds a 3-byte view inside bytes
 * filled with 0xEE, so any byte written outside the view shows up. Streams over missing, empty or
 * stale arrays must move nothing, or not be made at all.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/buffers/Uint8Array.h"
#include "platform/sdl/Glue.h"

namespace {

using loom::api::buffers::ArrayBuffer;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;
using namespace loom::sdl;

// Copies the whole underlying buffer, not just the view, so bytes around a window are compared
// too.
std::vector<uint8_t> bytes_of(const ArrayBuffer& buffer) {
    return {buffer.data(), buffer.data() + buffer.byteLength()};
}

std::shared_ptr<ArrayBufferView> counting(int n) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.push_back(i);
    return Uint8Array::fromArray(values);
}

// A 3-byte window at offset 2 of an 8-byte buffer filled with 0xEE.
std::shared_ptr<ArrayBufferView> fenced_window() {
    auto buffer = ArrayBuffer::create(8);
    for (int i = 0; i < 8; ++i) buffer->data()[i] = 0xEE;
    // A view of 3 bytes starting at offset 2.
    return Uint8Array::fromBuffer(buffer, 2, 3);
}

TEST(SdlGlueStreams, SeekTellAndReadOverMemory) {
    auto memory = counting(10);
    SDL_RWops* stream = sdl_rw_from_mem(*memory, 10);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(sdl_rw_seek(stream, 4, RW_SEEK_SET), 4);
    EXPECT_EQ(sdl_rw_tell(stream), 4);
    auto into = Uint8Array::create(10);
    // From position 4 of 10 bytes only 6 remain, so 6 of the 10 requested bytes arrive and the
    // last four stay zero.
    EXPECT_EQ(sdl_rw_read(stream, *into, 1, 10), 6u);
    EXPECT_EQ(bytes_of(*into->buffer), (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 0, 0, 0, 0}));
    // 3 back from the end of 10 is 7; one more from there is 8.
    EXPECT_EQ(sdl_rw_seek(stream, -3, RW_SEEK_END), 7);
    EXPECT_EQ(sdl_rw_seek(stream, 1, RW_SEEK_CUR), 8);
    EXPECT_EQ(sdl_rw_close(stream), 0);
}

TEST(SdlGlueStreams, WritesLandInTheArraysOwnBytes) {
    auto memory = Uint8Array::create(6);
    auto source = counting(4);
    SDL_RWops* stream = sdl_rw_from_mem(*memory, 6);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(sdl_rw_seek(stream, 1, RW_SEEK_SET), 1);
    // Two 2-byte objects, the source's bytes 0..3, land at offsets 1..4. The position is then 5,
    // leaving 1 byte, so the next 4-byte write moves nothing.
    EXPECT_EQ(sdl_rw_write(stream, *source, 2, 2), 2u);
    EXPECT_EQ(bytes_of(*memory->buffer), (std::vector<uint8_t>{0, 0, 1, 2, 3, 0}));
    // The stream ends with the memory: one more pair does not fit.
    EXPECT_EQ(sdl_rw_write(stream, *source, 2, 2), 0u);
    EXPECT_EQ(sdl_rw_close(stream), 0);
}

// The transfer is cut to whole objects that fit the array's window, so the
// bytes around the window stay as they were.
TEST(SdlGlueStreams, TransfersNeverPassTheArray) {
    // The window has 3 bytes. Size 2 × count 5 fits one object, and size 4 fits none. Size 0 or
    // count 0 moves nothing. A count or size of `SIZE_MAX` must not overflow the product: size 2
    // fits one, and size `SIZE_MAX` fits none.
    struct Case {
        size_t size;
        size_t count;
        size_t objects;
    };
    const Case cases[] = {
        {1, 10, 3}, {1, 3, 3},        {2, 5, 1},        {3, 1, 1}, {4, 1, 0},
        {0, 10, 0}, {2, SIZE_MAX, 1}, {SIZE_MAX, 2, 0}, {1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " count " << c.count);
        auto memory = counting(10);
        // Byte 0 is made 100, so read bytes are told apart from their offsets: a full read gives
        // {100, 1, 2}.
        memory->buffer->data()[0] = 100;
        SDL_RWops* in = sdl_rw_from_mem(*memory, 10);
        auto window = fenced_window();
        EXPECT_EQ(sdl_rw_read(in, *window, c.size, c.count), c.objects);
        std::vector<uint8_t> expected(8, 0xEE);
        const uint8_t read[] = {100, 1, 2};
        for (size_t i = 0; i < c.objects * c.size; ++i) expected[2 + i] = read[i];
        EXPECT_EQ(bytes_of(*window->buffer), expected);
        // The stream advances only by what was moved, objects × size.
        EXPECT_EQ(sdl_rw_tell(in), static_cast<int64_t>(c.objects * c.size));
        sdl_rw_close(in);

        auto sink = Uint8Array::create(10);
        SDL_RWops* out = sdl_rw_from_mem(*sink, 10);
        // Writing the window back out is capped the same way, by the bytes the window holds.
        EXPECT_EQ(sdl_rw_write(out, *window, c.size, c.count), c.objects);
        EXPECT_EQ(sdl_rw_tell(out), static_cast<int64_t>(c.objects * c.size));
        sdl_rw_close(out);
    }
}

TEST(SdlGlueStreams, ArraysWithoutBytesMoveNothing) {
    auto memory = counting(4);
    SDL_RWops* stream = sdl_rw_from_mem(*memory, 4);
    ASSERT_NE(stream, nullptr);

    // A view with no buffer at all reads and writes nothing.
    ArrayBufferView no_buffer(loom::api::buffers::type_uint8);
    EXPECT_EQ(sdl_rw_read(stream, no_buffer, 1, 4), 0u);
    EXPECT_EQ(sdl_rw_write(stream, no_buffer, 1, 4), 0u);

    // A window left pointing past a buffer that was replaced by a shorter one.
    auto stale = Uint8Array::create(10);
    // The replacement buffer has 4 bytes while the view still claims 10, so the read is cut to the
    // 4 bytes that exist.
    stale->cloneBuffer(ArrayBuffer(4), 0);
    EXPECT_EQ(sdl_rw_read(stream, *stale, 1, 10), 4u);
    EXPECT_EQ(bytes_of(*stale->buffer), (std::vector<uint8_t>{0, 1, 2, 3}));
    sdl_rw_close(stream);
}

TEST(SdlGlueStreams, MemoryStreamCoversAtMostTheArray) {
    auto window = fenced_window();
    // Asking for 100 bytes gives a stream of only the view's 3, so an 8-byte write puts 3 bytes in
    // the window and leaves the fence intact.
    SDL_RWops* stream = sdl_rw_from_mem(*window, 100);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(sdl_rw_seek(stream, 0, RW_SEEK_END), 3);
    EXPECT_EQ(sdl_rw_seek(stream, 0, RW_SEEK_SET), 0);
    auto source = counting(8);
    EXPECT_EQ(sdl_rw_write(stream, *source, 1, 8), 3u);
    EXPECT_EQ(bytes_of(*window->buffer),
              (std::vector<uint8_t>{0xEE, 0xEE, 0, 1, 2, 0xEE, 0xEE, 0xEE}));
    sdl_rw_close(stream);

    // A size below the view's length is kept as asked.
    stream = sdl_rw_from_mem(*window, 2);
    EXPECT_EQ(sdl_rw_seek(stream, 0, RW_SEEK_END), 2);
    sdl_rw_close(stream);

    // SDL makes no stream over no bytes.
    EXPECT_EQ(sdl_rw_from_mem(*window, 0), nullptr);
    // A zero or negative size, an empty array and a view without a buffer all give no stream.
    EXPECT_EQ(sdl_rw_from_mem(*window, -5), nullptr);
    EXPECT_EQ(sdl_rw_from_mem(*Uint8Array::create(0), 4), nullptr);
    EXPECT_EQ(sdl_rw_from_mem(ArrayBufferView(loom::api::buffers::type_uint8), 4), nullptr);
}

}  // namespace
