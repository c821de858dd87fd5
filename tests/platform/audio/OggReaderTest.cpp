#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/native/audio/OGG.h"
#include "platform/ogg/Helper.h"
#include "platform/systems/io/IO.h"
#include "tests/platform/audio/AudioCore.h"

namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::Bytes;
using cellarnix::test::ogg_file;
using cellarnix::test::ogg_reference;
using cellarnix::test::tone;
using loom::core::native::audio::OGG;

class OggReader : public AudioCore {
protected:
    // The file decodes to the reference whole and streamed.
    void expect_decodes(const std::string& name, const Bytes& reference) {
        auto whole = OGG::from_file(app, name, false);
        ASSERT_TRUE(whole);
        EXPECT_EQ(view_bytes(*whole->samples), reference);
        auto stream = OGG::from_file(app, name, true);
        ASSERT_TRUE(stream);
        EXPECT_EQ(streamed(*stream, 4096), reference);
        whole->destroy();
        stream->destroy();
    }
};

// A stream read in calls of 4096 bytes: the call in which the data runs out reports what was
// left and completes; data that ends exactly at a call's end completes on the next call.
TEST_F(OggReader, TheCallInWhichTheDataRunsOutReportsTheRestAndCompletes) {
    struct Case {
        int32_t frames;  // stereo, 4 bytes each
        std::vector<std::pair<int32_t, int32_t>> tail;
    };
    const Case cases[] = {
        {20000, {{4096, 0}, {80000 - 19 * 4096, 1}}},  // 80,000 bytes
        {20480, {{4096, 0}, {0, 1}}},                   // 81,920 bytes, 20 calls exactly
    };
    for (const Case& c : cases) {
        Bytes file = ogg_file(tone(c.frames, 2, 44100), 2, 44100);
        Bytes reference = ogg_reference(file);
        ASSERT_EQ(reference.size(), static_cast<size_t>(c.frames) * 4);
        write("tone.ogg", file);
        auto stream = OGG::from_file(app, "tone.ogg", true);
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->seek(0));
        auto into = loom::api::buffers::Uint8Array::create(4096);
        std::vector<int32_t> result;
        std::vector<std::pair<int32_t, int32_t>> calls;
        Bytes decoded;
        for (int k = 0; k < 64; ++k) {
            stream->portion(*into, -1, 4096, result);
            calls.emplace_back(result[0], result[1]);
            Bytes part = view_bytes(*into, result[0]);
            decoded.insert(decoded.end(), part.begin(), part.end());
            if (result[1] == 1) break;
        }
        SCOPED_TRACE(c.frames);
        ASSERT_GE(calls.size(), 2u);
        for (size_t k = 0; k + 2 < calls.size(); ++k) {
            EXPECT_EQ(calls[k], (std::pair<int32_t, int32_t>{4096, 0})) << "call " << k;
        }
        EXPECT_EQ(std::vector(calls.end() - 2, calls.end()), c.tail);
        EXPECT_EQ(decoded, reference);
        // Past the end a call answers nothing, complete.
        EXPECT_EQ(stream->portion(*into, -1, 4096, result), (std::vector<int32_t>{0, 1}));
        stream->destroy();
    }
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
}

// A sample frame of more than 64 channels is larger than a read's usual 128 bytes: such a
// stream still decodes, whole and streamed.
TEST_F(OggReader, StreamsWhoseFramesExceedOneReadDecode) {
    for (int channels : {64, 65, 255}) {
        SCOPED_TRACE(channels);
        Bytes file = ogg_file(tone(1500, channels, 22050), channels, 22050);
        Bytes reference = ogg_reference(file);
        ASSERT_EQ(reference.size(), static_cast<size_t>(1500 * channels * 2));
        write("many.ogg", file);
        expect_decodes("many.ogg", reference);
    }
}

// A file module that delivers at most a few bytes per read, as a slow source may.
class ShortReadingIO : public cellarnix::test::CountingIO {
public:
    using CountingIO::CountingIO;
    int32_t file_read(FileHandle file, View& dest, int32_t size, int32_t count) override {
        if (size == 1) count = std::min(count, 333);
        return CountingIO::file_read(file, dest, size, count);
    }
};

// Bytes a read delivers count even when they are fewer than asked: the decoder then asks
// again from where the file stands, and the stream decodes whole.
TEST_F(OggReader, ReadsThatDeliverFewerBytesThanAskedLoseNothing) {
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<ShortReadingIO>(app); });
    core->io = std::make_shared<loom::systems::io::IO>(app);
    Bytes file = ogg_file(tone(12000, 2, 44100), 2, 44100);
    write("slow.ogg", file);
    expect_decodes("slow.ogg", ogg_reference(file));
    EXPECT_EQ(files().open_now(), 0);
}

}  // namespace
