#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/native/audio/OGG.h"
#include "platform/ogg/Helper.h"
#include "tests/platform/audio/AudioCore.h"

namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::Bytes;
using cellarnix::test::ogg_file;
using cellarnix::test::ogg_reference;
using cellarnix::test::tone;
using loom::core::native::audio::OGG;

using OggReader = AudioCore;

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

}  // namespace
