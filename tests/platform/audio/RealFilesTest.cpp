#include <gtest/gtest.h>

#include <AL/al.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/native/audio/NativeAudioData.h"
#include "platform/core/native/audio/OGG.h"
#include "platform/modules/openal/ALStream.h"
#include "platform/modules/openal/Audio.h"
#include "platform/ogg/Helper.h"
#include "platform/systems/audio/AudioSource.h"
#include "tests/platform/audio/AudioCore.h"

// Sound files as other encoders write them (tests/data/audio/README.md tells how each was made
// and where its expected values come from): each decodes to what the reference tools decode
// from it, whole and streamed, and plays with its own channel count and rate.
namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::Bytes;
using loom::core::native::audio::NativeAudioData;
using loom::systems::audio::AudioSource;
using OpenAL = loom::modules::openal::Audio;

std::string data_path(const std::string& name) {
    return std::string(CELLARNIX_TEST_DATA) + "/audio/" + name;
}

uint64_t fnv1a_64(const Bytes& bytes) {
    uint64_t hash = 0xcbf29ce484222325;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3;
    }
    return hash;
}

// The frequency of each channel's tone, from its zero crossings.
std::vector<double> tones_of(const Bytes& bytes, int channels, int rate) {
    const size_t frames = bytes.size() / (2 * static_cast<size_t>(channels));
    std::vector<double> tones;
    for (int c = 0; c < channels; ++c) {
        int crossings = 0;
        bool was_negative = false;
        for (size_t f = 0; f < frames; ++f) {
            size_t at = (f * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 2;
            auto sample = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
            if (f > 0 && (sample < 0) != was_negative) ++crossings;
            was_negative = sample < 0;
        }
        tones.push_back(crossings / 2.0 / (static_cast<double>(frames) / rate));
    }
    return tones;
}

struct RealFile {
    const char* name;
    // What the reference decodes: sample frames, channels, rate, and the FNV-1a 64 digest of its
    // 16-bit little-endian samples in WAV channel order.
    int32_t frames;
    int32_t channels;
    int32_t rate;
    uint64_t digest;
    // Each channel's tone in Hz, as the file was made: the channels' order. Empty: one tone.
    std::vector<double> tones = {};
    // The WAV file's channel mask, as ffmpeg wrote it; 0 for none.
    uint32_t mask = 0;
};

const std::vector<RealFile>& real_files() {
    static const std::vector<RealFile> files{
        {"skeleton_first.ogg", 4410, 1, 22050, 0x7076f275b27e8cd2},
        {"theora_first.ogg", 2048, 1, 22050, 0x2dbcaa9c5f87ecec},
        {"chain_alike.ogg", 7717, 1, 22050, 0xf8d53513cef6d3d9},
        {"mono_sox.wav", 1103, 1, 11025, 0x693d6ea1b684623c},
        {"stereo_sndfile.ogg", 4410, 2, 22050, 0x70bdb4f65d9eb672},
        {"mono_gstreamer.ogg", 4096, 1, 16000, 0xd6eadc58edf139a1},
        {"three_sox.wav", 400, 3, 8000, 0xf3b6d7e4b93adbfb, {300, 500, 700}},
        {"quad_sox.wav", 400, 4, 8000, 0xce5bc937e92cbbcd, {300, 500, 700, 900}},
        {"six_sox.wav", 400, 6, 8000, 0xbcc5e423f2d3f5b1, {300, 500, 700, 900, 1100, 1300}},
        {"five_oggenc.ogg", 2000, 5, 8000, 0xd8cccedbd0489280, {300, 500, 700, 1100, 1300}},
        {"six_oggenc.ogg", 2000, 6, 8000, 0xbf4070fc86f06dd6, {300, 500, 700, 900, 1100, 1300}},
        {"seven_oggenc.ogg", 2000, 7, 8000, 0x8e9862f6ec828c24,
         {300, 500, 700, 900, 1100, 1300, 1500}},
        {"eight_oggenc.ogg", 2000, 8, 8000, 0x4198ac7ee321723c,
         {300, 500, 700, 900, 1100, 1300, 1500, 1700}},
        // Channel masks of OpenAL's formats.
        {"layout_quad_ffmpeg.wav", 400, 4, 8000, 0xf75b40d98202ef0d, {300, 500, 700, 900}, 0x33},
        {"layout_5_1_ffmpeg.wav", 400, 6, 8000, 0x3f282a1a2c4bc379,
         {300, 500, 700, 900, 1100, 1300}, 0x3F},
        {"layout_5_1_side_ffmpeg.wav", 400, 6, 8000, 0x3f282a1a2c4bc379,
         {300, 500, 700, 900, 1100, 1300}, 0x60F},
        {"layout_6_1_ffmpeg.wav", 400, 7, 8000, 0xb63ce7d34d4b1b99,
         {300, 500, 700, 900, 1100, 1300, 1500}, 0x70F},
        {"layout_7_1_ffmpeg.wav", 400, 8, 8000, 0x6b7b35d46142e8a5,
         {300, 500, 700, 900, 1100, 1300, 1500, 1700}, 0x63F},
        // Other layouts of those counts: the reader reads them, playback refuses them.
        {"layout_4_0_ffmpeg.wav", 400, 4, 8000, 0xf75b40d98202ef0d, {300, 500, 700, 900}, 0x107},
        {"layout_6_0_ffmpeg.wav", 400, 6, 8000, 0x3f282a1a2c4bc379,
         {300, 500, 700, 900, 1100, 1300}, 0x707},
        {"layout_hexagonal_ffmpeg.wav", 400, 6, 8000, 0x3f282a1a2c4bc379,
         {300, 500, 700, 900, 1100, 1300}, 0x137},
        {"layout_7_0_ffmpeg.wav", 400, 7, 8000, 0xb63ce7d34d4b1b99,
         {300, 500, 700, 900, 1100, 1300, 1500}, 0x637},
        {"layout_octagonal_ffmpeg.wav", 400, 8, 8000, 0x6b7b35d46142e8a5,
         {300, 500, 700, 900, 1100, 1300, 1500, 1700}, 0x737},
        {"layout_7_1_wide_ffmpeg.wav", 400, 8, 8000, 0x6b7b35d46142e8a5,
         {300, 500, 700, 900, 1100, 1300, 1500, 1700}, 0xFF},
    };
    return files;
}

// Why OpenAL's formats cannot play the file, as the module says it: a channel count without a
// format, or a channel mask other than the layout the format of that count feeds. Empty when
// it plays.
std::string unplayable(const RealFile& file) {
    const std::string counts = "the device plays 1, 2, 4, 6, 7 or 8 channels";
    if (file.channels == 3 || file.channels == 5) {
        return std::to_string(file.channels) + " channels; " + counts;
    }
    struct Layout {
        int32_t channels;
        std::vector<uint32_t> masks;
        const char* told;
    };
    // Quad: FL FR BL BR; 5.1: FL FR FC LFE with BL BR or SL SR; 6.1: FL FR FC LFE BC SL SR;
    // 7.1: FL FR FC LFE BL BR SL SR (bits 0 FL, 1 FR, 2 FC, 3 LFE, 4 BL, 5 BR, 8 BC, 9 SL, 10 SR).
    static const std::vector<Layout> layouts{{4, {0x33}, "0x33"},
                                             {6, {0x3F, 0x60F}, "0x3F or 0x60F"},
                                             {7, {0x70F}, "0x70F"},
                                             {8, {0x63F}, "0x63F"}};
    for (const Layout& layout : layouts) {
        if (layout.channels != file.channels || file.mask == 0) continue;
        if (std::find(layout.masks.begin(), layout.masks.end(), file.mask) != layout.masks.end()) {
            continue;
        }
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%X", file.mask);
        const std::string n = std::to_string(file.channels);
        return n + " channels with channel mask " + mask + "; the device plays " + n +
               " channels with mask " + layout.told;
    }
    return {};
}

Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Ogg file with a comment added to the Vorbis headers of link `link` (the links counted by
// their first pages), as a tagger adds one: the comment header is written again with it, the
// pages after it renumbered. Empty when the headers do not end with a page of their own.
Bytes with_comment(const Bytes& file, int link, const std::string& tag, const std::string& value) {
    Bytes out;
    auto append = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_stream_state in, rewritten;
    vorbis_info info;
    vorbis_comment comment;
    int links = -1;
    bool in_first_pages = false;
    long serial = -1;
    int headers = 0;
    long renumber = 0;
    bool own_pages = true;
    for (size_t at = 0; at + 27 <= file.size();) {
        size_t length = 27 + file[at + 26];
        for (int k = 0; k < file[at + 26]; ++k) length += file[at + 27 + k];
        Bytes copy(file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(std::min(at + length, file.size())));
        at += length;
        ogg_page page;
        page.header = copy.data();
        page.header_len = 27 + copy[26];
        page.body = page.header + page.header_len;
        page.body_len = static_cast<long>(copy.size()) - page.header_len;
        // A link begins with the first pages of its streams; the Vorbis one's starts 1 "vorbis".
        if (ogg_page_bos(&page) && !in_first_pages) ++links;
        in_first_pages = ogg_page_bos(&page);
        if (ogg_page_bos(&page) && links == link && serial < 0 && page.body_len > 7 &&
            std::memcmp(page.body, "\x01vorbis", 7) == 0) {
            serial = ogg_page_serialno(&page);
            ogg_stream_init(&in, static_cast<int>(serial));
            ogg_stream_init(&rewritten, static_cast<int>(serial));
            vorbis_info_init(&info);
            vorbis_comment_init(&comment);
        }
        if (serial < 0 || ogg_page_serialno(&page) != serial) {
            append(page);
            continue;
        }
        if (headers == 3) {
            // Later pages of the stream, numbered on from the headers' new pages.
            long number = ogg_page_pageno(&page) + renumber;
            for (int k = 0; k < 4; ++k)
                page.header[18 + k] = static_cast<uint8_t>(number >> (8 * k));
            ogg_page_checksum_set(&page);
            append(page);
            continue;
        }
        ogg_stream_pagein(&in, &page);
        ogg_packet packet;
        while (headers < 3 && ogg_stream_packetout(&in, &packet) == 1) {
            vorbis_synthesis_headerin(&info, &comment, &packet);
            if (++headers == 2) {
                // Written here: the library's writer grows its buffer by 256 bytes a time.
                Bytes text{3, 'v', 'o', 'r', 'b', 'i', 's'};
                auto put = [&text](const std::string& field) {
                    cellarnix::test::put_u32(text, static_cast<uint32_t>(field.size()));
                    text.insert(text.end(), field.begin(), field.end());
                };
                put(comment.vendor);
                cellarnix::test::put_u32(text, static_cast<uint32_t>(comment.comments + 1));
                for (int k = 0; k < comment.comments; ++k) {
                    put(std::string(comment.user_comments[k],
                                    static_cast<size_t>(comment.comment_lengths[k])));
                }
                put(tag + "=" + value);
                text.push_back(1);
                ogg_packet written = packet;
                written.packet = text.data();
                written.bytes = static_cast<long>(text.size());
                ogg_stream_packetin(&rewritten, &written);
            } else {
                ogg_stream_packetin(&rewritten, &packet);
            }
        }
        if (headers == 3) {
            // Audio on the headers' last page would need its pages made again too.
            own_pages = ogg_stream_packetpeek(&in, nullptr) != 1;
            ogg_page made;
            while (ogg_stream_flush(&rewritten, &made)) append(made);
            renumber = ogg_page_pageno(&made) - ogg_page_pageno(&page);
            ogg_stream_clear(&in);
            ogg_stream_clear(&rewritten);
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
        } else if (headers == 1) {
            ogg_page made;
            while (ogg_stream_flush(&rewritten, &made)) append(made);
        }
    }
    return headers == 3 && own_pages ? out : Bytes{};
}

// A picture as taggers store one in a comment: a FLAC picture block of `size` bytes of image,
// in base64.
std::string picture_block(size_t size) {
    Bytes block;
    auto put = [&block](uint32_t value) {
        for (int k = 3; k >= 0; --k) block.push_back(static_cast<uint8_t>(value >> (8 * k)));
    };
    const std::string mime = "image/png";
    put(3);  // front cover
    put(static_cast<uint32_t>(mime.size()));
    block.insert(block.end(), mime.begin(), mime.end());
    put(0);  // no description
    for (uint32_t value : {1024u, 1024u, 24u, 0u}) put(value);
    put(static_cast<uint32_t>(size));
    uint32_t state = 12345;
    for (size_t k = 0; k < size; ++k) {
        state = state * 1103515245 + 12345;
        block.push_back(static_cast<uint8_t>(state >> 16));
    }
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t k = 0; k < block.size(); k += 3) {
        uint32_t group = block[k] << 16;
        if (k + 1 < block.size()) group |= block[k + 1] << 8;
        if (k + 2 < block.size()) group |= block[k + 2];
        for (size_t d = 0; d < 4; ++d) {
            text.push_back(k + d <= block.size() ? digits[(group >> (18 - 6 * d)) & 63] : '=');
        }
    }
    return text;
}

class RealFiles : public AudioCore {
protected:
    void expect_samples(const RealFile& file, const Bytes& samples) {
        EXPECT_EQ(samples.size(), static_cast<size_t>(file.frames) * file.channels * 2);
        EXPECT_EQ(fnv1a_64(samples), file.digest);
        std::vector<double> tones = tones_of(samples, file.channels, file.rate);
        for (size_t c = 0; c < file.tones.size() && c < tones.size(); ++c) {
            EXPECT_NEAR(tones[c], file.tones[c], file.tones[c] * 0.05) << "channel " << c;
        }
    }

    OpenAL& module() { return static_cast<OpenAL&>(*core->audio->module); }
    std::shared_ptr<loom::types::AudioData> loaded(const std::string& name, bool is_stream) {
        return fulfilled(module().data_from_load(data_path(name), is_stream));
    }
};

TEST_F(RealFiles, DecodeAsTheReferenceToolsDoWholeAndStreamed) {
    for (const RealFile& file : real_files()) {
        for (bool is_stream : {false, true}) {
            SCOPED_TRACE(std::string(file.name) + (is_stream ? " streamed" : " whole"));
            traces.clear();
            auto record =
                NativeAudioData::data_from_load_direct(app, data_path(file.name), is_stream);
            EXPECT_TRUE(record && traces.empty()) << (traces.empty() ? "" : traces.front());
            if (!record) continue;
            EXPECT_EQ(record->channels, file.channels);
            EXPECT_EQ(record->rate, file.rate);
            EXPECT_EQ(record->length, file.frames * file.channels * 2);
            // Pieces of 1000 bytes: frames of 6 channels and more fall across them.
            expect_samples(file,
                           is_stream ? streamed(*record, 1000) : view_bytes(*record->samples));
            record->destroy();
        }
    }
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
}

// A comment may hold megabytes (a cover picture): the headers are read to their end, however
// far into the link it lies, and the file decodes as it did without the comment, whole and
// streamed. The files are made here from the table's, with the comment added.
TEST_F(RealFiles, OggFilesWhoseHeadersEndMegabytesIntoALinkDecode) {
    struct Case {
        const char* name;
        int link;
        const char* tag;
        std::string value;
    };
    const Case cases[]{
        {"stereo_sndfile.ogg", 0, "COMMENT", std::string(4000 * 1024, 'c')},
        {"stereo_sndfile.ogg", 0, "COMMENT", std::string(4080 * 1024, 'c')},
        {"stereo_sndfile.ogg", 0, "METADATA_BLOCK_PICTURE", picture_block(5 << 20)},
        {"chain_alike.ogg", 1, "COMMENT", std::string(4080 * 1024, 'c')},
        {"skeleton_first.ogg", 0, "COMMENT", std::string(4080 * 1024, 'c')},
    };
    for (const Case& c : cases) {
        const RealFile& file =
            *std::find_if(real_files().begin(), real_files().end(),
                          [&](const RealFile& row) { return std::string(row.name) == c.name; });
        Bytes made = with_comment(file_bytes(data_path(c.name)), c.link, c.tag, c.value);
        ASSERT_GT(made.size(), c.value.size()) << c.name;
        write("large.ogg", made);
        for (bool is_stream : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " link " + std::to_string(c.link) + " " + c.tag +
                         " of " + std::to_string(c.value.size()) + " bytes" +
                         (is_stream ? " streamed" : " whole"));
            traces.clear();
            auto record = NativeAudioData::data_from_load_direct(app, "large.ogg", is_stream);
            EXPECT_TRUE(record && traces.empty()) << (traces.empty() ? "" : traces.front());
            if (!record) continue;
            EXPECT_EQ(record->channels, file.channels);
            EXPECT_EQ(record->rate, file.rate);
            expect_samples(file,
                           is_stream ? streamed(*record, 1000) : view_bytes(*record->samples));
            record->destroy();
        }
    }
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
}

// Two files joined end to end, whose second link has other channels or another rate: a record
// has one of each, so the file is refused: the load's rejection names it, the trace line both
// links' shapes.
TEST_F(RealFiles, ChainsWhoseLinksDifferAreRefusedNamingTheFileAndTheLinks) {
    struct Case {
        const char* name;
        const char* links;
    };
    for (const Case& c : {Case{"chain_mono_then_stereo.ogg",
                               "link 1: 2 channels 22050 Hz, link 0: 1 channels 22050 Hz"},
                          Case{"chain_22050_then_44100.ogg",
                               "link 1: 1 channels 44100 Hz, link 0: 1 channels 22050 Hz"}}) {
        const std::string path = data_path(c.name);
        for (bool is_stream : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (is_stream ? " streamed" : " whole"));
            traces.clear();
            EXPECT_EQ(rejection(NativeAudioData::data_from_load(app, path, is_stream)),
                      "error(failed to load `" + path + "` as `af_ogg` audio.)");
            EXPECT_EQ(traces, std::vector<std::string>{
                                  "i / audiodataogg / / loom / ogg file has links that differ!? / " +
                                  std::string(c.links)});
        }
    }
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
}

// Through OpenAL (the silent back end, whose device offers the multichannel formats), every
// sound's buffers hold its own channels and rate, as 16-bit samples, whole and streamed.
TEST_F(RealFiles, PlayThroughOpenALWithTheirOwnChannelsAndRate) {
    start_audio();
    ASSERT_TRUE(core->audio->active);
    for (const RealFile& file : real_files()) {
        if (!unplayable(file).empty()) continue;
        SCOPED_TRACE(file.name);
        auto whole = std::make_shared<AudioSource>(app, loaded(file.name, false));
        if (!whole->data) continue;
        EXPECT_DOUBLE_EQ(whole->duration(), static_cast<double>(file.frames) / file.rate);
        auto handle = core->audio->play(whole, 1, true);
        ASSERT_NE(handle, -1);
        uint32_t buffer = module().buffer_of(whole);
        EXPECT_EQ(OpenAL::al_get_buffer_int(buffer, AL_CHANNELS), file.channels);
        EXPECT_EQ(OpenAL::al_get_buffer_int(buffer, AL_FREQUENCY), file.rate);
        EXPECT_EQ(OpenAL::al_get_buffer_int(buffer, AL_BITS), 16);
        EXPECT_EQ(OpenAL::al_get_buffer_int(buffer, AL_SIZE), file.frames * file.channels * 2);

        auto streamed = std::make_shared<AudioSource>(app, loaded(file.name, true));
        if (!streamed->data) continue;
        // Buffers of a tenth of the sound: the queue holds two of them.
        streamed->stream_buffer_length = file.frames * file.channels * 2 / 10;
        auto stream_handle = core->audio->play(streamed, 1, true);
        ASSERT_NE(stream_handle, -1);
        auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(
            module().snd_of(stream_handle));
        EXPECT_EQ(stream->buffers_left, 2);
        for (uint32_t queued : stream->buffers) {
            EXPECT_EQ(OpenAL::al_get_buffer_int(queued, AL_CHANNELS), file.channels);
            EXPECT_EQ(OpenAL::al_get_buffer_int(queued, AL_FREQUENCY), file.rate);
            EXPECT_EQ(OpenAL::al_get_buffer_int(queued, AL_SIZE) % (file.channels * 2), 0);
        }
        // A position in the last tenth of the sound is inside it, whatever the channels.
        EXPECT_NO_THROW(core->audio->position(handle, whole->duration() * 0.95));
        EXPECT_NO_THROW(core->audio->position(stream_handle, streamed->duration() * 0.95));
        whole->destroy();
        streamed->destroy();
    }
    EXPECT_TRUE(module().instances.empty());
    EXPECT_EQ(files().open_now(), 0);
}

// 3 and 5 channels have no OpenAL format, and a channel mask other than the layout of the
// format of its count would put channels on other speakers (6.0's back centre on the
// low-frequency one, which a stereo mix leaves out): a load through the module is refused,
// whole, streamed and from bytes, naming the file, its channel count (and mask) and what the
// device plays; the file is closed. A record made by hand so is refused at its play.
TEST_F(RealFiles, ChannelsTheDeviceCannotPlayAreRefusedNamingTheFile) {
    start_audio();
    for (const RealFile& file : real_files()) {
        const std::string why = unplayable(file);
        if (why.empty()) continue;
        const std::string path = data_path(file.name);
        const std::string format =
            loom::types::to_string(loom::core::Audio::audio_format_from_path(file.name));
        for (bool is_stream : {false, true}) {
            SCOPED_TRACE(std::string(file.name) + (is_stream ? " streamed" : " whole"));
            EXPECT_EQ(rejection(module().data_from_load(path, is_stream)),
                      "error(failed to load `" + path + "` as `" + format + "` audio. reason: `" +
                          why + "`)");
        }
        EXPECT_EQ(rejection(module().data_from_bytes(file.name, view_of(file_bytes(path)))),
                  "error(failed to load `" + std::string(file.name) +
                      "` from bytes as null. reason: `" + why + "`)");
        EXPECT_EQ(files().open_now(), 0);
    }
    struct Made {
        int32_t channels;
        uint32_t mask;
        const char* why;
    };
    for (const Made& made :
         {Made{3, 0, "3 channels; the device plays 1, 2, 4, 6, 7 or 8 channels"},
          Made{6, 0x707,
               "6 channels with channel mask 0x707; the device plays 6 channels with mask 0x3F "
               "or 0x60F"}}) {
        auto record = std::make_shared<loom::types::AudioData>(
            app, loom::types::AudioDataOptions{.id = "made",
                                               .length = 600,
                                               .channels = made.channels,
                                               .samples = view_of(Bytes(600))});
        record->channel_mask = made.mask;
        auto source = std::make_shared<AudioSource>(app, record);
        EXPECT_EQ(
            cellarnix::test::thrown_text<loom::api::DebugError>([&] { core->audio->play(source); }),
            "assertion(channels have an OpenAL format ( loom / Audio / `made` has " +
                std::string(made.why) + " ))");
    }
    EXPECT_TRUE(module().instances.empty());
}

// A channel mask names the speaker of each channel in the order the channels come; only the
// channels' own speakers matter. Mono and stereo play whatever their mask says (a speaker
// pair other than front left and right is still heard in full), and so does a file that
// names no layout. Files made here from sox's tones with the format chunk's extensible form.
TEST_F(RealFiles, ChannelMasksThatPutEveryChannelWhereTheFormatPlaysItLoad) {
    start_audio();
    struct Case {
        int32_t channels;
        uint32_t mask;
        const char* why;
    };
    const Case cases[]{
        {1, 0x4, ""},
        {1, 0x1, ""},
        {1, 0x8, ""},
        {2, 0x3, ""},
        {2, 0x600, ""},
        {2, 0x80000000, ""},
        {4, 0, ""},
        {6, 0, ""},
        // Speakers past the channels' own are none of theirs.
        {4, 0x133, ""},
        {6, 0x3F | 0x600, ""},
        {4, 0xF, "4 channels with channel mask 0xF; the device plays 4 channels with mask 0x33"},
        // Fewer speakers than channels: a channel has none.
        {4, 0x3, "4 channels with channel mask 0x3; the device plays 4 channels with mask 0x33"},
        {8, 0x3F, "8 channels with channel mask 0x3F; the device plays 8 channels with mask 0x63F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, mask " + std::to_string(c.mask));
        Bytes samples = cellarnix::test::bytes_of(cellarnix::test::tone(100, c.channels, 8000));
        Bytes file = cellarnix::test::wav_file(
            samples, {.channels = c.channels, .rate = 8000, .tag = 0xFFFE, .mask = c.mask});
        auto promise = module().data_from_bytes("made.wav", view_of(file));
        if (std::string(c.why).empty()) {
            auto record = fulfilled(promise);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->channels, c.channels);
            EXPECT_EQ(record->channel_mask, c.mask);
            EXPECT_EQ(view_bytes(*record->samples), samples);
            auto source = std::make_shared<AudioSource>(app, record);
            EXPECT_NE(core->audio->play(source, 1, true), -1);
            source->destroy();
        } else {
            EXPECT_EQ(rejection(promise),
                      "error(failed to load `made.wav` from bytes as null. reason: `" +
                          std::string(c.why) + "`)");
        }
    }
    EXPECT_TRUE(module().instances.empty());
}

// Without a device nothing plays, and the module takes every record as read.
TEST_F(RealFiles, WithoutADeviceEveryChannelCountLoads) {
    OpenAL::device_name = "no such device";
    start_audio();
    ASSERT_FALSE(core->audio->active);
    auto record = loaded("three_sox.wav", false);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, 3);
    record->destroy();
}

}  // namespace
