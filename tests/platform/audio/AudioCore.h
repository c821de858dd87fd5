/*
 * Fixture for audio tests. The constructor has the IO system build its file module as a
 * CountingIO, gives the core its default config and an IO system, and collects trace lines, and
 * the destructor undoes each of these. A test makes the audio system with start_audio and then
 * feeds it ticks and window events built the way the core routes them. The byte helpers move data
 * in and out of Uint8Array views and audio data, and fulfilled and rejection step a promise and
 * read its outcome.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/io/IO.h"
#include "platform/types/AudioData.h"
#include "platform/types/Error.h"
#include "tests/support/Sound.h"
#include "tests/support/Thrown.h"
#include "tests/support/WorkingFolder.h"

// A platform core with its IO and audio systems, not run, in a working folder of its own. Its
// file module counts the streams it opens and closes, and the trace lines are kept.
namespace cellarnix::test {

// Counts an open only when a handle comes back, but counts every close call.
class CountingIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;

    FileHandle file_handle(const std::string& path,
                           const std::optional<std::string>& mode) override {
        FileHandle handle = loom::modules::sdl::IO::file_handle(path, mode);
        if (handle) ++opened;
        return handle;
    }
    FileHandle file_handle_from_mem(View& memory, int32_t size) override {
        FileHandle handle = loom::modules::sdl::IO::file_handle_from_mem(memory, size);
        if (handle) ++opened;
        return handle;
    }
    int32_t file_close(FileHandle file) override {
        ++closed;
        return loom::modules::sdl::IO::file_close(file);
    }
    // Zero when every counted open has been closed; it can drop below zero if closes are called
    // for handles that were not counted.
    int open_now() const { return opened - closed; }

    int opened = 0;
    int closed = 0;
};

class AudioCore : public testing::Test {
protected:
    using View = loom::api::buffers::ArrayBufferView;
    using Promise = loom::api::Promise;

    // The factory has to be installed before the IO system is made, because files() takes the
    // module of that IO system to be a CountingIO.
    AudioCore() {
        loom::systems::io::IO::set_module_factory(
            [](loom::Loom* app) { return std::make_shared<CountingIO>(app); });
        core->config = core->default_config();
        core->io = std::make_shared<loom::systems::io::IO>(app);
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                traces.push_back(line);
            });
    }
    // Audio is shut down while the trace hook is still in place; clearing the factory keeps later
    // tests from getting a CountingIO.
    ~AudioCore() override {
        if (core->audio) core->audio->shutdown();
        loom::api::Debug::reset_trace();
        loom::systems::io::IO::set_module_factory(nullptr);
    }

    // An unchecked cast that relies on the factory installed by the constructor.
    CountingIO& files() { return static_cast<CountingIO&>(*core->io->module); }

    // The audio system, past its ready event.
    loom::systems::audio::Audio& start_audio() {
        core->audio = std::make_shared<loom::systems::audio::Audio>(app);
        event(loom::types::SystemEventType::se_ready);
        return *core->audio;
    }

    // An event routed to the audio system as the core routes it.
    void event(loom::types::SystemEventType type) {
        loom::types::SystemEvent routed;
        routed.type = type;
        core->audio->onevent(routed);
    }
    void tick() { event(loom::types::SystemEventType::se_tick); }
    void window(loom::types::WindowEventType type) {
        auto record = std::make_shared<loom::types::WindowEvent>();
        record->type = type;
        loom::types::SystemEvent routed;
        routed.set(loom::types::SystemEventType::se_window, record, nullptr);
        core->audio->onevent(routed);
    }

    // Copies the bytes into a new Uint8Array of the same length; memcpy is skipped when there is
    // nothing to copy.
    static std::shared_ptr<View> view_of(const Bytes& bytes) {
        auto view = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(view->data(), bytes.data(), bytes.size());
        return view;
    }
    // A negative count takes the whole window, otherwise the count is capped at the window's size:
    // 10 on a 4-byte window gives 4 bytes.
    static Bytes view_bytes(const View& view, int32_t count = -1) {
        auto window = view.window();
        size_t n = count < 0 ? window.size() : std::min(window.size(), static_cast<size_t>(count));
        return Bytes(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void write(const std::string& name, const Bytes& bytes) const {
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Reads the whole data through `portion` in pieces of `piece` bytes, from the start.
    static Bytes streamed(loom::types::AudioData& data, int32_t piece) {
        Bytes out;
        auto into = loom::api::buffers::Uint8Array::create(piece);
        std::vector<int32_t> result;
        data.seek(0);
        for (int k = 0; k < 100000; ++k) {
            data.portion(*into, -1, piece, result);
            Bytes part = view_bytes(*into, result[0]);
            out.insert(out.end(), part.begin(), part.end());
            if (result[1] == 1) break;
        }
        return out;
    }

    // Steps at most 16 times and stops as soon as the promise leaves pending.
    static void settle(const std::shared_ptr<Promise>& promise) {
        for (int k = 0; k < 16 && promise->state == loom::api::PromiseState::pending; ++k) {
            loom::api::Promises::step();
        }
    }
    // Records a failure and returns nullptr when the promise did not fulfil, so callers must check
    // the pointer.
    std::shared_ptr<loom::types::AudioData> fulfilled(const std::shared_ptr<Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, loom::api::PromiseState::fulfilled);
        if (promise->state != loom::api::PromiseState::fulfilled) return nullptr;
        return std::any_cast<std::shared_ptr<loom::types::AudioData>>(promise->result);
    }
    // Gives "not an error" when the result does not hold a loom::types::Error, so a rejection with
    // some other value still fails the comparison.
    std::string rejection(const std::shared_ptr<Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, loom::api::PromiseState::rejected);
        const auto* error = std::any_cast<loom::types::Error>(&promise->result);
        return error ? error->text() : "not an error";
    }

    WorkingFolder folder;
    loom::App host;
    // core is made from host, and app is taken from core, so these members must stay declared in
    // this order.
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
    loom::Loom* const app = core.get();
    std::vector<std::string> traces;
};

}  // namespace cellarnix::test
