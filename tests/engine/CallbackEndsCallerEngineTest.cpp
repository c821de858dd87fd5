/*
 * Parameterised tests in which each row pairs a place where the engine calls out with a callee
 * that ends the caller. Every row checks the shared call log for anything that ran after the end.
 * Some rows run the game through Game::main, where the game drops its own engine. Others shut the
 * platform core down from a game hook or an engine event handler. The last three re-bind an input
 * system's named bindings from inside an input handler, on a bare input system outside any engine.
 * expect_nothing_after_ondestroy pins the exact log tail that a shutdown must leave.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Emitter.h"
#include "engine/Events.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Input.h"
#include "engine/InputEvent.h"
#include "engine/Kiln.h"
#include "platform/systems/input/Input.h"
#include "tests/engine/EngineHarness.h"

// Each row is a place where the engine calls out (into the game, a handler, a timer, a binding's
// callback) and a callee that ends what called it: the engine, its systems, the bindings walked.
// The world must be left as if the callee had ended it between two calls.
namespace {

using namespace cellarnix::test;
using kiln::Kiln;
using loom::types::WindowEventType;

// The recording game, with a hook for its `ondestroy`.
class EndingGame : public RecordingGame {
public:
    using RecordingGame::RecordingGame;
    // The base hook records first, so the log shows "game ondestroy" before anything the row's
    // hook does.
    void ondestroy() override {
        RecordingGame::ondestroy();
        if (on_destroy) on_destroy();
    }
    std::function<void()> on_destroy;
};

class CallbackEndsCallerEngine;

// site and ends only label the failure trace; run does the row's whole work on the fixture it is
// given.
struct Row {
    const char* site;
    const char* ends;
    std::function<void(CallbackEndsCallerEngine&)> run;
};

class CallbackEndsCallerEngine : public EngineTest, public testing::WithParamInterface<Row> {
public:
    // What the rows use of the harness.
    using EngineTest::called;
    using EngineTest::calls;
    using EngineTest::calls_from;
    using EngineTest::clock;
    using EngineTest::configure;
    using EngineTest::frame;
    using EngineTest::frames_until_inited;
    using EngineTest::headless;
    using EngineTest::run;
    using EngineTest::script;

    // Runs the game's whole life through `Game::main`, as a program does.
    void run_through_main() {
        // The ending game replaces the harness's game. It takes the harness's headless flag and
        // the row's configure before it is handed to Game::main.
        game = ending;
        game->headless = headless;
        if (configure) configure(*game);
        kiln::Game::main(game);
    }

    // Asks the platform core itself to shut down, on the spot.
    static void shut_down_now() { Kiln::loom()->shutdown(); }
    // Binds a handler of the engine `event` that does so.
    static void shut_down_on(int32_t event) {
        // The handler ignores its payload, so any engine event id can be passed.
        Kiln::on(event, Kiln::Handler([](const std::any&) { shut_down_now(); }));
    }

    // Runs one frame of a game that, once ready, does `arm`: the frame ends its update there.
    void frame_ended_by(std::function<void()> arm) {
        // The ready hook arms the end, and the script then runs a single frame; the game's update
        // in that frame must not run.
        configure = [arm](RecordingGame& g) { g.on_ready = arm; };
        script = [this](loom::Loom& core) { frame(core, clock); };
        run();
        EXPECT_FALSE(called("game update"));
        expect_nothing_after_ondestroy();
    }

    // No hook of the game runs after its `ondestroy`, which ran once.
    void expect_nothing_after_ondestroy() {
        // Counting the lines, rather than finding one, also fails the test if a later teardown
        // calls ondestroy a second time.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "game ondestroy"), 1);
        // calls_from returns the log from the first "game ondestroy" on. The expected tail is the
        // engine's goodbye line, the io shutdown lines and a runtime shutdown with
        // immediate=false, with nothing else between them.
        EXPECT_EQ(calls_from("game ondestroy"),
                  Calls({"game ondestroy", "   i / kiln / goodbye.", "io se_shutdown",
                         "io shutdown", "runtime shutdown immediate=false"}));
    }

    // Built over the harness's calls log, so the game's hooks record into the same list that the
    // expectations read.
    std::shared_ptr<EndingGame> ending = std::make_shared<EndingGame>(calls);
};

// An input system on its own emitter, with two names bound to one key, one mouse button and
// one gamepad button; `raised` logs the named inputs as "down a", "up b".
struct TwoNames {
    // init runs first so the bindings go into a fresh input. Both names then share key 97, mouse
    // button 1 and gamepad button 6, so a single press raises both names, a before b.
    TwoNames() {
        input.init();
        for (const char* name : {"a", "b"}) {
            input.bind_key(name, 97);
            input.bind_mouse(name, 1);
            input.bind_gamepad(name, 6);
        }
        for (int32_t id : {kiln::EngineEvent::inputdown, kiln::EngineEvent::inputup}) {
            emitter.on(id, kiln::Emitter::Handler([this, id](const std::any& data) {
                           // This value form of any_cast throws if the payload is not a const
                           // InputEvent pointer.
                           const auto* named = std::any_cast<const kiln::InputEvent*>(data);
                           raised.push_back((id == kiln::EngineEvent::inputdown ? "down " : "up ") +
                                            named->name);
                           // Only name a runs the row's hook, so the hook runs after a's event is
                           // raised and before b is checked.
                           if (named->name == "a" && on_a) on_a();
                       }));
        }
    }

    // device and emitter are declared before input, which is built from both of them, so the
    // member order is also the construction order.
    loom::systems::input::Input device{nullptr};
    kiln::Emitter emitter;
    kiln::Input input{nullptr, emitter, &device};
    std::vector<std::string> raised;
    std::function<void()> on_a;
};

const Row rows[] = {
    {"Game::main, the engine's shutdown calling the game's ondestroy",
     "the engine: the game lets go of it",
     [](CallbackEndsCallerEngine& t) {
         // The weak_ptr watches the engine without owning it, so expired() shows that the run
         // freed it.
         std::weak_ptr<kiln::Engine> engine;
         t.ending->on_destroy = [&] {
             engine = t.ending->app;
             // The game drops its own engine from inside the engine's shutdown, which is still
             // running on that engine.
             t.ending->app.reset();
         };
         t.script = [&t](loom::Loom& core) {
             t.frame(core, t.clock);
             // Shutdown is asked for between two frames, and the second frame then tests that
             // nothing of the game runs after it.
             Kiln::shutdown();
             t.frame(core, t.clock);
         };
         t.run_through_main();
         t.expect_nothing_after_ondestroy();
         EXPECT_TRUE(engine.expired()) << "freed once the run is over";
     }},
    {"Game::main, the engine's update calling the game's update",
     "the engine: the game lets go of it",
     [](CallbackEndsCallerEngine& t) {
         std::weak_ptr<kiln::Engine> engine;
         t.configure = [&](RecordingGame& g) {
             g.on_update = [&] {
                 // Only the first update drops the engine; later updates find app null and return,
                 // yet the game logs all three updates.
                 if (!t.ending->app) return;
                 engine = t.ending->app;
                 t.ending->app.reset();
             };
         };
         t.script = [&t](loom::Loom& core) {
             for (int k = 0; k < 3; ++k) t.frame(core, t.clock);
         };
         t.run_through_main();
         EXPECT_EQ(std::count(t.calls.begin(), t.calls.end(), "game update"), 3)
             << "the engine goes on until its loop ends";
         t.expect_nothing_after_ondestroy();
         EXPECT_TRUE(engine.expired());
     }},
    {"Engine::update, the game's update", "the engine: the platform core shuts down on the spot",
     [](CallbackEndsCallerEngine& t) {
         // Every update shuts the core down at once; the second frame shows what still runs
         // afterwards.
         t.configure = [](RecordingGame& g) { g.on_update = &CallbackEndsCallerEngine::shut_down_now; };
         t.script = [&t](loom::Loom& core) {
             t.frame(core, t.clock);
             t.frame(core, t.clock);
         };
         t.run();
         // The expected log from the first update on is that update, the engine's shutdown lines,
         // and one io se_tick from the frame that follows.
         Calls expected = then_engine_shutdown({"game update"});
         expected.push_back("io se_tick");
         EXPECT_EQ(t.calls_from("game update"), expected) << "the next frame runs nothing";
     }},
    {"Engine::update, a listener of a queued bus event",
     "the engine: the platform core shuts down on the spot",
     [](CallbackEndsCallerEngine& t) {
         t.frame_ended_by([] {
             // The listener is bound and its event queued in the ready hook, so the frame's bus
             // processing delivers "end" and the game's update must not follow.
             Kiln::events->listen("end", [](const kiln::EventProperties&) {
                 CallbackEndsCallerEngine::shut_down_now();
             });
             Kiln::events->queue("end");
         });
     }},
    {"Engine::update, a handler of the update event",
     "the engine: the platform core shuts down on the spot",
     [](CallbackEndsCallerEngine& t) {
         t.frame_ended_by([] { CallbackEndsCallerEngine::shut_down_on(kiln::EngineEvent::update); });
     }},
    {"Engine::tick, a handler of the render event",
     "the engine: the platform core shuts down on the spot",
     [](CallbackEndsCallerEngine& t) {
         // A legacy GL context with headless off lets the frame reach rendering, so the render
         // event is raised.
         GLContext context(GLProfile::legacy);
         t.headless = false;
         t.script = [&t](loom::Loom& core) {
             t.frames_until_inited(core);
             // Bound after init, so the handler catches the first rendered frame.
             Kiln::on(kiln::EngineEvent::render, Kiln::Handler([&t](const std::any&) {
                          t.calls.push_back("-- render handler");
                          CallbackEndsCallerEngine::shut_down_now();
                      }));
             t.frame(core, t.clock);
         };
         t.run();
         EXPECT_EQ(t.calls_from("-- render handler"), then_engine_shutdown({"-- render handler"}))
             << "no render hook, no draw, no post-render event or tick end";
     }},
    {"Engine::window_event, a handler of the any-window event",
     "the engine: the platform core shuts down on the spot",
     [](CallbackEndsCallerEngine& t) {
         t.configure = [](RecordingGame& g) {
             // Bound at ready, so the resize dispatched next raises the any-window event, whose
             // handler ends the core before the game's resize hook would run.
             g.on_ready = [] { CallbackEndsCallerEngine::shut_down_on(kiln::EngineEvent::window); };
         };
         t.script = [](loom::Loom& core) {
             core.dispatch_window_event(WindowEventType::we_resized, 0, 1, 320, 200);
         };
         t.run();
         EXPECT_FALSE(t.called("game onwindowresized"));
         t.expect_nothing_after_ondestroy();
     }},
    {"Input::check_named_keys, the first name's input-down handler",
     "the bindings walked: every binding is dropped (init)",
     [](CallbackEndsCallerEngine&) {
         TwoNames names;
         // Inside a's input-down handler, init drops every binding, so the walk over the names
         // must not go on to b.
         names.on_a = [&] { names.input.init(); };
         names.input.onkeydown(97, 4, false, names.device.mod_state, 0.5, 1);
         EXPECT_EQ(names.raised, std::vector<std::string>{"down a"});
         EXPECT_FALSE(names.input.inputdown("b")) << "an unbound name is never held";
         EXPECT_FALSE(names.input.inputpressed("b"));
     }},
    {"Input::check_named_mouse, the first name's input-up handler",
     "the bindings walked: the other name's mouse binding is erased",
     [](CallbackEndsCallerEngine&) {
         TwoNames names;
         // The button goes down first, which raises "down a" and "down b", so both names are held
         // before the release.
         names.input.onmousedown(0, 0, 1, 0.5, 1);
         // Erasing b's mouse binding inside a's up handler leaves b held but never reported as
         // released.
         names.on_a = [&] { names.input.mouse_bindings.erase("b"); };
         names.input.onmouseup(0, 0, 1, 0.6, 1);
         EXPECT_EQ(names.raised, (std::vector<std::string>{"down a", "down b", "up a"}));
         EXPECT_FALSE(names.input.inputreleased("b"));
     }},
    {"Input::check_named_gamepad_buttons, the first name's input-down handler",
     "the bindings walked: the other name's button moves to another gamepad",
     [](CallbackEndsCallerEngine&) {
         TwoNames names;
         // Moves b's button 6 to gamepad 3, so the press that follows is no longer b's.
         names.on_a = [&] { names.input.bind_gamepad("b", 6, 3); };
         names.input.ongamepaddown(0, 6, 1, 0.5);
         EXPECT_EQ(names.raised, std::vector<std::string>{"down a"});
         EXPECT_FALSE(names.input.inputdown("b"));
     }},
};

TEST_P(CallbackEndsCallerEngine, LeavesTheWorldAsIfEndedBetweenTwoCalls) {
    // SCOPED_TRACE labels every failure in the row with its site and with what the callee ends.
    SCOPED_TRACE(std::string(GetParam().site) + " ends " + GetParam().ends);
    GetParam().run(*this);
}

// Tests are named row0, row1 and so on by index, since the site strings are not valid test names.
INSTANTIATE_TEST_SUITE_P(Sites, CallbackEndsCallerEngine, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return "row" + std::to_string(info.index);
                         });

}  // namespace
