/*
 * Drives the engine through start-up, hand-stepped frames and shutdown in a harness, then checks
 * the recorded call log, the state left on the engine and the static facade. Each test sets hooks
 * on the recording game through `configure` and steps frames with the harness clock in `script`.
 * It then calls `run` and compares the order of `calls` entries or the exception text.
 * `thrown_text` turns an escaping exception into a string so start-up failures can be compared
 * exactly. Tests that need a renderer make a legacy GL context and clear `headless`.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/Camera.h"
#include "engine/Entity.h"
#include "utilities/base/DebugError.h"
#include "engine/Events.h"
#include "engine/IO.h"
#include "engine/Input.h"
#include "engine/InputEvent.h"
#include "engine/KeyEvent.h"
#include "engine/GamepadEvent.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Kiln.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Timer.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "platform/api/Timer.h"
#include "platform/types/Json.h"
#include "platform/core/native/assets/Assets.h"
#include "platform/systems/assets/Assets.h"
#include "render/Renderer.h"
#include "render/Vector.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace cellarnix::test;
using kiln::Kiln;
using loom::types::SystemEventType;
using loom::types::WindowEventType;

// Returns what() of a std::exception thrown by `f`, or an empty string when `f` returns normally;
// any other thrown type passes through to the caller.
std::string thrown_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Without a headless flag the game's ready waits for the preload parcel, which loads the lists
// the game filled in its config hook; the engine logs its GL line first.
TEST_F(EngineTest, TheGamesReadyWaitsForThePreloadParcel) {
    // With `headless` cleared the engine brings up its renderer, so a GL context has to exist
    // first.
    GLContext context(GLProfile::legacy);
    headless = false;
    int frames_before_ready = -1;
    int frames = 0;
    configure = [&](RecordingGame& g) {
        g.on_config = [](std::shared_ptr<loom::types::StartupSettings> config) {
            // The cast to a reference throws std::bad_any_cast if the `preload` entry holds
            // anything other than a ParcelList.
            auto& lists = std::any_cast<kiln::ParcelList&>(config->extra["preload"]);
            lists.texts->push_back(kiln::ParcelItem{.id = "hello.txt"});
            return config;
        };
        g.on_ready = [&] {
            frames_before_ready = frames;
            EXPECT_TRUE(Kiln::resources->has("hello.txt")) << "preloaded";
        };
    };
    script = [&](loom::Loom& core) {
        EXPECT_FALSE(called("game ready")) << "not before the parcel";
        // Frames are stepped until the engine reports inited, capped at 100 so a parcel that never
        // finishes ends the loop; `frames` is then the number of frames the parcel took.
        for (; frames < 100 && !game->app->inited; ++frames) frame(core, clock);
    };
    {
        // The temporary stream is destroyed, and the file written out, before `run` starts the
        // preload that reads it.
        std::ofstream(folder.folder() + "/hello.txt") << "hello";
    }
    run();
    // More than zero shows ready ran after at least one frame, not during start-up.
    EXPECT_GT(frames_before_ready, 0);
    // Element 1 is the entry right after "game ready", so event 2 is raised directly after the
    // game's ready.
    EXPECT_EQ(calls_from("game ready")[1], "event 2");
    ASSERT_NE(game->app->preload, nullptr);
    EXPECT_EQ(game->app->preload->id, "default_parcel");
}

// An image module that decodes nothing.
class NoImages : public loom::core::native::assets::Assets {
public:
    using Assets::Assets;
    // Answering nullptr for every image makes each decode fail, the default font's page included.
    std::shared_ptr<loom::types::ImageData> image_info_from_bytes_direct(
        const std::optional<std::string>&, const std::shared_ptr<View>&, int32_t) override {
        return nullptr;
    }
};

// A font page that does not decode is logged with the rejection's own text; the renderer then
// refuses to start without its default font, and nothing catches that.
TEST_F(EngineTest, AFontPageThatDoesNotDecodeIsLoggedWithItsReason) {
    GLContext context(GLProfile::legacy);
    headless = false;
    configure = [](RecordingGame& g) {
        g.on_config = [](std::shared_ptr<loom::types::StartupSettings> config) {
            auto* platform = Kiln::loom();
            // The asset module is swapped in the config hook, before the renderer starts, so the
            // default font is loaded through NoImages.
            platform->assets->module = std::make_shared<NoImages>(platform);
            return config;
        };
    };
    script = [this](loom::Loom& core) { frames_until_inited(core); };
    // The renderer's null assertion escapes `run`, so the whole start-up fails with exactly this
    // text.
    EXPECT_EQ(thrown_text([this] { run(); }),
              "null_assertion(font_asset was null ( Renderer / failed to create the default font ))");
    auto line = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        // rfind from position 0 matches only at the start, so this is a prefix test.
        return c.rfind("   i / kiln / failed to load default font", 0) == 0;
    });
    ASSERT_NE(line, calls.end());
    // Only the text up to the reason is checked, since the reason itself comes from the rejection.
    EXPECT_EQ(line->rfind("   i / kiln / failed to load default font, things will probably not "
                          "look right... error(failed to load `default.png` from bytes. reason: ",
                          0),
              0u)
        << *line;
}

// A preload item that fails logs the engine's line and raises the item's error, which nothing
// in the engine catches; the game's ready never runs.
TEST_F(EngineTest, AFailingPreloadItemLogsAndRaisesItsError) {
    GLContext context(GLProfile::legacy);
    headless = false;
    configure = [](RecordingGame& g) {
        g.on_config = [](std::shared_ptr<loom::types::StartupSettings> config) {
            // missing.txt is never written into the folder, so this item fails to load.
            std::any_cast<kiln::ParcelList&>(config->extra["preload"])
                .texts->push_back(kiln::ParcelItem{.id = "missing.txt"});
            return config;
        };
    };
    script = [this](loom::Loom& core) { frames_until_inited(core); };
    std::string raised = thrown_text([this] { run(); });
    // The raised text only has to name the failing item.
    EXPECT_NE(raised.find("missing.txt"), std::string::npos) << raised;
    EXPECT_TRUE(called("   i / kiln / config / preload / failed to load"));
    EXPECT_FALSE(called("game ready"));
}

// The frame's order: platform timers and the next-tick queue, tick start, the update (queued bus
// events, the physics hooks, the update event, the game's update), then the render events and
// hooks, and tick end.
TEST_F(EngineTest, AFrameRunsTimersAndQueuesThenUpdateThenRenderInOrder) {
    GLContext context(GLProfile::legacy);
    headless = false;
    record_tick_events = true;
    configure = [this](RecordingGame& g) {
        g.on_ready = [this] {
            // Repeating: a one-shot timer that stops itself hides the next timer for one poll.
            Kiln::timer->schedule(0.001, [this] { calls.push_back("engine timer"); }, true);
            // Listening in ready makes the bus listener exist before the script queues its event.
            Kiln::events->listen("bus", [this](const auto&) { calls.push_back("bus event"); });
            Kiln::physics->on(kiln::PhysicsEvent::step_start,
                              kiln::Kiln::Handler([this](const std::any& step) {
                                  calls.push_back("physics step " +
                                                  loom::text::number(std::any_cast<double>(step)));
                              }));
        };
    };
    script = [this](loom::Loom& core) {
        frames_until_inited(core);
        ASSERT_TRUE(game->app->inited);
        // Queued rather than emitted: it is delivered inside the next frame's update, after the
        // next-tick callback and event 4 in the expected order.
        Kiln::events->queue("bus");
        Kiln::next([this] { calls.push_back("next"); });
        calls.push_back("-- frame");
        clock.advance(0.001);  // past the first physics step
        frame(core, clock);
        Kiln::timer->reset();
    };
    run();
    // then_engine_shutdown appends the harness's shutdown calls, so the list has to match the log
    // to its end.
    EXPECT_EQ(calls_from("-- frame"),
              then_engine_shutdown({"-- frame", "io se_tick", "engine timer", "physics step 0.0166666666666667",
                                    "next", "event 4", "bus event", "event 6", "game update",
                                    "event 9", "game onprerender", "event 10", "game onrender",
                                    "event 11", "game onpostrender", "event 5"}));
}

// An entity whose update moves it under a root of a scene the frame updates later is updated
// once in that frame, and once in the next, through its new parent.
TEST_F(EngineTest, AnEntityMovedIntoALaterSceneIsUpdatedOnceAFrame) {
    // Counts its updates and, on the first update after `move_to` is set, reparents itself under
    // that entity.
    class Counted : public kiln::Entity {
    public:
        static std::shared_ptr<Counted> make(kiln::EntityOptions options) {
            // The shared_ptr owns the object before `construct` is handed the options.
            std::shared_ptr<Counted> made(new Counted());
            made->construct(options);
            return made;
        }
        void update(double) override {
            ++updates;
            // std::exchange clears `move_to` before the move, so the entity moves once; the update
            // that moves it is still counted.
            if (auto to = std::exchange(move_to, nullptr)) set_parent(to);
        }
        int updates = 0;
        std::shared_ptr<kiln::Entity> move_to;
    };
    std::vector<int> seen;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        ASSERT_TRUE(game->app->inited);
        auto first = kiln::Scene::create("first");
        auto second = kiln::Scene::create("second");
        auto mover = Counted::make({.name = "mover", .scene = first});
        auto root = kiln::Entity::create({.name = "root", .scene = second});
        frame(core, clock);
        // Zeroed after a settling frame so that only the frames below are counted.
        mover->updates = 0;
        mover->move_to = root;
        // In this frame the mover is updated within `first`, then moves under `root` in `second`.
        frame(core, clock);
        seen.push_back(mover->updates);
        frame(core, clock);
        seen.push_back(mover->updates);
        ASSERT_EQ(mover->get_parent(), root);
        first->destroy();
        second->destroy();
    };
    run();
    // 1 then 2: one update per frame, even in the frame of the move.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// A shutdown asked from the game's update skips the render events and hooks of that frame, but
// event 5 still follows; the next frame goes no further than its IO tick.
TEST_F(EngineTest, AShutdownAskedInsideUpdateSkipsThatFramesRenderButNotItsTickEnd) {
    GLContext context(GLProfile::legacy);
    headless = false;
    bool armed = false;
    configure = [&armed](RecordingGame& g) {
        g.on_update = [&armed] {
            // Armed only by the script, so the frames stepped while waiting for init run normally.
            if (armed) Kiln::shutdown();
        };
    };
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        armed = true;
        calls.push_back("-- frame");
        frame(core, clock);
        calls.push_back("-- next frame");
        frame(core, clock);
    };
    run();
    EXPECT_EQ(calls_from("-- frame"),
              then_engine_shutdown({"-- frame", "io se_tick", "event 4", "event 6", "game update",
                                    "event 5", "-- next frame", "io se_tick"}));
}

// A shutdown asked in ready leaves the engine never inited: event 2 is not raised and the later
// frames run no update.
TEST_F(EngineTest, AShutdownAskedInTheGamesReadyRaisesNoInitAndRunsNoFrame) {
    configure = [](RecordingGame& g) { g.on_ready = [] { Kiln::shutdown(); }; };
    script = [this](loom::Loom& core) {
        frame(core, clock);
        frame(core, clock);
    };
    run();
    // Neither appears, although the script steps two frames.
    EXPECT_FALSE(called("event 2"));
    EXPECT_FALSE(called("game update"));
    // The platform core runs the queue once more as its start-up ends, before its loop.
    Calls expected = then_engine_shutdown({"game ready"});
    for (const char* call : {"runtime run", "io se_tick", "io se_tick"}) expected.push_back(call);
    EXPECT_EQ(calls_from("game ready"), expected);
    EXPECT_FALSE(game->app->inited);
}

// Asked while a pass's events are handled, the shutdown comes at the start of the next tick,
// before any update or render of that frame.
TEST_F(EngineTest, AShutdownAskedWhileEventsAreHandledComesBeforeTheNextUpdate) {
    configure = [](RecordingGame& g) {
        g.on_event = [](const loom::types::SystemEvent& event) {
            // Any window event asks for shutdown; the focus event in the script is the only one
            // sent.
            if (event.type == SystemEventType::se_window) Kiln::shutdown();
        };
    };
    script = [this](loom::Loom& core) {
        // Dispatched before the frame; the expected log shows that frame stops after its IO tick.
        core.dispatch_window_event(WindowEventType::we_focus_gained, 0, 1, std::nullopt,
                                   std::nullopt);
        calls.push_back("-- frame");
        frame(core, clock);
    };
    run();
    EXPECT_EQ(calls_from("-- frame"),
              then_engine_shutdown({"-- frame", "io se_tick"}));
}

// Sets no `headless`, so the engine starts headless: no renderer and no camera, event 2 right
// after ready, nothing rendered, yet the screen still follows resizes and the default scene
// exists.
TEST_F(EngineTest, HeadlessStartsWithoutRendererOrCameraAndRaisesInitRightAfterTheGamesReady) {
    script = [this](loom::Loom& core) {
        calls.push_back("-- frame");
        frame(core, clock);
        // Dispatched after the frame; the screen takes the new size without any renderer.
        core.dispatch_window_event(WindowEventType::we_resized, 0, 1, 320, 200);
    };
    run();
    EXPECT_EQ(calls_from("game ready")[1], "event 2");
    EXPECT_EQ(Kiln::renderer, nullptr);
    EXPECT_EQ(Kiln::camera, nullptr);
    EXPECT_FALSE(called("event 9")) << "nothing is rendered";
    // No call mentions opengl, so the GL line is not logged when headless.
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.find("opengl") != c.npos; }));
    EXPECT_EQ(Kiln::screen->w(), 320);
    EXPECT_EQ(Kiln::screen->h(), 200);
    EXPECT_EQ(Kiln::scene->get_name(), "default scene");
    EXPECT_TRUE(game->app->has_shutdown);
}

TEST_F(EngineTest, ConfigFillsTheEngineDefaultsBeforeTheGameChangesThem) {
    std::shared_ptr<loom::types::StartupSettings> seen;
    configure = [&seen](RecordingGame& g) {
        g.on_config = [&seen](std::shared_ptr<loom::types::StartupSettings> config) {
            // Copies the settings as they arrive, before this hook's own change, so the engine's
            // defaults can be checked afterwards.
            seen = std::make_shared<loom::types::StartupSettings>(*config);
            config->window.title = "mine";
            return config;
        };
    };
    run();
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->user.is_object());
    EXPECT_EQ(seen->window.title, "kiln game");
    EXPECT_EQ(seen->window.width, 960);
    EXPECT_EQ(seen->window.height, 640);
    EXPECT_TRUE(seen->window.resizable);
    EXPECT_FALSE(seen->window.fullscreen);
    EXPECT_FALSE(seen->window.borderless);
    EXPECT_EQ(game->app->game_config->window.title, "mine");
    // Pointer equality: the platform app holds the very settings object the game's hook returned.
    EXPECT_EQ(game->app->app->config, game->app->game_config) << "the window is made from it";
}

// A game whose config hook answers nothing stops the start-up by name before any window is
// made from that nothing.
TEST_F(EngineTest, AGameConfigOfNothingFailsNamingTheHook) {
    configure = [](RecordingGame& g) {
        g.on_config = [](std::shared_ptr<loom::types::StartupSettings>) {
            // An empty shared_ptr, which the engine asserts against before any window is made.
            return std::shared_ptr<loom::types::StartupSettings>();
        };
    };
    EXPECT_EQ(thrown_text([this] { run(); }),
              "null_assertion(config was null ( the game's config hook returned null ))");
    EXPECT_FALSE(called("game ready"));
}

// Every window event logs event 28 first; resized, size-changed and moved then log their own event
// and game hook, while maximised goes no further.
TEST_F(EngineTest, AResizeRaisesTheAnyWindowEventBeforeTheScreenChangesAndOnlyKnownKindsGoFurther) {
    std::vector<int32_t> widths_seen;
    configure = [&widths_seen](RecordingGame& g) {
        g.on_ready = [&widths_seen] {
            Kiln::on(kiln::EngineEvent::window, Kiln::Handler([&widths_seen](const std::any&) {
                         widths_seen.push_back(Kiln::screen->w());
                     }));
        };
    };
    script = [this](loom::Loom& core) {
        calls.push_back("-- events");
        core.dispatch_window_event(WindowEventType::we_maximized, 0, 1, std::nullopt,
                                   std::nullopt);
        core.dispatch_window_event(WindowEventType::we_resized, 0, 1, 320, 200);
        core.dispatch_window_event(WindowEventType::we_size_changed, 0, 1, 100, std::nullopt);
        core.dispatch_window_event(WindowEventType::we_moved, 0, 1, 5, 6);
        calls.push_back("-- end");
    };
    run();
    // Each width is the one left by the event before: 960 for the first two, then the resize's
    // 320, then the size change's 100.
    EXPECT_EQ(widths_seen, (std::vector<int32_t>{960, 960, 320, 100}));
    const Calls expected{"-- events",
                         "io se_window", "event 28",
                         "io se_window", "event 28", "event 30", "game onwindowresized",
                         "io se_window", "event 28", "event 31", "game onwindowsized",
                         "io se_window", "event 28", "event 29", "game onwindowmoved",
                         "-- end"};
    auto from = calls_from("-- events");
    // Only the leading entries are compared, because shutdown calls follow them.
    EXPECT_EQ(Calls(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // The size change carried no height, so the height became 0.
    EXPECT_EQ(Kiln::screen->h(), 0) << "a missing size counts as 0";
}

// Mouse input before init is dropped; after it, a press replaces the cursor's position vector
// instead of writing into it, and the wheel leaves the position alone.
TEST_F(EngineTest, MouseInputMovesTheCursorOnlyOnceInitialisedAndReplacesItsVector) {
    std::shared_ptr<pigment::Vector> before_init;
    script = [&](loom::Loom& core) {
        auto start = Kiln::screen->cursor->get_pos();
        core.host->onmousedown(10, 20, 1, 0, 1);
        // Reading 0 also shows the move sent from the config hook was dropped.
        EXPECT_EQ(start->x(), 0) << "the old vector keeps its values";
        const auto& now = Kiln::screen->cursor->get_pos();
        EXPECT_EQ(now->x(), 10);
        EXPECT_EQ(now->y(), 20);
        core.host->onmousewheel(3, 4, 0, 1);
        // Pointer equality: the wheel did not replace the vector.
        EXPECT_EQ(Kiln::screen->cursor->get_pos(), now) << "the wheel does not move it";
    };
    configure = [&](RecordingGame& g) {
        g.on_config = [&](std::shared_ptr<loom::types::StartupSettings> config) {
            // Not initialised yet: input goes nowhere.
            game->app->onmousemove(50, 60, 0, 0, 0, 1);
            return config;
        };
    };
    run();
}

// The engine's named input hooks hand their name and records on unchanged, once initialised.
TEST_F(EngineTest, NamedInputReachesTheInputSystemOnlyOnceInitialised) {
    // Only their addresses travel through the input system; the test compares pointer identity.
    kiln::KeyEvent key;
    kiln::GamepadEvent pad;
    configure = [&](RecordingGame& g) {
        g.on_config = [&](std::shared_ptr<loom::types::StartupSettings> config) {
            // Sent before init; the count of event 15 below shows it was dropped.
            game->app->oninputdown("early", &key, nullptr, nullptr, nullptr);
            return config;
        };
    };
    script = [&](loom::Loom&) {
        calls.push_back("-- inited");
        game->app->oninputdown("jump", &key, nullptr, nullptr, nullptr);
        EXPECT_EQ(Kiln::input->input_event.name, "jump");
        EXPECT_EQ(Kiln::input->input_event.key_event, &key);
        EXPECT_EQ(Kiln::input->input_event.state, kiln::InteractState::down);
        game->app->oninputup("start", nullptr, nullptr, nullptr, &pad);
        EXPECT_EQ(Kiln::input->input_event.gamepad_event, &pad);
        EXPECT_EQ(Kiln::input->input_event.state, kiln::InteractState::up);
        calls.push_back("-- end");
    };
    run();
    EXPECT_EQ(calls_from("-- inited"),
              then_engine_shutdown({"-- inited", "event 15", "event 16", "-- end"}));
    // Exactly one event 15, from the "jump" down after init.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "event 15"), 1) << "none before init";
}

TEST_F(EngineTest, RunningTwiceIsAnAssertion) {
    run();
    // A second run on the same app throws the running assertion instead of starting again.
    EXPECT_EQ(thrown_text([&] { game->app->run(); }), "assertion(running == false)");
}

// Kiln's static calls reach the live engine: next-tick callbacks run on the next frame, a null one
// is accepted, the setters return what they set, dt reads frame_delta as it stands, and off for an
// unknown id returns false.
TEST_F(EngineTest, TheFacadeForwardsToTheEngineAndCachesNothing) {
    script = [this](loom::Loom& core) {
        Kiln::next(nullptr);
        int ran = 0;
        Kiln::next([&ran] { ++ran; });
        EXPECT_EQ(ran, 0);
        frame(core, clock);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(Kiln::set_timescale(0.5), 0.5);
        EXPECT_EQ(game->app->timescale, 0.5);
        EXPECT_TRUE(Kiln::set_fixed_timestep(true));
        // Written straight on the engine, so dt reads the field on each call rather than a copy.
        game->app->frame_delta = 0.125;
        EXPECT_EQ(Kiln::dt(), 0.125);
        EXPECT_EQ(Kiln::version(), "1.0.0-alpha.3");
        EXPECT_EQ(Kiln::build(), "1.0.0-alpha.3+3e1d9a2b7c");
        EXPECT_EQ(Kiln::loom(), &core);
        EXPECT_FALSE(Kiln::off(99, Kiln::Handler([](const std::any&) {})));
    };
    run();
    // After shutdown `utils` and the engine's emitter are cleared, while `resources` keeps its
    // object.
    EXPECT_EQ(Kiln::utils, nullptr) << "cleared at shutdown";
    EXPECT_EQ(game->app->emitter, nullptr);
    EXPECT_NE(Kiln::resources, nullptr) << "the other statics keep their objects";
}

// The engine's IO view passes slots and folders on to the platform unchanged.
TEST_F(EngineTest, TheIoViewKeepsStringsInSlotsAndNamesTheFolders) {
    TemporaryHome home;
    script = [this](loom::Loom& core) {
        auto& io = *Kiln::io;
        EXPECT_EQ(io.string_load("best"), std::nullopt);
        EXPECT_TRUE(io.string_save("best", "42"));
        // Slot 0 reads the string saved without a slot, and slot 1 stays empty.
        EXPECT_EQ(io.string_load("best", 0), "42") << "a missing slot is slot 0";
        EXPECT_EQ(io.string_load("best", 1), std::nullopt);
        // Destroying with no slot removes the saved string, as the next load shows.
        EXPECT_TRUE(io.string_destroy());
        EXPECT_EQ(io.string_load("best"), std::nullopt);
        EXPECT_EQ(io.get_app_path(), core.io->app_path());
        EXPECT_EQ(io.get_app_path_prefs(), core.io->app_path_prefs());
    };
    run();
}

// Tweens move with the engine's ticks: a value reaches its end after the tween's duration of
// frames, passing through the values between, and the completion runs once.
TEST_F(EngineTest, TheEngineAdvancesTweensAtEveryTickStart) {
    auto value = kiln::tween::Record::create({{"x", 0}});
    int completed = 0;
    double halfway = -1;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        // Tweens x from 0 to 100 over 0.5; onComplete counts completions.
        kiln::tween::Animate::tween(value, 0.5, kiln::tween::Record::create({{"x", 100}}))
            ->onComplete([&completed] { ++completed; });
        // 15 frames leave the tween partway, checked below only as strictly between 0 and 100.
        for (int k = 0; k < 15; ++k) frame(core, clock);
        halfway = value->get_property("x").get<double>();
        // 30 more frames run well past the end, so a second completion would show in the count.
        for (int k = 0; k < 30; ++k) frame(core, clock);
    };
    run();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 100);
    EXPECT_EQ(value->get_property("x"), 100.0);
    EXPECT_EQ(completed, 1);
}

}  // namespace
