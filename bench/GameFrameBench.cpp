// The whole game, frame after frame, in a window of a given size: frames per second and world
// steps per second while the game steps its world at 90 a second, the brush held down in the
// middle of the window. The grid is a third of the window: 640 x 360 cells at 1920 x 1080,
// 1280 x 720 at 3840 x 2160. The third argument opens the debug console for the whole run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <any>
#include <chrono>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "platform/api/Debug.h"
#include "platform/types/StartupSettings.h"
#include "sandbox/Main.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/support/WindowedMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double warm_up = 1.0;
constexpr double measured = 5.0;

class TimedGame : public WindowedMain {
public:
    TimedGame(int32_t window_width, int32_t window_height, bool console)
        : console(console) {
        width = window_width;
        height = window_height;
    }

    bool console = false;

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config = WindowedMain::config(config);
        // No trace line per update on the terminal. Set before the engine starts, so that the
        // console's trace hook hands its lines here and its log view still receives them.
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        kiln::Kiln::on(kiln::EngineEvent::tickend,
                       kiln::Kiln::Handler(this, "measure", [this](const std::any&) { pass(); }));
        return config;
    }

    void ready() override {
        Main::ready();
        // Frames as fast as they come.
        SDL_GL_SetSwapInterval(0);
        if (console) kiln::Kiln::showConsole(true);
        // Paint sand in the middle, so the world has moving cells and the brush draws.
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.keysym.sym = SDLK_4;
        event.key.keysym.scancode = SDL_SCANCODE_4;
        SDL_PushEvent(&event);
        event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = width / 2;
        event.button.y = height / 3;
        SDL_PushEvent(&event);
    }

    int64_t frames = 0;
    int64_t steps = 0;
    double seconds = 0;

private:
    void pass() {
        if (!app->inited || app->shutting_down) return;
        const auto now = Clock::now();
        if (!started_) {
            started_ = true;
            first_ = now;
            return;
        }
        const double since = std::chrono::duration<double>(now - first_).count();
        if (since < warm_up) {
            from_ = now;
            step_from_ = processor->frame;
            return;
        }
        ++frames;
        if (since >= warm_up + measured) {
            seconds = std::chrono::duration<double>(now - from_).count();
            steps = processor->frame - step_from_;
            kiln::Kiln::shutdown();
        }
    }

    bool started_ = false;
    Clock::time_point first_;
    Clock::time_point from_;
    int32_t step_from_ = 0;
};

void GameFrame(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        auto game = std::make_shared<TimedGame>(width, height, state.range(2) != 0);
        kiln::Game::main(game);
        if (game->seconds <= 0) {
            state.SkipWithError("the game did not run its measured frames");
            return;
        }
        state.SetIterationTime(game->seconds);
        state.counters["frames_per_s"] = static_cast<double>(game->frames) / game->seconds;
        state.counters["steps_per_s"] = static_cast<double>(game->steps) / game->seconds;
        state.counters["frame_ms"] = 1000 * game->seconds / static_cast<double>(game->frames);
    }
}

BENCHMARK(GameFrame)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
