/*
 * Drives the audio system's destroyed events with handlers that destroy again, or release, the
 * source or instance whose destroy is running. Each row gets a fresh tone source and one instance.
 * It registers a handle handler and a source handler that log and then run the row's action. It
 * triggers a single destroy, compares the log and the destroyed state, and removes both handlers
 * before the next row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/systems/audio/AudioSource.h"
#include "tests/platform/audio/AudioCore.h"

// The audio system's events, whose handlers end what announced them: a source or an instance
// destroyed again, or a source dropped, while its destroy runs. Each destroy runs once, its
// event is announced once, and nothing of a dropped source is read.
namespace {

using cellarnix::test::AudioCore;
using cellarnix::test::Bytes;
using loom::systems::audio::AudioInstance;
using loom::systems::audio::AudioSource;
using loom::types::AudioEvent;
using Handle = loom::systems::audio::Audio::Handle;
using Log = std::vector<std::string>;

class CallbackEndsCallerAudio : public AudioCore {
protected:
    // Each call builds a new record and source over a 64-sample mono tone, so rows share no state;
    // the record's length is the tone's byte count.
    std::shared_ptr<AudioSource> held_tone() {
        Bytes data = cellarnix::test::bytes_of(cellarnix::test::tone(64));
        auto record = std::make_shared<loom::types::AudioData>(
            app, loom::types::AudioDataOptions{.id = "tone",
                                               .length = static_cast<int32_t>(data.size()),
                                               .channels = 1,
                                               .samples = view_of(data)});
        return std::make_shared<AudioSource>(app, record);
    }
};

TEST_F(CallbackEndsCallerAudio, AHandlerThatEndsWhatAnnouncedItsEndRunsNothingTwice) {
    using HandleHandler = loom::systems::audio::Audio::HandleHandler;
    using SourceHandler = loom::systems::audio::Audio::SourceHandler;
    struct Held {
        std::shared_ptr<AudioSource> source;
        std::shared_ptr<AudioInstance> instance;
    };
    struct Row {
        const char* name;
        // What the handler of the instance's and of the source's end do, besides logging.
        std::function<void(Held&)> on_instance_end, on_source_end;
        // Which of the two the row destroys.
        bool destroy_source;
        Log want;
    };
    // In row one the source logs before its instance and its second destroy adds nothing; row two
    // logs its instance once; row three ends the source from inside the instance's end, so the
    // source's event comes second.
    const Row rows[] = {
        {"the source's end destroys the source again", nullptr,
         [](Held& held) { held.source->destroy(); }, true,
         {"source", "instance 0"}},
        {"the instance's end destroys the instance again",
         [](Held& held) { held.instance->destroy(); }, nullptr, false,
         {"instance 0"}},
        {"the instance's end destroys its source and drops it",
         [](Held& held) {
             held.source->destroy();
             held.source.reset();
         },
         nullptr, false, {"instance 0", "source"}},
    };
    auto& audio = start_audio();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Held held{held_tone(), nullptr};
        held.instance = held.source->instance(0);
        Log log;
        // Both handlers capture this row's `log` and `held` by reference, which is why they must
        // be removed before the row's locals go.
        const HandleHandler on_instance([&](Handle handle) {
            // An empty handle would log as -1, so an announcement without a handle shows in the
            // log.
            log.push_back("instance " + std::to_string(handle.value_or(-1)));
            if (row.on_instance_end) row.on_instance_end(held);
        });
        const SourceHandler on_source([&](AudioSource*) {
            log.push_back("source");
            if (row.on_source_end) row.on_source_end(held);
        });
        audio.on_handle(AudioEvent::ae_destroyed, on_instance);
        audio.on_source(AudioEvent::ae_destroyed_source, on_source);
        // Kept outside `held`, so the checks below can read the instance whatever the handlers do
        // to `held`.
        std::shared_ptr<AudioInstance> instance = held.instance;
        if (row.destroy_source) {
            held.source->destroy();
        } else {
            held.instance->destroy();
        }
        EXPECT_EQ(log, row.want);
        EXPECT_TRUE(instance->destroyed);
        // Row three has released its source by this point, so only a source still held is checked
        // for leftover instances.
        if (held.source) {
            EXPECT_TRUE(held.source->instances.empty());
        }
        if (row.destroy_source) {
            EXPECT_EQ(held.source->data, nullptr) << "the source's destroy did not finish";
        }
        // Removed with the same handler objects that were added; if left in place, the next row's
        // destroys would call handlers whose captured locals no longer exist.
        audio.off_handle(AudioEvent::ae_destroyed, on_instance);
        audio.off_source(AudioEvent::ae_destroyed_source, on_source);
    }
}

}  // namespace
