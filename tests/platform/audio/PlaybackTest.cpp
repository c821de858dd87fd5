#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "platform/core/native/audio/NativeAudioData.h"
#include "platform/modules/openal/ALSound.h"
#include "platform/modules/openal/ALStream.h"
#include "platform/modules/openal/Audio.h"
#include "platform/systems/audio/AudioSource.h"
#include "tests/platform/audio/AudioCore.h"
#include "tests/platform/audio/Mixer.h"

// Playback through OpenAL Soft on its silent back end (the test environment's ALSOFT_DRIVERS),
// which plays in real time: sounds are a few hundredths of a second long, and every wait for
// OpenAL is bounded by the output it mixes. Where a test looks at sounds it has just started,
// the mixer is held, so however late the test's thread runs they have not moved on.
namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::MixerHold;
using cellarnix::test::Bytes;
using cellarnix::test::bytes_of;
using cellarnix::test::tone;
using cellarnix::test::wav_file;
using loom::systems::audio::AudioSource;
using loom::types::AudioEvent;
using loom::types::AudioState;
using Handle = loom::systems::audio::Audio::Handle;
using OpenAL = loom::modules::openal::Audio;

class Playback : public AudioCore {
protected:
    // The shutdown's events reach `events` while it still exists.
    ~Playback() override {
        if (core->audio) core->audio->shutdown();
    }

    // A source over `frames` frames of a tone held in memory.
    std::shared_ptr<AudioSource> held_tone(int frames, int channels = 1) {
        Bytes data = bytes_of(tone(frames, channels));
        auto record = std::make_shared<loom::types::AudioData>(
            app, loom::types::AudioDataOptions{.id = "tone",
                                               .length = static_cast<int32_t>(data.size()),
                                               .channels = channels,
                                               .samples = view_of(data)});
        return std::make_shared<AudioSource>(app, record);
    }

    // A source streamed from a WAV file of the tone, in buffers of `buffer_bytes`.
    std::shared_ptr<AudioSource> streamed_tone(int frames, int buffer_bytes) {
        write("stream.wav", wav_file(bytes_of(tone(frames, 2)), {.channels = 2}));
        auto record = loom::core::native::audio::NativeAudioData::data_from_load_direct(
            app, std::string("stream.wav"), true);
        auto source = std::make_shared<AudioSource>(app, record);
        source->stream_buffer_length = buffer_bytes;
        return source;
    }

    // Records every audio event as "<name> <handle>".
    void record_events() {
        for (AudioEvent id : {AudioEvent::ae_end, AudioEvent::ae_destroyed}) {
            audio().on_handle(id, loom::systems::audio::Audio::HandleHandler([this, id](Handle handle) {
                events.push_back(loom::types::to_string(id) + " " +
                                 std::to_string(handle.value_or(-99)));
            }));
        }
        audio().on_source(AudioEvent::ae_destroyed_source,
                          loom::systems::audio::Audio::SourceHandler(
                              [this](AudioSource*) { events.push_back("ae_destroyed_source"); }));
    }

    loom::systems::audio::Audio& audio() { return *core->audio; }
    OpenAL& module() { return static_cast<OpenAL&>(*audio().module); }
    uint32_t alsource(Handle handle) { return module().snd_of(handle)->alsource; }
    int32_t al_int(Handle handle, int32_t parameter) {
        return OpenAL::al_get_source_int(alsource(handle), parameter);
    }

    // With the mix held, moves a playing stream to the end of the `played`th buffer since its
    // queue was filled, which then counts as played; a stream requeues its buffers in turn.
    void play_out(Handle handle, int played) {
        auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
        uint32_t buffer = stream->buffers[static_cast<size_t>(played) % stream->buffers.size()];
        alSourcei(alsource(handle), AL_BYTE_OFFSET, OpenAL::al_get_buffer_int(buffer, AL_SIZE));
    }

    // Ticks every few milliseconds until `done`, while the device mixes at most five seconds
    // of output.
    bool tick_until(const std::function<bool()>& done) {
        return cellarnix::test::mix_until(done, 5, [this] { tick(); });
    }
    // On a loopback device: mixes a hundredth of a second and ticks until `done`, for at most
    // five seconds of output.
    bool render_until(const std::function<bool()>& done) {
        for (int step = 0; step < 500 && !done(); ++step) {
            cellarnix::test::LoopbackMixer::render(0.01);
            tick();
        }
        return done();
    }

    bool traced(const std::string& line) const {
        return std::find(traces.begin(), traces.end(), line) != traces.end();
    }

    std::vector<std::string> events;
};

TEST_F(Playback, SoundsPlayByHandleAndEndAtTheTickAfterTheyStop) {
    start_audio();
    ASSERT_TRUE(audio().active);
    record_events();
    auto source = held_tone(2205);  // 50 ms
    std::optional<MixerHold> hold(std::in_place);
    Handle first = audio().play(source);
    Handle second = audio().play(source, 0.5, true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(audio().state_of(first), AudioState::as_playing);
    // Started paused, it stays paused across ticks instead of ending.
    EXPECT_EQ(audio().state_of(second), AudioState::as_paused);
    // Both plays attach the one buffer, uploaded once.
    EXPECT_EQ(module().buffers.size(), 1u);
    EXPECT_EQ(al_int(first, AL_BUFFER), al_int(second, AL_BUFFER));
    EXPECT_EQ(audio().volume_of(second), 0.5);

    audio().stop(first);
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
    EXPECT_EQ(audio().state_of(first), AudioState::as_invalid);
    EXPECT_EQ(audio().volume_of(first), 0.0);
    EXPECT_EQ(audio().instance_of(first), nullptr);
    EXPECT_EQ(audio().state_of(second), AudioState::as_paused);
    EXPECT_EQ(source->instances.size(), 1u);

    audio().unpause(second);
    EXPECT_EQ(audio().state_of(second), AudioState::as_playing);
    hold.reset();
    ASSERT_TRUE(tick_until([&] { return !module().snd_of(second); }));
    EXPECT_EQ(events.back(), "ae_destroyed 1");
    EXPECT_TRUE(source->instances.empty());
    EXPECT_EQ(audio().play(source), 2);
    source->destroy();
}

TEST_F(Playback, SettersReachTheSourceAndUnknownHandlesAreNeutral) {
    start_audio();
    MixerHold hold;
    auto source = held_tone(44100);
    Handle handle = audio().play(source);
    audio().volume(handle, 0.25);
    audio().pitch(handle, 1.5);
    EXPECT_FLOAT_EQ(static_cast<float>(audio().volume_of(handle)), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(audio().pitch_of(handle)), 1.5f);

    audio().pan(handle, 0);
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(alsource(handle), AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 0.0000963268f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    audio().pan(handle, 7);
    EXPECT_EQ(audio().pan_of(handle), 7);

    audio().pause(handle);
    audio().position(handle, 0.5);
    EXPECT_NEAR(audio().position_of(handle), 0.5, 0.001);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_paused);
    tick();
    EXPECT_TRUE(module().snd_of(handle));

    for (Handle unknown : {Handle(42), Handle(-1), Handle()}) {
        audio().volume(unknown, 1);
        audio().stop(unknown);
        EXPECT_EQ(audio().state_of(unknown), AudioState::as_invalid);
        EXPECT_FALSE(audio().loop_of(unknown));
        EXPECT_EQ(audio().pitch_of(unknown), 0.0);
    }
    source->destroy();
}

TEST_F(Playback, ALoopingSoundWrapsOnItsOwnClock) {
    start_audio();
    record_events();
    host.tick_delta = 0.02;
    auto source = held_tone(2205);  // 50 ms
    Handle handle = audio().loop(source);
    EXPECT_TRUE(audio().loop_of(handle));
    EXPECT_EQ(al_int(handle, AL_LOOPING), 1);
    tick();
    tick();
    EXPECT_TRUE(events.empty());
    tick();  // 60 ms of frame time
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0"}));
    EXPECT_EQ(module().snd_of(handle)->current_time, 0);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_playing);
    source->destroy();
}

TEST_F(Playback, UploadsAreWholeSampleFrames) {
    start_audio();
    auto mono = std::make_shared<AudioSource>(
        app, loom::core::native::audio::NativeAudioData::data_from_bytes_direct(
                 app, std::string("odd.pcm"), view_of(Bytes(1001, 7))));
    Handle handle = audio().play(mono);
    EXPECT_EQ(OpenAL::al_get_buffer_int(al_int(handle, AL_BUFFER), AL_SIZE), 1000);
    // Six channels go to OpenAL as 5.1, in frames of 12 bytes.
    auto six = held_tone(11, 6);
    Handle surround = audio().play(six);
    EXPECT_EQ(OpenAL::al_get_buffer_int(al_int(surround, AL_BUFFER), AL_SIZE), 11 * 12);
    EXPECT_EQ(OpenAL::al_get_buffer_int(al_int(surround, AL_BUFFER), AL_CHANNELS), 6);
    EXPECT_EQ(module().snd_of(surround)->alformat, AL_FORMAT_51CHN16);
    mono->destroy();
    six->destroy();
}

TEST_F(Playback, SuspensionFollowsTheWindowAndRefusesSounds) {
    start_audio();
    auto source = held_tone(44100);
    Handle handle = audio().play(source);
    window(loom::types::WindowEventType::we_minimized);
    EXPECT_FALSE(audio().active);
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_invalid);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::api::DebugError>([&] { audio().volume_of(handle); }),
              "assertion(active ( audio is suspended, queries are invalid ))");
    for (auto type : {loom::types::WindowEventType::we_hidden,
                      loom::types::WindowEventType::we_focus_lost,
                      loom::types::WindowEventType::we_maximized}) {
        window(type);
        EXPECT_FALSE(audio().active);
    }
    // Ticks while suspended end nothing; the sound can still go.
    audio().stop(handle);
    tick();
    window(loom::types::WindowEventType::we_restored);
    EXPECT_TRUE(audio().active);
    EXPECT_TRUE(module().snd_of(handle));
    EXPECT_EQ(audio().play(source), 1);

    window(loom::types::WindowEventType::we_minimized);
    source->destroy();  // while the context is not current
    EXPECT_TRUE(module().instances.empty());
    window(loom::types::WindowEventType::we_restored);
}

TEST_F(Playback, DestroyingASourceEndsItsInstancesNewestFirst) {
    start_audio();
    record_events();
    auto source = held_tone(44100);
    for (int k = 0; k < 3; ++k) audio().play(source);
    auto oldest = source->instances.front();
    traces.clear();
    source->destroy();
    EXPECT_EQ(traces, std::vector<std::string>{
                          "i / audiosource / destroy tone, stream=false, instances=3"});
    EXPECT_EQ(events, (std::vector<std::string>{"ae_destroyed_source", "ae_destroyed 2",
                                                "ae_destroyed 1", "ae_destroyed 0"}));
    EXPECT_TRUE(module().instances.empty());
    EXPECT_TRUE(module().buffers.empty());
    EXPECT_TRUE(oldest->destroyed);
    EXPECT_EQ(oldest->handle, -1);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::api::DebugError>([&] { oldest->destroy(); }),
              "assertion(destroyed == false ( loom / Audio / Instance being destroyed more than once ))");
    EXPECT_EQ(cellarnix::test::thrown_text<loom::api::DebugError>([&] { oldest->has_ended(); }),
              "assertion(destroyed == false ( loom / Audio / Instance has_ended queried after "
              "being destroyed ))");
}

TEST_F(Playback, AStreamRefillsItsQueueAndDrains) {
    // A queue played dry ends the stream, so the output moves on only between ticks.
    cellarnix::test::LoopbackMixer mixer;
    start_audio();
    record_events();
    // 0.6 s of stereo in buffers of 0.2 s.
    auto source = streamed_tone(26460, 35280);
    Handle handle = audio().play(source);
    auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
    EXPECT_EQ(stream->buffers.size(), 2u);
    EXPECT_EQ(stream->buffer_data->length, 35280);
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(stream->state_str(), "PLAYING");
    double furthest = 0;
    ASSERT_TRUE(render_until([&] {
        if (auto sound = module().snd_of(handle)) furthest = std::max(furthest, sound->position_of());
        return !module().snd_of(handle);
    }));
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
    // Every buffer was refilled on time: the whole stream played.
    EXPECT_GT(furthest, 0.5);
    source->destroy();
}

TEST_F(Playback, AShortStreamQueuesOnlyBuffersWithData) {
    start_audio();
    auto source = streamed_tone(100, 1764);
    Handle handle = audio().play(source, 1, true);
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_paused);
    auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
    EXPECT_EQ(stream->state_str(), "INITIAL");
    source->destroy();
}

TEST_F(Playback, AStreamsPositionSeeksAndRefillsKeepingItsState) {
    start_audio();
    MixerHold hold;
    auto source = streamed_tone(44100, 17640);  // 1 s in buffers of 0.1 s
    Handle handle = audio().play(source);
    audio().pause(handle);
    audio().position(handle, 0.5);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_paused);
    EXPECT_NEAR(audio().position_of(handle), 0.5, 1e-9);
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
    tick();
    EXPECT_TRUE(module().snd_of(handle));
    audio().unpause(handle);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_playing);

    // The start plays on; the end itself is a place too, where the stream has nothing left
    // and ends.
    audio().position(handle, 0);
    EXPECT_EQ(module().snd_of(handle)->current_time, 0);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_playing);
    tick();
    EXPECT_TRUE(module().snd_of(handle));
    audio().position(handle, 1);
    EXPECT_NEAR(module().snd_of(handle)->current_time, 1.0, 1e-9);
    tick();
    EXPECT_FALSE(module().snd_of(handle));
    source->destroy();
}

TEST_F(Playback, ALoopingStreamRewindsAndAnnouncesEachWrap) {
    cellarnix::test::LoopbackMixer mixer;
    start_audio();
    record_events();
    auto source = streamed_tone(17640, 35280);  // 0.4 s in buffers of 0.2 s
    Handle handle = audio().loop(source);
    ASSERT_TRUE(render_until([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0], "ae_end 0");
    EXPECT_EQ(events[1], "ae_end 0");
    EXPECT_TRUE(module().snd_of(handle));
    source->destroy();
}

TEST_F(Playback, ALoopingStreamShorterThanABufferFillsEveryBuffer) {
    start_audio();
    auto source = streamed_tone(100, 1764);  // 400 bytes in buffers of 1764
    Handle handle = audio().loop(source, 1, true);
    auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
    // Every buffer holds the whole loop: the queue never runs dry before a refill.
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
    for (uint32_t buffer : stream->buffers) EXPECT_EQ(OpenAL::al_get_buffer_int(buffer, AL_SIZE), 400);
    source->destroy();
}

TEST_F(Playback, ALoopingStreamPlaysRoundUntilStopped) {
    start_audio();
    record_events();
    MixerHold hold;
    struct Case {
        int frames;
        double moved_to;  // seconds; below 0 for not moved
    };
    // 0.1 s in buffers of 0.2 s; 1 s in buffers of 0.1 s, moved into its last 0.05 s.
    for (Case c : {Case{4410, -1}, Case{44100, 0.95}}) {
        events.clear();
        auto source = streamed_tone(c.frames, c.frames == 4410 ? 35280 : 17640);
        Handle handle = audio().loop(source);
        if (c.moved_to >= 0) audio().position(handle, c.moved_to);
        for (int played = 0; played < 6; ++played) {
            play_out(handle, played);
            tick();
            ASSERT_TRUE(module().snd_of(handle)) << c.frames << " after " << played;
            EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
        }
        // A wrap for every buffer played of the short loop, and one in six of the long one.
        EXPECT_EQ(events.size(), c.frames == 4410 ? 6u : 1u);
        audio().stop(handle);
        tick();
        EXPECT_FALSE(module().snd_of(handle));
        source->destroy();
    }
}

TEST_F(Playback, ALoopingStreamMovedIntoItsLastBufferWrapsInItsQueue) {
    start_audio();
    auto source = streamed_tone(44100, 17640);  // 1 s in buffers of 0.1 s
    Handle handle = audio().loop(source, 1, true);
    audio().position(handle, 0.95);
    auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
    // The last 0.05 s, then the first 0.1 s again.
    EXPECT_EQ(OpenAL::al_get_buffer_int(stream->buffers[0], AL_SIZE), 8820);
    EXPECT_EQ(OpenAL::al_get_buffer_int(stream->buffers[1], AL_SIZE), 17640);
    source->destroy();
}

TEST_F(Playback, AStreamNeverPlayedMovesAndGoesWithoutError) {
    start_audio();
    auto source = streamed_tone(44100, 17640);
    Handle handle = audio().play(source, 1, true);
    // Its buffers were never played, so none counts as processed: the queue is detached whole.
    audio().position(handle, 0.5);
    audio().position(handle, 0.2);
    EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_paused);
    source->destroy();
    EXPECT_TRUE(module().instances.empty());
}

TEST_F(Playback, TakingABufferOffAnEmptiedQueueGivesNoName) {
    start_audio();
    auto source = streamed_tone(44100, 17640);
    Handle handle = audio().play(source);
    audio().stop(handle);  // every queued buffer counts as played
    uint32_t name = alsource(handle);
    EXPECT_NE(OpenAL::al_unqueue_buffer(name), 0u);
    EXPECT_NE(OpenAL::al_unqueue_buffer(name), 0u);
    // Not the name taken last, which a refill would then queue a second time.
    EXPECT_EQ(OpenAL::al_unqueue_buffer(name), 0u);
    alGetError();
    source->destroy();
}

TEST_F(Playback, ASourceAtTheAddressOfOneDroppedWithoutDestroyGetsItsOwnBuffer) {
    start_audio();
    // Both sources in one place, as an allocator may hand out a freed source's address again.
    alignas(AudioSource) unsigned char place[sizeof(AudioSource)];
    auto in_place = [&](int frames) {
        Bytes data = bytes_of(tone(frames));
        auto record = std::make_shared<loom::types::AudioData>(
            app, loom::types::AudioDataOptions{.length = static_cast<int32_t>(data.size()),
                                               .samples = view_of(data)});
        return std::shared_ptr<AudioSource>(new (place) AudioSource(app, record),
                                            [](AudioSource* source) { source->~AudioSource(); });
    };
    auto first = in_place(1000);  // 2,000 bytes
    Handle handle = audio().play(first);
    audio().stop(handle);
    tick();
    first.reset();

    auto second = in_place(4000);  // 8,000 bytes
    Handle next = audio().play(second);
    EXPECT_EQ(OpenAL::al_get_buffer_int(al_int(next, AL_BUFFER), AL_SIZE), 8000);
    EXPECT_EQ(module().buffers.size(), 1u);

    // A source dropped with no other in its place has its buffer freed at the next tick.
    auto new_buffer = static_cast<uint32_t>(al_int(next, AL_BUFFER));
    audio().stop(next);
    tick();
    second.reset();
    tick();
    EXPECT_TRUE(module().buffers.empty());
    EXPECT_FALSE(alIsBuffer(new_buffer));
}

TEST_F(Playback, DestroyingASourceWithoutAnAppEndsItsSoundsAtTheNextTick) {
    start_audio();
    struct Case {
        bool streamed;
        bool looping;
    };
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        auto held = c.streamed ? streamed_tone(44100, 17640) : held_tone(44100);
        // Such a source reaches no audio system: nothing hears its instances go.
        auto source = std::make_shared<AudioSource>(nullptr, held->data);
        source->stream_buffer_length = held->stream_buffer_length;
        Handle handle = c.looping ? audio().loop(source) : audio().play(source);
        uint32_t name = alsource(handle);
        source->destroy();
        tick();
        EXPECT_FALSE(module().snd_of(handle)) << c.streamed << c.looping;
        EXPECT_FALSE(alIsSource(name)) << c.streamed << c.looping;
    }
    EXPECT_TRUE(module().instances.empty());
}

TEST_F(Playback, ASoundOfASourceWithoutAnAppEndsWhenItStops) {
    start_audio();
    record_events();
    auto held = held_tone(44100);
    auto source = std::make_shared<AudioSource>(nullptr, held->data);
    Handle handle = audio().play(source);
    uint32_t name = alsource(handle);
    audio().stop(handle);
    tick();
    EXPECT_EQ(events, std::vector<std::string>{"ae_end 0"});
    EXPECT_FALSE(module().snd_of(handle));
    EXPECT_FALSE(alIsSource(name));
    EXPECT_TRUE(source->instances.empty());
    source->destroy();
}

// OpenAL has a fixed number of sources. The play that finds none left answers -1 and says why;
// it holds nothing, so the ticks raise no error, the sounds playing go on, and once one of them
// has ended the next play gets a source.
TEST_F(Playback, APlayWithoutAFreeSourceFailsForThatSoundOnly) {
    start_audio();
    record_events();
    MixerHold hold;
    auto source = held_tone(44100);
    std::vector<Handle> playing;
    for (int k = 0; k < 4096; ++k) {
        Handle handle = audio().play(source);
        if (handle == -1) break;
        playing.push_back(handle);
    }
    ASSERT_FALSE(playing.empty());
    ASSERT_LT(playing.size(), 4096u) << "OpenAL never ran out of sources";
    EXPECT_NE(traces.back().find(" / play / new source: failed with "), std::string::npos)
        << traces.back();
    // Refused again while none is free, and still nothing held for it.
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(module().instances.size(), playing.size());
    EXPECT_EQ(source->instances.size(), playing.size());
    for (const auto& [handle, sound] : module().instances) EXPECT_NE(sound->alsource, 0u) << handle;
    tick();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(audio().state_of(playing.back()), AudioState::as_playing);

    audio().stop(playing.front());
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
    // The two refused plays spent their handles.
    Handle next = audio().play(source);
    EXPECT_EQ(next, static_cast<int32_t>(playing.size()) + 2);
    EXPECT_EQ(audio().state_of(next), AudioState::as_playing);
    source->destroy();
}

TEST_F(Playback, ASoundForcedOnWhileMinimisedReachesNoOpenALAndARestoreResumes) {
    start_audio();
    MixerHold hold;
    auto source = held_tone(44100);
    Handle handle = audio().play(source);
    window(loom::types::WindowEventType::we_minimized);
    // What the engine's set_active(true) does while the window is minimised.
    audio().active = true;
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(audio().loop(source), -1);
    EXPECT_EQ(source->instances.size(), 1u);
    audio().stop(handle);
    audio().volume(handle, 0.5);
    audio().position(handle, 0.1);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_invalid);
    EXPECT_EQ(audio().volume_of(handle), 0.0);
    tick();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    window(loom::types::WindowEventType::we_restored);
    EXPECT_EQ(alcGetCurrentContext(), module().context);
    EXPECT_EQ(audio().state_of(handle), AudioState::as_playing);
    EXPECT_EQ(audio().play(source), 1);
    source->destroy();
}

TEST_F(Playback, ShutdownDestroysWhatPlaysWithoutEndingIt) {
    start_audio();
    record_events();
    auto source = held_tone(44100);
    auto streamed = streamed_tone(44100, 17640);
    audio().play(source);
    audio().play(streamed);
    audio().shutdown();
    EXPECT_EQ(events, (std::vector<std::string>{"ae_destroyed 0", "ae_destroyed 1"}));
    EXPECT_FALSE(audio().active);
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::api::DebugError>([&] { audio().pan_of(0); }),
              "assertion(active ( audio is suspended, queries are invalid ))");
    window(loom::types::WindowEventType::we_restored);
    EXPECT_EQ(module().device, nullptr);
    streamed->data->destroy();
}

TEST_F(Playback, WithoutADeviceNothingReachesOpenAL) {
    OpenAL::device_name = "no such device";
    start_audio();
    EXPECT_EQ(traces, std::vector<std::string>{"    i / openal / failed / didn't create device!"});
    EXPECT_FALSE(audio().active);
    auto source = held_tone(100);
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(audio().loop(source), -1);
    window(loom::types::WindowEventType::we_restored);
    EXPECT_FALSE(audio().active);
    // Even with the flag forced on, plays answer -1 and queries stay neutral.
    audio().active = true;
    EXPECT_EQ(audio().play(source), -1);
    EXPECT_EQ(audio().state_of(0), AudioState::as_invalid);
    tick();
    source->destroy();
}

// Values OpenAL would refuse are refused at the call, naming the value, and change nothing: not
// the sound, not the handles, and no OpenAL error is left behind. A volume a little below 0 (where
// a fade may end) is silence.
TEST_F(Playback, ValuesOpenALRefusesAreRefusedAtTheCallAndChangeNothing) {
    start_audio();
    record_events();
    MixerHold hold;
    auto held = held_tone(44100);  // 1 s
    auto streamed = streamed_tone(44100, 17640);  // 1 s
    Handle sound = audio().play(held, 0.5);
    Handle stream = audio().play(streamed, 0.5);
    audio().pitch(sound, 1.5);
    audio().pan(sound, 0.5);
    audio().position(sound, 0.25);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto refused = [](const std::string& condition, const std::string& value) {
        return "assertion(" + condition + " ( loom / Audio / " + value + " ))";
    };
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    const std::string inside = "position is inside the sound";
    std::vector<Case> cases = {
        {[&] { audio().volume(sound, nan); }, refused("volume is a finite float", "volume was nan")},
        {[&] { audio().volume(sound, -inf); }, refused("volume is a finite float", "volume was -inf")},
        // Finite, but not as the float OpenAL takes.
        {[&] { audio().volume(sound, 1e300); },
         refused("volume is a finite float", "volume was 1e+300")},
        {[&] { audio().play(held, nan); }, refused("volume is a finite float", "volume was nan")},
        {[&] { audio().loop(streamed, inf); }, refused("volume is a finite float", "volume was inf")},
        {[&] { audio().pitch(sound, nan); }, refused("pitch is a finite float >= 0", "pitch was nan")},
        {[&] { audio().pitch(sound, -1); }, refused("pitch is a finite float >= 0", "pitch was -1")},
        {[&] { audio().pitch(stream, inf); }, refused("pitch is a finite float >= 0", "pitch was inf")},
        {[&] { audio().pan(sound, nan); }, refused("pan is finite", "pan was nan")},
        {[&] { audio().pan(sound, -inf); }, refused("pan is finite", "pan was -inf")},
        {[&] { audio().position(sound, nan); }, refused(inside, "position was nan")},
        {[&] { audio().position(sound, -0.5); }, refused(inside, "position was -0.5")},
        // The end of a buffered sound is past its last sample frame.
        {[&] { audio().position(sound, 1); }, refused(inside, "position was 1, the sound lasts 1")},
        {[&] { audio().position(sound, 0.9999999999); },
         refused(inside, "position was 0.9999999999, the sound lasts 1")},
        {[&] { audio().position(stream, 1.5); },
         refused(inside, "position was 1.5, the sound lasts 1")},
        {[&] { audio().position(stream, -inf); }, refused(inside, "position was -inf")},
    };
    const int32_t next = module().handle_seq;
    for (const Case& c : cases) {
        EXPECT_EQ(cellarnix::test::thrown_text<loom::api::DebugError>(c.call), c.text);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.text;
        EXPECT_EQ(module().handle_seq, next) << c.text;
        EXPECT_EQ(module().instances.size(), 2u) << c.text;
        EXPECT_FLOAT_EQ(static_cast<float>(audio().volume_of(sound)), 0.5f) << c.text;
        EXPECT_FLOAT_EQ(static_cast<float>(audio().pitch_of(sound)), 1.5f) << c.text;
        EXPECT_EQ(audio().pan_of(sound), 0.5) << c.text;
        EXPECT_NEAR(audio().position_of(sound), 0.25, 1e-3) << c.text;
        EXPECT_NEAR(audio().position_of(stream), 0, 1e-9) << c.text;
    }

    // What OpenAL takes passes: silence below 0, the last frame of a sound, a stream's end.
    audio().volume(sound, -0.01);
    EXPECT_EQ(audio().volume_of(sound), 0.0);
    Handle quiet = audio().play(held, -0.01);
    EXPECT_EQ(audio().volume_of(quiet), 0.0);
    audio().pitch(sound, 0);
    audio().position(sound, 0.99997);
    audio().position(stream, 1);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    tick();
    EXPECT_TRUE(module().snd_of(sound));
    EXPECT_TRUE(module().snd_of(quiet));
    // Only the stream moved to its end has ended.
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 1", "ae_destroyed 1"}));
    held->destroy();
    streamed->destroy();
}

// An OpenAL error raised while the module works on one sound (here its OpenAL source was deleted
// behind it) ends that sound, on whichever call raised it: its end and destroyed events come, the
// module lets go of it, nothing is thrown and the sound beside it plays on.
TEST_F(Playback, AnOpenALErrorForOneSoundEndsThatSoundOnly) {
    start_audio();
    record_events();
    MixerHold hold;
    auto source = held_tone(44100);
    Handle beside = audio().play(source);
    struct Case {
        std::string reason;
        std::function<void(Handle)> call;
    };
    std::vector<Case> cases = {
        {"tick", [&](Handle) { tick(); }},
        {"pause", [&](Handle h) { audio().pause(h); }},
        {"unpause", [&](Handle h) { audio().unpause(h); }},
        {"stop", [&](Handle h) { audio().stop(h); }},
        {"volume", [&](Handle h) { audio().volume(h, 0.5); }},
        {"pitch", [&](Handle h) { audio().pitch(h, 2); }},
        {"pan", [&](Handle h) { audio().pan(h, -0.5); }},
        {"position", [&](Handle h) { audio().position(h, 0.5); }},
    };
    for (const Case& c : cases) {
        events.clear();
        Handle handle = audio().play(source);
        ALuint name = alsource(handle);
        alDeleteSources(1, &name);
        c.call(handle);
        const std::string h = std::to_string(*handle);
        EXPECT_EQ(events, (std::vector<std::string>{"ae_end " + h, "ae_destroyed " + h})) << c.reason;
        EXPECT_FALSE(module().snd_of(handle)) << c.reason;
        EXPECT_TRUE(traced("40961 / " + c.reason +
                           ": failed with AL.INVALID_NAME: Invalid parameter name"))
            << c.reason;
        EXPECT_EQ(source->instances.size(), 1u) << c.reason;
        EXPECT_EQ(audio().state_of(beside), AudioState::as_playing) << c.reason;
        tick();
        EXPECT_EQ(events.size(), 2u) << c.reason;
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.reason;
    }
    source->destroy();
}

// A stream whose refill OpenAL refuses at a tick ends there and gives its source and its buffers
// back.
TEST_F(Playback, AStreamWhoseRefillFailsEndsAndGivesItsSourceBack) {
    start_audio();
    record_events();
    MixerHold hold;
    auto source = streamed_tone(44100, 17640);
    Handle handle = audio().play(source);
    auto stream = std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
    const uint32_t name = stream->alsource;
    const std::vector<uint32_t> buffers = stream->buffers;
    stream->alformat = 0;  // a format OpenAL does not know
    play_out(handle, 0);
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
    EXPECT_FALSE(module().snd_of(handle));
    EXPECT_FALSE(alIsSource(name));
    for (uint32_t buffer : buffers) EXPECT_FALSE(alIsBuffer(buffer)) << buffer;
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    source->destroy();
}

// An error that calls outside the module left behind is no sound's: a sound that stops beside it
// ends once, with its events, and the tick throws nothing.
TEST_F(Playback, AnErrorLeftOutsideTheModuleEndsNoSound) {
    start_audio();
    record_events();
    MixerHold hold;
    auto source = held_tone(44100);
    Handle stopped = audio().play(source);
    Handle beside = audio().play(source);
    audio().stop(stopped);
    alSourcef(alsource(beside), AL_GAIN, -1);
    tick();
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
    EXPECT_TRUE(traced("40963 / before tick: failed with AL.INVALID_VALUE: Invalid parameter value"));
    EXPECT_EQ(audio().state_of(beside), AudioState::as_playing);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    source->destroy();
}

// A frame longer than a stream's queue (a long load) plays the queue dry before the next tick:
// the stream is refilled and plays on from where its data was, so a listener hears a gap and
// then the rest. It ends at the end of its data, or, looping, plays round until stopped.
TEST_F(Playback, AStreamPlayedDryByALongFrameIsRefilledAndPlaysOn) {
    cellarnix::test::LoopbackMixer mixer;
    start_audio();
    record_events();
    for (bool looping : {false, true}) {
        events.clear();
        // 0.6 s of stereo in buffers of 0.1 s.
        auto source = streamed_tone(26460, 17640);
        Handle handle = looping ? audio().loop(source) : audio().play(source);
        auto stream =
            std::static_pointer_cast<loom::modules::openal::ALStream>(module().snd_of(handle));
        cellarnix::test::LoopbackMixer::render(0.5);
        EXPECT_EQ(stream->state_str(), "STOPPED") << looping;
        tick();
        ASSERT_TRUE(module().snd_of(handle)) << looping;
        EXPECT_EQ(stream->state_str(), "PLAYING") << looping;
        EXPECT_TRUE(events.empty()) << looping;
        EXPECT_NEAR(audio().position_of(handle), 0.2, 1e-6) << looping;
        EXPECT_EQ(al_int(handle, AL_BUFFERS_QUEUED), 2) << looping;
        if (looping) {
            // Every frame a long one: the queue's worth of sound between them, round and round.
            for (int frame = 0; frame < 8; ++frame) {
                cellarnix::test::LoopbackMixer::render(0.5);
                tick();
                ASSERT_TRUE(module().snd_of(handle)) << frame;
            }
            EXPECT_GE(events.size(), 2u);
            for (const std::string& event : events) EXPECT_EQ(event, "ae_end 1");
            audio().stop(handle);
            tick();
            EXPECT_FALSE(module().snd_of(handle));
        } else {
            double furthest = 0;
            ASSERT_TRUE(render_until([&] {
                if (auto sound = module().snd_of(handle)) {
                    furthest = std::max(furthest, sound->position_of());
                }
                return !module().snd_of(handle);
            }));
            EXPECT_EQ(events, (std::vector<std::string>{"ae_end 0", "ae_destroyed 0"}));
            EXPECT_GT(furthest, 0.5);
        }
        source->destroy();
    }
}

}  // namespace
