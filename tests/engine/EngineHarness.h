#pragma once

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/GLContext.h"

// An engine run on the platform core's recording parts: a game that writes its hooks into the
// call log, a listener that writes the engine events there, a scripted runtime module with a
// window of a fixed size, and a clock that moves only when the test moves it.
namespace cellarnix::test {

// `calls` followed by the engine's shutdown as the recording parts see it.
inline Calls then_engine_shutdown(Calls calls) {
    for (const char* call : {"   i / kiln / shutting down...", "event 8", "game ondestroy",
                             "   i / kiln / goodbye.", "io se_shutdown", "io shutdown",
                             "runtime shutdown immediate=false"}) {
        calls.push_back(call);
    }
    return calls;
}

class RecordingGame : public kiln::Game {
public:
    explicit RecordingGame(Calls& calls) : calls(calls) {}

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        calls.push_back("game config");
        if (headless) config->extra["headless"] = true;
        return on_config ? on_config(config) : config;
    }
    void ready() override {
        calls.push_back("game ready");
        if (on_ready) on_ready();
    }
    void update(double /*dt*/) override {
        calls.push_back("game update");
        if (on_update) on_update();
    }
    void ondestroy() override { calls.push_back("game ondestroy"); }
    void onprerender() override { calls.push_back("game onprerender"); }
    void onrender() override { calls.push_back("game onrender"); }
    void onpostrender() override { calls.push_back("game onpostrender"); }
    void onwindowresized(const loom::types::WindowEvent& /*event*/) override {
        calls.push_back("game onwindowresized");
    }
    void onwindowsized(const loom::types::WindowEvent& /*event*/) override {
        calls.push_back("game onwindowsized");
    }
    void onwindowmoved(const loom::types::WindowEvent& /*event*/) override {
        calls.push_back("game onwindowmoved");
    }
    void onevent(const loom::types::SystemEvent& event) override {
        if (on_event) on_event(event);
    }

    Calls& calls;
    bool headless = false;
    std::function<std::shared_ptr<loom::types::StartupSettings>(
        std::shared_ptr<loom::types::StartupSettings>)>
        on_config;
    std::function<void()> on_ready;
    std::function<void()> on_update;
    std::function<void(const loom::types::SystemEvent&)> on_event;
};

// The scripted runtime module with a window of 960 by 640 pixels and no buffers to swap.
class WindowedScriptedRuntime : public ScriptedRuntime {
public:
    using ScriptedRuntime::ScriptedRuntime;
    int32_t window_width() override { return 960; }
    int32_t window_height() override { return 640; }
};

class EngineTest : public testing::Test {
protected:
    // Records every engine event on the engine emitter as "event N".
    void listen_to_engine_events() {
        for (int32_t id = kiln::EngineEvent::init; id <= kiln::EngineEvent::window_restored; ++id) {
            if (id == kiln::EngineEvent::tickstart || id == kiln::EngineEvent::tickend) {
                if (!record_tick_events) continue;
            }
            kiln::Kiln::on(id, kiln::Kiln::Handler([this, id](const std::any&) {
                calls.push_back("event " + std::to_string(id));
            }));
        }
    }

    // Runs the game's whole life on the engine.
    void run() {
        game = std::make_shared<RecordingGame>(calls);
        game->headless = headless;
        if (configure) configure(*game);
        game->app = std::make_shared<kiln::Engine>(game.get());
        listen_to_engine_events();
        game->app->run();
    }

    // One pass of the loop: the clock moves a sixtieth of a second, then one tick.
    static void frame(loom::Loom& core, ManualClock& clock) {
        clock.advance(1.0 / 60);
        core.dispatch_event(loom::types::SystemEventType::se_tick);
    }

    // Runs frames until the engine counts as initialised (the preload parcel loads on the
    // engine timers); at most a few seconds of clock.
    void frames_until_inited(loom::Loom& core) {
        for (int k = 0; k < 100 && !game->app->inited && !game->app->shutting_down; ++k) {
            frame(core, clock);
        }
    }

    Calls calls_from(const std::string& from) const { return cellarnix::test::calls_from(calls, from); }
    bool called(const std::string& call) const { return cellarnix::test::called(calls, call); }

    ManualClock clock;
    WorkingFolder folder;
    std::string program_folder = folder.folder();
    Calls calls;
    bool headless = true;
    bool record_tick_events = true;
    std::function<void(RecordingGame&)> configure;
    ScriptedRuntime::Script script = [](loom::Loom&) {};
    RecordingParts<WindowedScriptedRuntime> parts{
        program_folder, calls, script,
        [](const std::string& line) { return line.find(" / kiln / ") != std::string::npos; }};
    std::shared_ptr<RecordingGame> game;
};

}  // namespace cellarnix::test
