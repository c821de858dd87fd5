/*
 * Runs a whole platform core on its default SDL runtime module, once per GL profile, and checks
 * frame ticks, input latching, hook dispatch and the order of shutdown steps. The fixture sends
 * the core's IO into a working folder and collects every trace line and host call into one list,
 * `calls`. Tests search that list by prefix or by position. Each test sets host callbacks before
 * `run`: `on_ready` pushes SDL events ahead of the first pass, and `on_tick` inspects input or
 * ends the loop. `run` blocks until the loop stops, so every assertion after it looks at the
 * finished core.
 */
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/modules/sdl/Runtime.h"
#include "platform/systems/input/Input.h"
#include "tests/support/SdlEvents.h"
#include "tests/platform/InputHost.h"
#include "tests/platform/modules/sdl/SdlRuntimeFixture.h"
#include "tests/support/GLContext.h"
#include "tests/support/WorkingFolder.h"

namespace {

using cellarnix::test::push;
using cellarnix::test::push_button;
using cellarnix::test::push_key;
using cellarnix::test::push_quit;

using cellarnix::test::Calls;
using cellarnix::test::GLProfile;

// Whole runs of a platform core on its default runtime module, the SDL one,
// under Xvfb. Each run ends by itself: a pushed quit event or a shutdown
// queued from the host's tick.
class MainLoop : public testing::TestWithParam<GLProfile> {
protected:
    MainLoop() {
        // SDL holds back device input while no window of the program has the
        // keyboard focus, which nothing guarantees under Xvfb.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Every IO module the core creates works inside the test's working folder and records its
        // routed calls in `routed`.
        loom::systems::io::IO::set_module_factory([this](loom::Loom* app) {
            return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), routed);
        });
        // Trace lines go into the same list as the host's calls, so relative order between hooks,
        // host events and log output can be checked.
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                calls.push_back(line);
            });
        // Only the core case changes the record: it asks for a 3.3 core context, while the legacy
        // case keeps whatever the default settings hold.
        host.on_config = [this](std::shared_ptr<loom::types::StartupSettings> config) {
            if (GetParam() == GLProfile::core) {
                config->render.opengl = {
                    .major = 3, .minor = 3, .profile = loom::types::OpenGLProfile::core};
            }
            return config;
        };
        // The counter is raised before `on_tick` runs, so the first host tick sees 1, the second
        // 2, and so on.
        host.on_tick = [this] {
            ++ticks;
            if (on_tick) on_tick(ticks);
        };
    }
    // The trace hook and module factory are global, so both are undone here; otherwise later tests
    // would write through a dangling `this`.
    ~MainLoop() override {
        loom::api::Debug::reset_trace();
        loom::systems::io::IO::set_module_factory(nullptr);
    }

    // `core` is kept in the fixture so the tests can inspect runtime, input and shutdown flags
    // after `run` returns.
    void run() {
        core = loom::Loom::create(&host);
        core->run();
    }
    loom::systems::input::Input& input() { return *core->input; }
    // `dynamic_cast` to a reference throws `std::bad_cast` if the core's runtime is not the SDL
    // module.
    loom::modules::sdl::Runtime& runtime() {
        return dynamic_cast<loom::modules::sdl::Runtime&>(*core->runtime);
    }
    // The calls that begin with `prefix`.
    Calls starting(const std::string& prefix) const {
        Calls found;
        for (const std::string& call : calls) {
            // `rfind(prefix, 0) == 0` is a prefix test: it only matches at the first character.
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        }
        return found;
    }
    // Returns `calls.size()` when the entry is absent, so callers assert it is below the size
    // before slicing, and a comparison of two absent entries fails.
    size_t position(const std::string& call) const {
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    cellarnix::test::WorkingFolder folder;
    Calls routed;
    Calls calls;
    cellarnix::test::InputHost host{calls};
    std::shared_ptr<loom::Loom> core;
    int ticks = 0;
    std::function<void(int tick)> on_tick;
};

// Three ticks: the first sees presses, the second sees releases and a gamepad press, the third
// sees everything settled and pushes the quit.
TEST_P(MainLoop, RunsFramesDeliversInputWithOneTickLatchesAndQuits) {
    std::vector<bool> seen;
    std::array<uint8_t, 4> pixel{};
    host.on_ready = [&] {
        // The key and the button are held across ticks: other windows on the test display take
        // the focus, which would let go of them. First, since it drops what is queued.
        cellarnix::test::keep_only_pushed_devices();
        cellarnix::test::attach_virtual_pad();
        // `attach_virtual_pad` reports failure through a fatal assertion, and the rest of the
        // pushes would then be meaningless.
        if (testing::Test::HasFatalFailure()) return;

        push_key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
        SDL_Event text{};
        text.text.type = SDL_TEXTINPUT;
        std::strcpy(text.text.text, "a");
        push(text);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 10;
        motion.motion.y = 20;
        motion.motion.xrel = 1;
        motion.motion.yrel = -1;
        push(motion);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = 1;
        push(wheel);
        SDL_Event moved{};
        moved.type = SDL_WINDOWEVENT;
        moved.window.event = SDL_WINDOWEVENT_MOVED;
        moved.window.data1 = 30;
        moved.window.data2 = 40;
        push(moved);
    };
    on_tick = [&](int tick) {
        auto& in = input();
        if (tick == 1) {
            // Tick 1 expects all five true: a press and the held state are both visible in the
            // tick that follows the press.
            seen = {in.keypressed(SDLK_a), in.keydown(SDLK_a), in.scanpressed(SDL_SCANCODE_A),
                    in.mousepressed(SDL_BUTTON_LEFT), in.mousedown(SDL_BUTTON_LEFT)};
            // Clears to blue and reads back one pixel, which only gives {0, 0, 255, 255} if the
            // context is current during the host's tick.
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());

            // Releases and the pad button are pushed now, so they land in the next pass and show
            // up in tick 2.
            push_key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
            push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
            // Gamepad 0 is the virtual pad attached in `on_ready`.
            SDL_Joystick* pad = SDL_GameControllerGetJoystick(runtime().gamepads.at(0));
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
        } else if (tick == 2) {
            // Expected for tick 2: key pressed false, released true, down false; mouse released
            // true; pad pressed and down both true.
            for (bool state : {in.keypressed(SDLK_a), in.keyreleased(SDLK_a), in.keydown(SDLK_a),
                               in.mousereleased(SDL_BUTTON_LEFT),
                               in.gamepadpressed(0, SDL_CONTROLLER_BUTTON_START),
                               in.gamepaddown(0, SDL_CONTROLLER_BUTTON_START)}) {
                seen.push_back(state);
            }
        } else if (tick == 3) {
            // Tick 3 expects key released false and pad pressed false, since those last one tick,
            // while the pad button stays down.
            seen.push_back(in.keyreleased(SDLK_a));
            seen.push_back(in.gamepadpressed(0, SDL_CONTROLLER_BUTTON_START));
            seen.push_back(in.gamepaddown(0, SDL_CONTROLLER_BUTTON_START));
            push_quit();
        }
    };

    // A null factory makes `create` pick the default runtime, which is why the name is checked to
    // be "sdl".
    loom::Loom::set_runtime_factory(nullptr);
    run();

    EXPECT_EQ(core->runtime->name, "sdl");
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, true,          // tick 1
                                       false, true, false, true, true, true,  // tick 2
                                       false, false, true}));                 // tick 3
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(ticks, 3) << "the pass with the quit event has no host tick";

    // Every kind of event reached its hook once.
    for (const char* hook : {"onkeydown 97 4 once lshift+shift ", "ontextinput a 0 0 te_input ",
                             "onmousemove 10 20 1 -1 ", "onmousedown 10 20 1 ", "onmousewheel 0 1 ",
                             "onkeyup 97 4 once ", "onmouseup 10 20 1 ",
                             "ongamepaddevice 0 pad ge_device_added ", "ongamepaddown 0 6 1 "}) {
        EXPECT_EQ(starting(hook).size(), 1u) << hook;
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), "host se_window"), calls.end());

    // The goodbye log line must come after the `ondestroy` hook.
    EXPECT_LT(position("ondestroy"), position("     i / loom / goodbye."));
    EXPECT_TRUE(core->has_shutdown);
    // `SDL_WasInit(0)` returns the mask of every running subsystem, so 0 means SDL was fully quit.
    EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL has quit";
    EXPECT_EQ(runtime().window, nullptr);
}

// Pushes key a, then quit, then key b. Only a is dispatched. The quit ends the pass, so the host
// tick never runs and `ticks` stays 0. The pass still dispatches its own `se_tick` after the
// shutdown steps.
TEST_P(MainLoop, AQuitInTheMiddleOfTheQueueEndsThePassAfterItsTick) {
    host.on_ready = [] {
        push_key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
        push_quit();
        push_key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
    };
    loom::Loom::set_runtime_factory(nullptr);
    run();

    EXPECT_EQ(starting("onkeydown").size(), 1u);
    EXPECT_EQ(starting("onkeydown 98"), Calls{});
    size_t quit = position("host se_quit");
    ASSERT_LT(quit, calls.size());
    EXPECT_LT(position(starting("onkeydown 97 4 once none ").at(0)), quit);
    // The slice from the quit to the end pins the exact shutdown order: quit, destroy hook,
    // shutdown event, goodbye, then the pass's tick.
    EXPECT_EQ((Calls(calls.begin() + static_cast<std::ptrdiff_t>(quit), calls.end())),
              (Calls{"host se_quit", "ondestroy", "host se_shutdown", "     i / loom / goodbye.",
                     "host se_tick"}))
        << "the pass still dispatches its tick, without the host's tick";
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(core->has_shutdown);
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_P(MainLoop, AShutdownQueuedFromTheHostsTickEndsTheLoop) {
    on_tick = [&](int tick) {
        // The queued call runs during the next pass; `EXPECT_LE` fails if the loop gave the host a
        // third tick. The raw pointer is fine here, because the fixture holds the core alive until
        // the test ends.
        if (tick == 2) loom::Loom::next([core = core.get()] { core->shutdown(); });
        EXPECT_LE(tick, 2);
    };
    loom::Loom::set_runtime_factory(nullptr);
    run();

    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(core->has_shutdown);
    size_t destroy = position("ondestroy");
    ASSERT_LT(destroy, calls.size());
    // Starts one entry before `ondestroy` so the slice includes the tick the shutdown ran in.
    EXPECT_EQ((Calls(calls.begin() + static_cast<std::ptrdiff_t>(destroy) - 1, calls.end())),
              (Calls{"host se_tick", "ondestroy", "host se_shutdown", "     i / loom / goodbye."}))
        << "the shutdown ran inside the next tick, and the loop ended with that pass";
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_P(MainLoop, AfterAShutdownInsideAPassTheLoopLeavesSdlAlone) {
    // The terminating event shuts down at once and leaves SDL running, so
    // the events still queued show whether the pass went on draining.
    host.on_ready = [] {
        // Two keys are queued. An `SDL_APP_TERMINATING` event, fed straight to the watch after the
        // first input, shuts down at once. Key b left in SDL's queue then proves the pass stopped
        // draining.
        push_key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
        push_key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
    };
    host.on_input = [this] {
        SDL_Event terminating{};
        terminating.type = SDL_APP_TERMINATING;
        runtime().event_watch(cellarnix::test::pack(terminating));
    };
    loom::Loom::set_runtime_factory(nullptr);
    run();

    EXPECT_TRUE(core->immediate_shutdown);
    EXPECT_TRUE(core->has_shutdown);
    EXPECT_EQ(starting("onkeydown").size(), 1u);
    EXPECT_EQ(calls.back(), "host se_tick") << "the pass still ticks";
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDL_Event left{};
    // Skips any other events until the first key-down; if the queue runs dry, `left` keeps the
    // last event polled and the check on its key fails.
    while (SDL_PollEvent(&left) == 1 && left.type != SDL_KEYDOWN) {
    }
    EXPECT_EQ(left.key.keysym.sym, SDLK_b) << "still queued";
    // The immediate shutdown left SDL running, so the test quits it itself.
    SDL_Quit();
}

// Each test runs once per profile, and the test names carry the profile's string form.
INSTANTIATE_TEST_SUITE_P(Profiles, MainLoop, testing::Values(GLProfile::legacy, GLProfile::core),
                         [](const testing::TestParamInfo<GLProfile>& info) {
                             return cellarnix::test::to_string(info.param);
                         });

}  // namespace
