/*
 * Tests the engine's audio facade from inside a harness run. The script plays a one-second tone
 * held in memory, then checks the handles that play returns and the handles carried by ae_end. It
 * also checks how minimising the window, or calling set_active, lets a play through or refuses it.
 * A refused play returns -1 and uses up no handle, so the next play that starts takes the next
 * number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Kiln.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/audio/AudioSource.h"
#include "platform/types/AudioData.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/Sound.h"

namespace {

using cellarnix::test::EngineTest;
using loom::types::AudioEvent;
using loom::types::AudioState;
using loom::types::WindowEventType;
using Handle = kiln::Audio::Handle;

// A source over a second of a tone held in memory.
std::shared_ptr<loom::systems::audio::AudioSource> second_of_tone(loom::Loom& core) {
    // The tone's bytes are copied into a platform byte array of the same size, and the AudioData
    // records that byte count as its length.
    auto bytes = cellarnix::test::bytes_of(cellarnix::test::tone(44100));
    auto samples = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), samples->data());
    auto data = std::make_shared<loom::types::AudioData>(
        &core, loom::types::AudioDataOptions{.id = "tone",
                                             .length = samples->length,
                                             .samples = samples});
    return std::make_shared<loom::systems::audio::AudioSource>(&core, data);
}

TEST_F(EngineTest, GamesPlaySoundsThroughTheEnginesAudio) {
    std::vector<Handle> ended;
    std::vector<Handle> handles;
    bool active_while_minimized = true;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        auto& audio = *kiln::Kiln::audio;
        auto source = second_of_tone(core);
        // Every ae_end handle is collected, so the final check can show that only the first,
        // stopped play ended within the run.
        audio.on(AudioEvent::ae_end, kiln::Audio::HandleHandler(
                                         [&](Handle handle) { ended.push_back(handle); }));
        // The first play takes handle 0 and is playing at full volume before it is stopped.
        Handle first = audio.play(source);
        handles.push_back(first);
        EXPECT_EQ(audio.state_of(first), AudioState::as_playing);
        EXPECT_FLOAT_EQ(static_cast<float>(audio.volume_of(first)), 1.0f);
        audio.stop(first);
        frame(core, clock);

        // While the window is minimised the facade reports itself inactive, and the play made then
        // returns -1.
        core.dispatch_window_event(WindowEventType::we_minimized, 0, 1, 0, 0);
        active_while_minimized = audio.get_active();
        handles.push_back(audio.play(source));
        core.dispatch_window_event(WindowEventType::we_restored, 0, 1, 0, 0);

        // Switching audio off by hand refuses the next play as well. Switching it back on lets the
        // following play take handle 1, because neither refused play consumed a number.
        audio.set_active(false);
        handles.push_back(audio.play(source));
        audio.set_active(true);
        EXPECT_TRUE(audio.get_active());
        handles.push_back(audio.play(source));
        source->destroy();
    };
    run();
    EXPECT_EQ(ended, (std::vector<Handle>{0}));
    EXPECT_FALSE(active_while_minimized);
    EXPECT_EQ(handles, (std::vector<Handle>{0, -1, -1, 1}));
}

// Forcing audio on while the window is minimised still refuses both plays. After the restore, the
// next play starts and takes handle 0, which shows that the refused plays took no handle.
TEST_F(EngineTest, AudioForcedOnWhileMinimisedStartsNothingAndARestoreBringsSoundBack) {
    std::vector<Handle> handles;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        auto& audio = *kiln::Kiln::audio;
        auto source = second_of_tone(core);
        core.dispatch_window_event(WindowEventType::we_minimized, 0, 1, 0, 0);
        audio.set_active(true);
        handles.push_back(audio.play(source));
        handles.push_back(audio.play(source));
        frame(core, clock);
        core.dispatch_window_event(WindowEventType::we_restored, 0, 1, 0, 0);
        Handle played = audio.play(source);
        handles.push_back(played);
        EXPECT_EQ(audio.state_of(played), AudioState::as_playing);
        source->destroy();
    };
    run();
    EXPECT_EQ(handles, (std::vector<Handle>{-1, -1, 0}));
}

}  // namespace
