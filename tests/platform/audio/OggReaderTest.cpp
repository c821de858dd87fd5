#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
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

    // The file is refused whole and streamed with one trace line giving the reason, and left
    // closed.
    void expect_refused(const std::string& path, const std::string& reason) {
        for (bool is_stream : {false, true}) {
            SCOPED_TRACE(path + (is_stream ? " streamed" : " whole"));
            traces.clear();
            EXPECT_EQ(OGG::from_file(app, path, is_stream), nullptr);
            EXPECT_EQ(traces,
                      std::vector<std::string>{"i / audiodataogg / / loom / ogg file " + reason});
        }
        EXPECT_EQ(files().open_now(), 0);
        EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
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

// A file module that cannot seek from the current position.
class UnseekableIO : public cellarnix::test::CountingIO {
public:
    using CountingIO::CountingIO;
    int32_t file_seek(FileHandle file, int32_t offset, int32_t whence) override {
        return whence == 1 ? -1 : CountingIO::file_seek(file, offset, whence);
    }
};

// A file module whose file loses its start once it has been read to its end (as a file
// another program rewrites while it is open): reads from its first bytes then deliver nothing.
class StartLostWhileOpenIO : public cellarnix::test::CountingIO {
public:
    using CountingIO::CountingIO;
    FileHandle file_handle(const std::string& path,
                           const std::optional<std::string>& mode) override {
        lost = false;
        return CountingIO::file_handle(path, mode);
    }
    int32_t file_read(FileHandle file, View& dest, int32_t size, int32_t count) override {
        if (lost && file_tell(file) < 4096) return 0;
        int32_t read = CountingIO::file_read(file, dest, size, count);
        lost = lost || file_tell(file) >= file_size(file);
        return read;
    }
    bool lost = false;
};

// Headers that cannot be read again to their end are refused saying so, never as headers the
// decoder cannot use.
TEST_F(OggReader, AFileWhoseHeadersCannotBeReadAgainIsRefusedSayingSo) {
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<StartLostWhileOpenIO>(app); });
    core->io = std::make_shared<loom::systems::io::IO>(app);
    // Larger than the decoder's reads from the end, which then never start at the first bytes.
    cellarnix::test::Samples noise(2 * 44100 * 3);
    uint32_t state = 1;
    for (int16_t& sample : noise)
        sample = static_cast<int16_t>((state = state * 1103515245 + 12345) >> 16);
    Bytes file = ogg_file(noise, 2, 44100, 1.0f);
    ASSERT_GT(file.size(), 2u << 16);
    write("cut.ogg", file);
    expect_refused("cut.ogg", "ends before the headers of link 0!? / headers: 0 of 3");
}

// Through a module that cannot seek from the current position the decoder takes the stream
// as one it cannot seek, and tells no length: refused, where the decoder's answer would make
// a record of a negative length.
TEST_F(OggReader, AStreamWithoutALengthIsRefused) {
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<UnseekableIO>(app); });
    core->io = std::make_shared<loom::systems::io::IO>(app);
    write("pipe.ogg", ogg_file(tone(3000, 2, 22050), 2, 22050));
    expect_refused("pipe.ogg", "has no length!? / result:-131 code: OV_EINVAL");
}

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

// Setup headers the decoder accepts but cannot build its codebooks from: it then decodes with
// codebooks of no dimensions in their place and divides by zero. Both are refused before any
// decoding, whole and streamed; the first also starts with bytes that are no page.
TEST_F(OggReader, StreamsWhoseCodebooksTheDecoderCannotBuildAreRefused) {
    for (const char* name : {"codebook_code_overfull.ogg", "codebook_code_incomplete.ogg"}) {
        expect_refused(std::string(CELLARNIX_TEST_DATA) + "/audio/" + name,
                       "has a codebook the decoder cannot build!?");
    }
}

// The stream's pages under another serial number.
Bytes with_serial(Bytes file, uint32_t serial) {
    for (size_t at = 0; at + 27 <= file.size();) {
        ogg_page page;
        page.header = file.data() + at;
        page.header_len = 27 + file[at + 26];
        page.body = page.header + page.header_len;
        page.body_len = 0;
        for (int k = 0; k < file[at + 26]; ++k) page.body_len += file[at + 27 + k];
        for (int k = 0; k < 4; ++k) page.header[14 + k] = static_cast<uint8_t>(serial >> (8 * k));
        ogg_page_checksum_set(&page);
        at += static_cast<size_t>(page.header_len + page.body_len);
    }
    return file;
}

// The decoder sets a chain's later link up only when decoding reaches it: a link whose codebooks
// it cannot build is refused before anything is decoded, also behind a sound first link.
TEST_F(OggReader, AChainWhoseLaterLinkHasCodebooksTheDecoderCannotBuildIsRefused) {
    std::string bad = std::string(CELLARNIX_TEST_DATA) + "/audio/codebook_code_incomplete.ogg";
    std::ifstream tail(bad, std::ios::binary);
    Bytes second{std::istreambuf_iterator<char>(tail), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(second.empty());
    // A first link of the bad one's shape, under a serial number of its own.
    Bytes chain = with_serial(ogg_file(tone(3000, 2, 11025), 2, 11025), 8);
    chain.insert(chain.end(), second.begin(), second.end());
    write("chain.ogg", chain);
    expect_refused("chain.ogg", "has a codebook the decoder cannot build!?");
}

// A stream may claim nearly any length (this one 2954361355555045377 samples): past what 32
// bits of bytes hold it is refused, and the claim is never multiplied past 64 bits.
TEST_F(OggReader, AStreamClaimingMoreBytesThan32BitsHoldIsRefused) {
    std::string path =
        std::string(CELLARNIX_TEST_DATA) + "/audio/claims_2954361355555045377_samples.ogg";
    expect_refused(path, "too long!? / samples:2954361355555045377 channels: 2");
}

}  // namespace
