/*
 * Tests the native decoders that turn WAV, raw PCM and Ogg Vorbis files or byte views into audio
 * records, and the dispatch that picks a decoder by format or path. A whole read fills `samples`
 * at once. A streamed read leaves it null and hands out bytes through `portion`, whose result
 * holds the bytes delivered and a flag set once the data has ended. Each test writes its files
 * through the fixture and reads them in several ways. It then destroys every record and checks
 * that no file is left open and the Ogg binding holds no entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/native/audio/NativeAudioData.h"
#include "platform/core/native/audio/OGG.h"
#include "platform/core/native/audio/PCM.h"
#include "platform/core/native/audio/WAV.h"
#include "platform/ogg/Helper.h"
#include "tests/platform/audio/AudioCore.h"

namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::Bytes;
using cellarnix::test::WavLayout;
using cellarnix::test::bytes_of;
using cellarnix::test::ogg_file;
using cellarnix::test::ogg_reference;
using cellarnix::test::tone;
using cellarnix::test::wav_file;
using loom::core::native::audio::NativeAudioData;
using loom::core::native::audio::OGG;
using loom::core::native::audio::PCM;
using loom::core::native::audio::WAV;
using loom::types::AudioFormatType;

class Decoders : public AudioCore {
protected:
    using Streamed = std::pair<std::shared_ptr<loom::core::native::audio::AudioDataWAV>,
                               std::shared_ptr<loom::core::native::audio::AudioDataPCM>>;
    // The same samples streamed from "<name>.wav" and from "<name>.pcm".
    Streamed streamed_both(const std::string& name, const Bytes& data) {
        write(name + ".wav", wav_file(data));
        write(name + ".pcm", data);
        // Both readers are opened as streams, the mode in which `seek` and `portion` work on the
        // file.
        return {WAV::from_file(app, name + ".wav", true), PCM::from_file(app, name + ".pcm", true)};
    }
};

TEST_F(Decoders, AWavFileGivesTheSamplesWrittenWholeAndStreamed) {
    // tone(3001, 2, 22050) gives 3001 stereo frames, which is 6002 samples or 12004 bytes.
    Bytes data = bytes_of(tone(3001, 2, 22050));
    // A LIST chunk of odd size (with its pad byte) between the format and the data.
    write("tone.wav", wav_file(data, {.channels = 2, .rate = 22050,
                                      .between = {{"LIST", Bytes{'a', 'b', 'c'}}}}));

    auto whole = WAV::from_file(app, "tone.wav", false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->channels, 2);
    EXPECT_EQ(whole->rate, 22050);
    EXPECT_EQ(whole->length, static_cast<int32_t>(data.size()));
    // The data starts after the 12-byte RIFF header, the fmt chunk (8 + 16), the LIST chunk (8 + 3
    // bytes + 1 pad byte) and the data chunk's own 8-byte header: 56.
    EXPECT_EQ(whole->data_offset, 12 + 8 + 16 + 8 + 4 + 8);
    EXPECT_EQ(view_bytes(*whole->samples), data);

    auto stream = WAV::from_file(app, "tone.wav", true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->samples, nullptr);
    EXPECT_EQ(streamed(*stream, 4096), data);
    // A third read after the end reads nothing and ends.
    auto into = loom::api::buffers::Uint8Array::create(16);
    std::vector<int32_t> result;
    // The result is {bytes delivered, ended}; here it is {0, 1}, because the position already
    // stands at the end.
    EXPECT_EQ(stream->portion(*into, -1, 16, result), (std::vector<int32_t>{0, 1}));
    // Reading from a position seeks there first.
    EXPECT_EQ(stream->portion(*into, 8, 16, result), (std::vector<int32_t>{16, 0}));
    EXPECT_EQ(view_bytes(*into), Bytes(data.begin() + 8, data.begin() + 24));

    // The stream is destroyed twice; the second call must leave nothing open and change nothing
    // the checks below read.
    whole->destroy();
    stream->destroy();
    stream->destroy();
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_EQ(stream->id, "tone.wav");  // a reader's record keeps its id
}

TEST_F(Decoders, BadWavFilesAreRefusedWithTheirReasonAndClosed) {
    Bytes data = bytes_of(tone(100));
    struct Case {
        const char* name;
        Bytes file;
        std::string trace;
    };
    std::vector<Case> cases{
        {"rifx.wav", wav_file(data, {.riff = "RIFX"}),
         "i / audiodatawav / assets / audio / wav / file `rifx.wav` has invalid header (id "
         "`RIFX`, expected RIFF)"},
        {"avi.wav", wav_file(data, {.wave = "AVI "}),
         "i / audiodatawav / assets / audio / wav / file `avi.wav` has invalid header (id `AVI "
         "`, expected WAVE)"},
        {"eight.wav", wav_file(data, {.bits = 8}),
         "i / audiodatawav / assets / audio / wav / file `eight.wav` has unsupported format 1, 8 "
         "bits, 1 channels, 44100 Hz, expected 16-bit PCM"},
        {"float.wav", wav_file(data, {.bits = 16, .tag = 3}),
         "i / audiodatawav / assets / audio / wav / file `float.wav` has unsupported format 3, "
         "16 bits, 1 channels, 44100 Hz, expected 16-bit PCM"},
        {"silent.wav", wav_file(data, {.rate = 0}),
         "i / audiodatawav / assets / audio / wav / file `silent.wav` has unsupported format 1, "
         "16 bits, 1 channels, 0 Hz, expected 16-bit PCM"},
    };
    // Each bad file is refused whole and streamed, each time with exactly one trace naming the
    // reason, and is refused again when read from bytes; the final check shows every refused file
    // was closed.
    for (const Case& c : cases) {
        write(c.name, c.file);
        for (bool is_stream : {false, true}) {
            traces.clear();
            EXPECT_EQ(WAV::from_file(app, c.name, is_stream), nullptr) << c.name;
            EXPECT_EQ(traces, std::vector<std::string>{c.trace});
        }
        traces.clear();
        EXPECT_EQ(WAV::from_bytes(app, c.name, view_of(c.file)), nullptr) << c.name;
        EXPECT_EQ(traces.size(), 1u);
    }
    EXPECT_EQ(WAV::from_file(app, "missing.wav", false), nullptr);
    EXPECT_EQ(files().open_now(), 0);
}

TEST_F(Decoders, AWavWhoseDataRunsPastTheFilesEndGivesWhatIsThere) {
    Bytes data = bytes_of(tone(100));
    Bytes held(data.begin(), data.begin() + 190);
    Bytes cut = wav_file(data);
    // Dropping the last 10 bytes leaves 190 of the 200 data bytes that the header still claims.
    cut.resize(cut.size() - 10);
    // A data chunk claiming nearly 4 GiB: no more than the file holds is read or allocated.
    Bytes claims = wav_file(data);
    // In a plain 44-byte WAV header, bytes 40 to 43 are the data chunk's size field; setting all
    // four to 0xFF makes it claim 4294967295 bytes.
    for (size_t k = 40; k < 44; ++k) claims[k] = 0xFF;
    struct Case {
        const char* name;
        Bytes file;
        Bytes held;
    };
    // For each file, the whole read, the stream read in 64-byte portions and the read from bytes
    // all give exactly the bytes present, and none of them leaves a trace.
    for (const Case& c : {Case{"cut.wav", cut, held}, Case{"claims.wav", claims, data}}) {
        write(c.name, c.file);
        traces.clear();
        auto whole = WAV::from_file(app, c.name, false);
        ASSERT_TRUE(whole) << c.name;
        EXPECT_EQ(whole->length, static_cast<int32_t>(c.held.size()));
        EXPECT_EQ(view_bytes(*whole->samples), c.held);
        auto stream = WAV::from_file(app, c.name, true);
        ASSERT_TRUE(stream) << c.name;
        EXPECT_EQ(stream->length, static_cast<int32_t>(c.held.size()));
        EXPECT_EQ(streamed(*stream, 64), c.held);
        auto given = WAV::from_bytes(app, c.name, view_of(c.file));
        ASSERT_TRUE(given) << c.name;
        EXPECT_EQ(view_bytes(*given->samples), c.held);
        EXPECT_TRUE(traces.empty());
        whole->destroy();
        stream->destroy();
        given->destroy();
    }
    EXPECT_EQ(files().open_now(), 0);
}

TEST_F(Decoders, WavAndPcmSeeksAnswerWhetherTheyReachedTheByte) {
    Bytes data = bytes_of(tone(100));
    auto [wav, pcm] = streamed_both("seek", data);
    ASSERT_TRUE(wav && pcm);
    auto into = loom::api::buffers::Uint8Array::create(4);
    std::vector<int32_t> result;
    for (loom::types::AudioData* record : {static_cast<loom::types::AudioData*>(wav.get()),
                                           static_cast<loom::types::AudioData*>(pcm.get())}) {
        // Both readers count positions from the first data byte, so seek(100) puts the next read
        // at data byte 100 and the WAV reader skips its header itself.
        EXPECT_TRUE(record->seek(0)) << record->id.value_or("");
        EXPECT_TRUE(record->seek(100)) << record->id.value_or("");
        // A negative byte is refused and the position stays where it was.
        EXPECT_FALSE(record->seek(-2)) << record->id.value_or("");
        // Since seek(-2) failed, the read still starts at byte 100 and yields 4 bytes, with the
        // data not ended.
        EXPECT_EQ(record->portion(*into, -1, 4, result), (std::vector<int32_t>{4, 0}));
        EXPECT_EQ(view_bytes(*into), Bytes(data.begin() + 100, data.begin() + 104)) << record->id.value_or("");
    }
    // From before its data a WAV delivers nothing, not the bytes of its header.
    files().file_seek(wav->handle, 10, 0);
    // Byte 10 of the file lies inside the 44-byte header, so the read gives {0, 1}: nothing
    // delivered, and the data ended.
    EXPECT_EQ(wav->portion(*into, -1, 4, result), (std::vector<int32_t>{0, 1}));
    wav->destroy();
    pcm->destroy();
}

TEST_F(Decoders, AReadThatComesUpShortReportsWhatItDeliveredAndEnds) {
    // Long enough that the read below reaches past what the file module has buffered.
    Bytes data = bytes_of(tone(10000));
    // tone(10000) makes 20000 bytes, far more than the 15050 left after the cut below.
    auto [wav, pcm] = streamed_both("short", data);
    ASSERT_TRUE(wav && pcm);
    // Both files lose all but 50 bytes after byte 15000 of their data while open.
    std::filesystem::resize_file("short.wav", 44 + 15050);
    std::filesystem::resize_file("short.pcm", 15050);
    auto into = loom::api::buffers::Uint8Array::create(100);
    std::vector<int32_t> result;
    traces.clear();
    for (loom::types::AudioData* record : {static_cast<loom::types::AudioData*>(wav.get()),
                                           static_cast<loom::types::AudioData*>(pcm.get())}) {
        // Asked for 100 bytes at 15000, each reader gets only 50 and reports that the data ended,
        // rather than failing.
        EXPECT_EQ(record->portion(*into, 15000, 100, result), (std::vector<int32_t>{50, 1}))
            << record->id.value_or("");
        EXPECT_EQ(view_bytes(*into, 50), Bytes(data.begin() + 15000, data.begin() + 15050));
    }
    // Only the PCM reader traces its reads: first the requested count and position, then what
    // arrived and whether the data ended.
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "i / audiodatapcm / pcm / reading 100 bytes from 15000",
                          "i / audiodatapcm / pcm / total read 50 bytes, complete? true"}));
    wav->destroy();
    pcm->destroy();
}

TEST_F(Decoders, AWavWalksAtMost32ChunksAndBytesAreNeverAStream) {
    WavLayout many;
    // With 40 junk chunks before the data, the data lies past the 32 chunks the reader walks, so
    // the record opens but finds no data: length 0 and no samples.
    for (int k = 0; k < 40; ++k) many.between.push_back({"junk", Bytes{1, 2}});
    write("many.wav", wav_file(bytes_of(tone(10)), many));
    auto record = WAV::from_file(app, "many.wav", false);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->length, 0);
    EXPECT_EQ(record->samples, nullptr);
    record->destroy();

    Bytes data = bytes_of(tone(50));
    auto bytes = view_of(wav_file(data));
    auto from_bytes = NativeAudioData::data_from_bytes_direct(app, "b.wav", bytes, std::nullopt);
    ASSERT_TRUE(from_bytes);
    // A record made from bytes is never a stream, and its samples are the WAV's data part alone.
    EXPECT_FALSE(from_bytes->is_stream);
    EXPECT_EQ(view_bytes(*from_bytes->samples), data);
    from_bytes->destroy();
    EXPECT_EQ(files().open_now(), 0);
}

TEST_F(Decoders, RawPcmIsReadAsItStands) {
    Bytes data = bytes_of(tone(5000));
    write("raw.pcm", data);
    auto whole = PCM::from_file(app, "raw.pcm", false);
    ASSERT_TRUE(whole);
    // 5000 mono samples at 2 bytes each make 10000 bytes, read as 1 channel at 44100 Hz since raw
    // PCM carries no header.
    EXPECT_EQ(whole->length, 10000);
    EXPECT_EQ(whole->channels, 1);
    EXPECT_EQ(whole->rate, 44100);
    EXPECT_EQ(view_bytes(*whole->samples), data);
    whole->destroy();
    // Destroy also clears the record's app.
    EXPECT_EQ(whole->app, nullptr);

    auto stream = PCM::from_file(app, "raw.pcm", true);
    ASSERT_TRUE(stream);
    traces.clear();
    EXPECT_EQ(streamed(*stream, 4096), data);
    // Streaming 10000 bytes in 4096-byte portions takes three reads (4096 + 4096 + 1808), each
    // tracing two lines, so the sixth trace reports the last, short read; position -1 means the
    // current one.
    EXPECT_EQ(traces[0], "i / audiodatapcm / pcm / reading 4096 bytes from -1");
    EXPECT_EQ(traces[1], "i / audiodatapcm / pcm / total read 4096 bytes, complete? false");
    EXPECT_EQ(traces[5], "i / audiodatapcm / pcm / total read 1808 bytes, complete? true");
    stream->destroy();
    std::vector<int32_t> result;
    auto into = loom::api::buffers::Uint8Array::create(4);
    // A destroyed stream reads nothing and reports the end.
    EXPECT_EQ(stream->portion(*into, -1, 4, result), (std::vector<int32_t>{0, 1}));

    // An empty file still gives a record, with zero length and an empty sample view that is
    // present rather than absent.
    write("empty.pcm", {});
    auto empty = PCM::from_file(app, "empty.pcm", false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->samples->length, 0);
    empty->destroy();

    auto bytes = view_of(data);
    auto given = PCM::from_bytes(app, "blip.pcm", bytes);
    EXPECT_EQ(given->samples, bytes);
    // A record over given bytes has no file to seek in, and `portion` returns nothing.
    EXPECT_FALSE(given->seek(0));
    EXPECT_EQ(given->portion(*into, -1, 4, result), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(files().open_now(), 0);
}

TEST_F(Decoders, AnOggStreamDecodesAsTheDecoderDecodesItWholeAndStreamed) {
    auto samples = tone(20000, 2, 44100);
    Bytes file = ogg_file(samples, 2, 44100);
    // Vorbis is lossy, so the expected bytes are the file's decoded output, not the tone that was
    // written.
    Bytes reference = ogg_reference(file);
    // The reference must have two bytes per original sample: 20000 stereo frames are 40000 samples
    // or 80000 bytes, which is also the whole record's length.
    ASSERT_EQ(reference.size(), samples.size() * 2);
    write("tone.ogg", file);

    auto whole = OGG::from_file(app, "tone.ogg", false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->channels, 2);
    EXPECT_EQ(whole->rate, 44100);
    EXPECT_EQ(whole->length, 20000 * 2 * 2);
    EXPECT_EQ(view_bytes(*whole->samples), reference);

    auto stream = OGG::from_file(app, "tone.ogg", true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->samples, nullptr);
    EXPECT_EQ(streamed(*stream, 4096), reference);
    // Rewinding starts the same samples again.
    auto into = loom::api::buffers::Uint8Array::create(4096);
    std::vector<int32_t> result;
    // Position 0 rewinds a stream already read to its end, and a full first portion reports {4096,
    // 0}.
    stream->portion(*into, 0, 4096, result);
    EXPECT_EQ(result, (std::vector<int32_t>{4096, 0}));
    EXPECT_EQ(view_bytes(*into), Bytes(reference.begin(), reference.begin() + 4096));

    auto from_bytes = OGG::from_bytes(app, "b.ogg", view_of(file));
    ASSERT_TRUE(from_bytes);
    EXPECT_EQ(view_bytes(*from_bytes->samples), reference);

    // Every open stream has an entry in the binding, freed when its decoder is cleared.
    EXPECT_EQ(loom::ogg::Helper::callbacks.size(), 3u);
    for (auto* record : {whole.get(), stream.get(), from_bytes.get()}) record->destroy();
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
    EXPECT_EQ(files().open_now(), 0);
}

TEST_F(Decoders, BadOggStreamsAreRefusedWithTheDecodersCode) {
    Bytes file = ogg_file(tone(4000), 1, 22050);
    // Seven bytes of text are not an Ogg stream; the failure is traced once, with the decoder's
    // numeric result and its name.
    write("text.ogg", Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g'});
    EXPECT_EQ(OGG::from_file(app, "text.ogg", false), nullptr);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "i / audiodataogg / / loom / ogg file failed to open!? / result:-132 "
                         "code: OV_ENOTVORBIS");

    // Cut inside its headers.
    write("cut.ogg", Bytes(file.begin(), file.begin() + 60));
    traces.clear();
    // Cut at 60 bytes, the streamed open fails after opening the file, so both the file and the
    // binding entry must be released.
    EXPECT_EQ(OGG::from_file(app, "cut.ogg", true), nullptr);
    EXPECT_EQ(traces.size(), 1u);
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());

    // Known codes map to names, and any other code prints as its number.
    EXPECT_EQ(OGG::code(-132), "OV_ENOTVORBIS");
    EXPECT_EQ(OGG::code(-138), "OV_ENOSEEK");
    EXPECT_EQ(OGG::code(-5), "-5");
}

TEST_F(Decoders, DispatchChoosesTheReaderAndRejectsWithTheTexts) {
    Bytes data = bytes_of(tone(64));
    write("hit.wav", wav_file(data));
    // Both spellings exist on disk, yet only the lower-case extension is recognised.
    write("hit.WAV", wav_file(data));
    // theme.ogg holds WAV bytes, so only a given format can read it.
    write("theme.ogg", wav_file(data));
    write("tune.data.pcm", data);

    auto wav = fulfilled(NativeAudioData::data_from_load(app, std::string("hit.wav")));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, AudioFormatType::af_wav);
    wav->destroy();
    // The upper-case extension gives af_unknown, which no reader takes, so the load is rejected
    // naming that format.
    EXPECT_EQ(rejection(NativeAudioData::data_from_load(app, std::string("hit.WAV"))),
              "error(failed to load `hit.WAV` as `af_unknown` audio.)");
    // A given format wins over the extension.
    auto given = fulfilled(NativeAudioData::data_from_load(app, std::string("theme.ogg"), true,
                                                           AudioFormatType::af_wav));
    ASSERT_TRUE(given);
    EXPECT_TRUE(given->is_stream);
    given->destroy();
    auto pcm = fulfilled(NativeAudioData::data_from_load(app, std::string("tune.data.pcm")));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->format, AudioFormatType::af_pcm);
    pcm->destroy();
    // gone.ogg does not exist; its extension still chooses af_ogg, and the rejection names that
    // format.
    EXPECT_EQ(rejection(NativeAudioData::data_from_load(app, std::string("gone.ogg"))),
              "error(failed to load `gone.ogg` as `af_ogg` audio.)");

    // Loading from bytes refuses af_custom, and without a given format it does not look at the
    // name: `blip.ogg` is rejected as null.
    EXPECT_EQ(rejection(NativeAudioData::data_from_bytes(app, std::string("blip"), view_of(data),
                                                         AudioFormatType::af_custom)),
              "error(failed to load `blip` from bytes as af_custom.)");
    EXPECT_EQ(rejection(NativeAudioData::data_from_bytes(app, std::string("blip.ogg"),
                                                         view_of(data))),
              "error(failed to load `blip.ogg` from bytes as null.)");

    using loom::api::DebugError;
    // A null path, id or byte view throws a DebugError naming the argument, instead of giving a
    // rejection.
    auto none = std::optional<std::string>();
    EXPECT_EQ(cellarnix::test::thrown_text<DebugError>(
                  [&] { NativeAudioData::data_from_load(app, none); }),
              "null_assertion(_path was null)");
    EXPECT_EQ(cellarnix::test::thrown_text<DebugError>(
                  [&] { NativeAudioData::data_from_bytes(app, none, nullptr); }),
              "null_assertion(_id was null)");
    EXPECT_EQ(cellarnix::test::thrown_text<DebugError>(
                  [&] { NativeAudioData::data_from_bytes(app, std::string("x"), nullptr); }),
              "null_assertion(_bytes was null)");
    EXPECT_EQ(files().open_now(), 0);
}

TEST(AudioFormat, ComesFromTheLastExtensionExactly) {
    using loom::core::Audio;
    struct Case {
        const char* path;
        AudioFormatType format;
    };
    // The format comes from the text after the last dot, provided that dot follows the last `/` or
    // `\`, and only lower-case names match; an empty extension, a dot inside a directory name, or
    // `..` all give af_unknown.
    for (const Case& c : std::vector<Case>{{"sounds/hit.wav", AudioFormatType::af_wav},
                                           {"a\\b/c.ogg", AudioFormatType::af_ogg},
                                           {"tune.data.pcm", AudioFormatType::af_pcm},
                                           {"hit.WAV", AudioFormatType::af_unknown},
                                           {"archive.d/readme", AudioFormatType::af_unknown},
                                           {"dir.ogg\\name", AudioFormatType::af_unknown},
                                           {"name.", AudioFormatType::af_unknown},
                                           {"..", AudioFormatType::af_unknown},
                                           {"", AudioFormatType::af_unknown}}) {
        EXPECT_EQ(Audio::audio_format_from_path(c.path), c.format) << c.path;
    }
}

}  // namespace

namespace {

TEST(OggBinding, RoutesEachStreamsCallsToItsOwnUserData) {
    using loom::ogg::Helper;
    std::vector<std::string> calls;
    // Each stream's callbacks log reads under that stream's name and answer seeks with a fixed
    // value, so every call can be traced to the stream it reached.
    auto callbacks_for = [&](std::string name, int32_t seek_answer) {
        return loom::ogg::Callbacks{
            .read_fn = [&calls, name](void*, int32_t size, int32_t count,
                                      loom::api::buffers::ArrayBufferView&) {
                calls.push_back(name + " read " + std::to_string(size * count));
                return 0;
            },
            .seek_fn = [seek_answer](void*, int64_t, int32_t) { return seek_answer; },
            .close_fn = nullptr,
            .tell_fn = [](void*) { return int64_t{5}; }};
    };
    // Nothing to decode: each open fails, but its entry stays until it is released.
    int32_t first = 0, second = 0;
    std::vector<char> state_a(4096), state_b(4096);
    // With no data both opens fail with a negative result, yet each one writes its binding id: 1,
    // then 2.
    EXPECT_LT(Helper::ov_open_callbacks(nullptr, state_a.data(), nullptr, 0,
                                        callbacks_for("a", 0), &first),
              0);
    EXPECT_LT(Helper::ov_open_callbacks(nullptr, state_b.data(), nullptr, 0,
                                        callbacks_for("b", -1), &second),
              0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The decoder's first read of each stream asks for size times count bytes, here 2048.
    EXPECT_EQ(calls.front(), "a read 2048");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "b read 2048"), calls.end());
    auto into = loom::api::buffers::Uint8Array::create(8);
    EXPECT_EQ(Helper::seek_callback(first, 1, 0), 0);
    // A failed seek reaches the decoder as a failure; offsets keep 64 bits.
    EXPECT_EQ(Helper::seek_callback(second, int64_t{1} << 40, 0), -1);
    EXPECT_EQ(Helper::tell_callback(first), 5);
    EXPECT_EQ(Helper::close_callback(first), 0);  // no close function: harmless

    // Once released, an id routes nowhere: reads give 0, seeks and tells give -1, and close gives
    // 0.
    Helper::release(first);
    Helper::release(second);
    EXPECT_TRUE(Helper::callbacks.empty());
    EXPECT_EQ(Helper::read_callback(first, 1, 8, *into), 0);
    EXPECT_EQ(Helper::seek_callback(first, 0, 0), -1);
    EXPECT_EQ(Helper::tell_callback(first), -1);
    EXPECT_EQ(Helper::close_callback(first), 0);
}

}  // namespace

namespace {

// A stream whose setup header holds a codebook of no dimensions, which decoding would divide
// by: the reader refuses it first.
TEST_F(Decoders, AStreamWithACodebookWithoutDimensionsIsRefused) {
    std::string path = std::string(CELLARNIX_TEST_DATA) + "/audio/codebook_without_dimensions.ogg";
    // The file is refused the same way whole and streamed, with one trace each time, and both the
    // file and the binding entry are released.
    for (bool is_stream : {false, true}) {
        traces.clear();
        EXPECT_EQ(OGG::from_file(app, path, is_stream), nullptr);
        EXPECT_EQ(traces, std::vector<std::string>{
                              "i / audiodataogg / / loom / ogg file has a codebook without "
                              "dimensions!?"});
    }
    EXPECT_EQ(files().open_now(), 0);
    EXPECT_TRUE(loom::ogg::Helper::callbacks.empty());
    // Streams of every shape the encoder makes pass the check.
    for (int channels : {1, 2}) {
        for (float quality : {-0.1f, 0.4f, 1.0f}) {
            // Mono and stereo files at three encoder qualities, from the lowest to the highest,
            // must all open and decode to their reference.
            Bytes file = ogg_file(tone(3000, channels, 32000), channels, 32000, quality);
            auto record = OGG::from_bytes(app, "q.ogg", view_of(file));
            ASSERT_TRUE(record) << channels << " " << quality;
            EXPECT_EQ(view_bytes(*record->samples), ogg_reference(file));
            record->destroy();
        }
    }
}

}  // namespace
