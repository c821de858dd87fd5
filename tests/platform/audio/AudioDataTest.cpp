/*
 * Checks the plain audio record, the byte-to-time arithmetic of an audio source, and the OpenAL
 * error texts. Building an AudioData writes defaults back into the options it is given. The base
 * record seeks and reads nothing. A source converts bytes and seconds from its record's rate and
 * channels, at two bytes per sample.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/buffers/Uint8Array.h"
#include "platform/openal/ALError.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/AudioData.h"

namespace {

using loom::types::AudioData;
using loom::types::AudioDataOptions;
using loom::types::AudioFormatType;

TEST(AudioDataRecord, FillsTheCallersOptionsAndPrintsItself) {
    AudioDataOptions options;
    // The options are filled in place: each unset field of `options` gets its default, which the
    // checks below read back from the caller's own object.
    AudioData data(nullptr, options);
    EXPECT_EQ(options.id, "AudioData");
    EXPECT_EQ(options.rate, 44100);
    EXPECT_EQ(options.length, 0);
    EXPECT_EQ(options.channels, 1);
    EXPECT_EQ(options.format, AudioFormatType::af_unknown);
    EXPECT_EQ(options.is_stream, false);
    ASSERT_TRUE(options.samples.has_value());
    EXPECT_EQ(*options.samples, nullptr);
    EXPECT_EQ(data.toString(),
              "{ \"AudioData\":true, \"id\":AudioData, \"rate\":44100, \"length\":0, "
              "\"channels\":1, \"format\":\"af_unknown\", \"is_stream\":false }");

    // A field the caller sets is kept while the unset ones are still filled, so `given.channels`
    // becomes 1.
    AudioDataOptions given{.rate = 22050};
    AudioData kept(nullptr, given);
    EXPECT_EQ(kept.rate, 22050);
    EXPECT_EQ(given.channels, 1);
    // A format value with no name prints as its number.
    kept.format = static_cast<AudioFormatType>(7);
    EXPECT_NE(kept.toString().find("\"format\":\"7\""), std::string::npos);
    kept.format.reset();
    EXPECT_NE(kept.toString().find("\"format\":\"null\""), std::string::npos);

    // The base record reads nothing.
    auto into = loom::api::buffers::Uint8Array::create(4);
    std::vector<int32_t> result;
    EXPECT_FALSE(data.seek(0));
    EXPECT_TRUE(data.portion(*into, -1, 4, result).empty());
    data.destroy();
    EXPECT_FALSE(data.id.has_value());
}

TEST(AudioSourceConversions, CountBytesOfSixteenBitFrames) {
    auto stereo = std::make_shared<AudioData>(nullptr, AudioDataOptions{.channels = 2});
    loom::systems::audio::AudioSource source(nullptr, stereo);
    // At 44100 Hz, 2 channels and 2 bytes a sample, one second is 44100 * 2 * 2 = 176400 bytes, so
    // half a second is 88200; the stream buffer holds one such second.
    EXPECT_EQ(source.bytes_to_seconds(176400), 1.0);
    EXPECT_EQ(source.seconds_to_bytes(0.5), 88200);
    EXPECT_EQ(source.duration(), 0.0);
    EXPECT_EQ(source.stream_buffer_length, 176400);
    EXPECT_EQ(source.stream_buffer_count, 2);
    auto mono = std::make_shared<AudioData>(nullptr, AudioDataOptions{.rate = 22050});
    loom::systems::audio::AudioSource narrow(nullptr, mono);
    // Mono at 22050 Hz: 0.75 * 22050 * 1 * 2 = 33075 bytes.
    EXPECT_EQ(narrow.seconds_to_bytes(0.75), 33075);
}

TEST(OpenALErrorTexts, NameEveryCode) {
    using loom::openal::ALCError;
    using loom::openal::ALError;
    EXPECT_EQ(ALError::desc(0xA004), "AL.INVALID_OPERATION: Illegal operation or call");
    EXPECT_EQ(ALError::desc(0xA003), "AL.INVALID_VALUE: Invalid parameter value");
    EXPECT_EQ(ALError::desc(0), "AL.NO_ERROR: No Error");
    EXPECT_EQ(ALError::desc(0xA006), "AL.NO_ERROR: No Error");
    EXPECT_EQ(ALCError::desc(0), "ALC.NO_ERROR: No Error");
    EXPECT_EQ(ALCError::desc(0xA004), "ALC.INVALID_VALUE: Invalid param value");
    // ALC prints a code it does not list in decimal, so 0xA006 shows as 40966, and a negative code
    // keeps its sign.
    EXPECT_EQ(ALCError::desc(0xA006), "ALC.NO_ERROR: Unknown Error (40966)");
    EXPECT_EQ(ALCError::desc(-3), "ALC.NO_ERROR: Unknown Error (-3)");
}

}  // namespace
