// The whole game for many frames under random input: mouse moves, presses and releases of the
// painting buttons, material, brush and gravity keys, and the wheel, pushed as real SDL events
// from a seeded generator after every drawn frame. GL's error flags are read after every frame;
// resident memory is read after frame 1,000 and at the end. Exits 1 on a GL error or when the
// resident size at the end is more than 5% above the one after frame 1,000.
//
//   cellarnix_soak [FRAMES=100000] [WIDTH=960] [HEIGHT=640] [SEED=1] [CONSOLE=0]
//
// (needs a display). With CONSOLE=1 the debug console is open all along, so its views
// (the log among them, fed by the game's trace of every update) run and draw every frame.
#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "tests/support/WindowedMain.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "platform/Fatal.h"
#include "platform/api/Debug.h"
#include "sandbox/VirelmProcessor.h"

namespace {

constexpr long baseline_frame = 1000;
constexpr double allowed_growth = 0.05;

// This process's resident size in KiB, from the kernel's status file.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void push(SDL_Event& event) {
    if (SDL_PushEvent(&event) != 1) {
        std::fprintf(stderr, "soak: SDL_PushEvent failed: %s\n", SDL_GetError());
        std::exit(1);
    }
}

void push_key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    push(event);
}

void push_tap(SDL_Keycode sym, SDL_Scancode scancode) {
    push_key(SDL_KEYDOWN, sym, scancode);
    push_key(SDL_KEYUP, sym, scancode);
}

struct Key {
    SDL_Keycode sym;
    SDL_Scancode scancode;
};

// Materials, brush size and gravity; never pause, vertical sync or quit.
constexpr Key keys[] = {
    {SDLK_0, SDL_SCANCODE_0},           {SDLK_1, SDL_SCANCODE_1},
    {SDLK_2, SDL_SCANCODE_2},           {SDLK_3, SDL_SCANCODE_3},
    {SDLK_4, SDL_SCANCODE_4},           {SDLK_5, SDL_SCANCODE_5},
    {SDLK_6, SDL_SCANCODE_6},           {SDLK_7, SDL_SCANCODE_7},
    {SDLK_COMMA, SDL_SCANCODE_COMMA},   {SDLK_MINUS, SDL_SCANCODE_MINUS},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD}, {SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {SDLK_UP, SDL_SCANCODE_UP},         {SDLK_DOWN, SDL_SCANCODE_DOWN},
    {SDLK_LEFT, SDL_SCANCODE_LEFT},     {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
};

class SoakGame : public WindowedMain {
public:
    long frames = 100000;
    unsigned seed = 1;
    bool console = false;

    long frame = 0;
    long gl_errors = 0;
    long baseline_kib = -1;
    long end_kib = -1;
    long events = 0;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point baseline_at;
    std::chrono::steady_clock::time_point ended;

    void ready() override {
        Main::ready();
        if (console) kiln::Kiln::showConsole(true);
        random.seed(seed);
        x = width / 2;
        y = height / 2;
        started = std::chrono::steady_clock::now();
    }

    void onpostrender() override {
        Main::onpostrender();
        ++frame;
        check_gl();
        if (frame == baseline_frame) {
            baseline_kib = resident_kib();
            baseline_at = std::chrono::steady_clock::now();
        }
        if (frame % 10000 == 0) {
            std::printf("frame %ld: resident %ld KiB\n", frame, resident_kib());
            std::fflush(stdout);
        }
        if (frame == frames) {
            end_kib = resident_kib();
            ended = std::chrono::steady_clock::now();
            // Printed before the shutdown, so a teardown that never returns keeps the figures.
            report();
            release_buttons();
            push_tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        } else if (frame < frames) {
            push_random_input();
        }
    }

    bool passed = false;

private:
    std::mt19937 random;
    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;

    void report() {
        using seconds = std::chrono::duration<double>;
        const double total = seconds(ended - started).count();
        const double after = seconds(ended - baseline_at).count();
        const double growth =
            static_cast<double>(end_kib - baseline_kib) / static_cast<double>(baseline_kib);
        std::printf(
            "window %dx%d, seed %u, %ld frames in %.1f s (%.1f fps; %.1f fps after frame %ld), "
            "%ld events pushed, %d world steps\n",
            width, height, seed, frames, total, static_cast<double>(frames) / total,
            static_cast<double>(frames - baseline_frame) / after, baseline_frame, events,
            processor->frame);
        std::printf(
            "resident after frame %ld: %ld KiB; at the end: %ld KiB; change %+.2f%% "
            "(limit +%.0f%%)\n",
            baseline_frame, baseline_kib, end_kib, growth * 100, allowed_growth * 100);
        std::printf("GL errors: %ld\n", gl_errors);
        passed = gl_errors == 0 && growth <= allowed_growth;
        std::printf("%s\n", passed ? "soak: PASS" : "soak: FAIL");
        std::fflush(stdout);
    }

    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    void check_gl() {
        // GL keeps one flag per kind of error; a few reads empty them all.
        for (int k = 0; k < 8; ++k) {
            const GLenum error = glGetError();
            if (error == GL_NO_ERROR) return;
            if (gl_errors < 20)
                std::fprintf(stderr, "GL error 0x%04X after frame %ld\n", error, frame);
            ++gl_errors;
        }
    }

    void push_button(Uint32 type, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        push(event);
        ++events;
    }

    void toggle(bool& held, Uint8 button) {
        push_button(held ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN, button);
        held = !held;
    }

    void release_buttons() {
        if (left) toggle(left, SDL_BUTTON_LEFT);
        if (right) toggle(right, SDL_BUTTON_RIGHT);
    }

    // A stroke wanders a few pixels a frame, and now and then jumps elsewhere.
    void push_random_input() {
        const int old_x = x;
        const int old_y = y;
        if (below(200) == 0) {
            x = below(width);
            y = below(height);
        } else {
            x = std::clamp(x + below(17) - 8, 0, width - 1);
            y = std::clamp(y + below(17) - 8, 0, height - 1);
        }
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        motion.motion.xrel = x - old_x;
        motion.motion.yrel = y - old_y;
        push(motion);
        ++events;

        if (below(40) == 0) toggle(left, SDL_BUTTON_LEFT);
        if (below(150) == 0) toggle(right, SDL_BUTTON_RIGHT);
        if (below(30) == 0) {
            const Key& key = keys[below(static_cast<int>(std::size(keys)))];
            push_tap(key.sym, key.scancode);
            events += 2;
        }
        if (below(40) == 0) {
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = below(2) == 0 ? 1 : -1;
            wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            push(wheel);
            ++events;
        }
    }
};

long argument(int argc, char** argv, int index, long fallback) {
    return argc > index ? std::strtol(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    auto game = std::make_shared<SoakGame>();
    game->frames = argument(argc, argv, 1, game->frames);
    game->width = static_cast<int>(argument(argc, argv, 2, game->width));
    game->height = static_cast<int>(argument(argc, argv, 3, game->height));
    game->seed = static_cast<unsigned>(argument(argc, argv, 4, game->seed));
    game->console = argument(argc, argv, 5, 0) != 0;
    if (game->frames <= baseline_frame || game->width <= 0 || game->height <= 0) {
        std::fprintf(stderr, "usage: cellarnix_soak [FRAMES>%ld] [WIDTH] [HEIGHT] [SEED]\n",
                     baseline_frame);
        return 2;
    }

    // Frames are not held to the display's rate, so the run takes as long as its work.
    Main::swapInterval = {[] { return 0; }, [](int32_t) { return 0; }};
    // SDL holds back device input while no window has the keyboard focus, which nothing
    // guarantees on a virtual display.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The game traces every update's time; keep the rest of the log, and count GL errors that
    // a build with per-call checks reports there.
    loom::api::Debug::set_trace(
        [game](const std::string& message, const loom::api::TracePosition& at) {
            if (at.class_name == "Main" && at.method == "update") return;
            if (message.find("GL error") != std::string::npos) ++game->gl_errors;
            std::fprintf(stderr, "%s\n", message.c_str());
        });

    const int status = loom::run_guarded([&] {
        kiln::Game::main(game);
        return 0;
    });
    if (status != 0) return status;
    if (game->end_kib < 0) {
        std::fprintf(stderr, "soak: the game ended after %ld of %ld frames\n", game->frame,
                     game->frames);
        return 1;
    }

    if (game->passed && game->gl_errors > 0) {
        std::fprintf(stderr, "soak: %ld GL errors during the shutdown\n", game->gl_errors);
        return 1;
    }
    return game->passed ? 0 : 1;
}
