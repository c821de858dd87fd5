// The world step through the engine beside a bare SDL+GL loop that runs the same world shader on
// the same grid. The engine runs for real (window, preload, renderer); its `ready` hook runs the
// benchmarks. The bare loop has a hidden window and a context of its own, made current only
// while it runs. Both finish every step (glFinish), so a step is counted once it is done.
//
//   cellarnix_world_bench [--benchmark_filter=...] [--no_measures]   (needs a display; under
//   Xvfb, DISPLAY=:N)
//
// After the timings it measures how the world plays, in steps of the world shader on the GPU:
// how long water poured against a wall takes to level, in every gravity direction and for two
// basin widths; how evenly a pour in the middle splits; how still a level pool lies; how whole a
// falling block of sand stays and whether a falling block of water keeps to stripes; and how soon a
// heap of sand settles and how steep it ends.
//
// On a busy machine the software rasterizer's threads make wall times swing; for a steadier
// comparison let it draw on the calling thread and interleave the runs:
//   LP_NUM_THREADS=0 cellarnix_world_bench --benchmark_repetitions=8
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line).
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/ParcelOptions.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/StartupSettings.h"
#include "render/RenderTexture.h"
#include "render/Shader.h"
#include "sandbox/Preloaded.h"
#include "sandbox/VirelmProcessor.h"

namespace {

constexpr int GREY_AIR = 73;
constexpr int GREY_SAND = 146;

// A quarter sand, the rest air, as RGB bytes.
std::vector<unsigned char> start_grid(int w, int h) {
    std::mt19937 random(1);
    std::vector<unsigned char> cells(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < cells.size(); i += 3) {
        const unsigned char grey = random() % 4 == 0 ? GREY_SAND : GREY_AIR;
        cells[i] = cells[i + 1] = cells[i + 2] = grey;
    }
    return cells;
}

void steps_per_second(benchmark::State& state) {
    state.counters["steps/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " cells");
}

void BM_WorldStepEngine(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    auto processor = VirelmProcessor::create(w, h);
    auto shader = Preloaded::shader("virelm");
    const auto cells = start_grid(w, h);
    auto pixels = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(cells.size()));
    std::copy(cells.begin(), cells.end(), pixels->data());
    processor->getCurrentTexture()->submit(pixels);
    for (int i = 0; i < 20; ++i) processor->process(shader);
    glFinish();
    for (auto _ : state) {
        processor->process(shader);
        glFinish();
    }
    steps_per_second(state);
}

GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s\n", log);
    }
    return shader;
}

std::string world_shader_source() {
    std::ifstream in(CELLARNIX_PROJECT_DIR "/assets/shaders/virelm.frag");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same shader, grid, noise size and per-step inputs, straight on GL: two RGB targets
// ping-ponged, the parity and a fresh noise matrix set every step.
void BM_WorldStepBare(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    SDL_Window* engine_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext engine_context = SDL_GL_GetCurrentContext();
    SDL_Window* window =
        SDL_CreateWindow("bare", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context for the bare loop");
        if (window) SDL_DestroyWindow(window);
        SDL_GL_MakeCurrent(engine_window, engine_context);
        return;
    }
    SDL_GL_MakeCurrent(window, context);

    const char* vertex =
        "attribute vec2 p; varying vec2 tcoord;\n"
        "void main() { tcoord = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, world_shader_source()));
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);

    GLuint textures[3];
    GLuint framebuffers[2];
    glGenTextures(3, textures);
    glGenFramebuffers(2, framebuffers);
    const auto cells = start_grid(w, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, cells.data());
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    std::mt19937 random(2);
    std::vector<unsigned char> noise(256 * 256 * 3);
    for (auto& byte : noise) byte = static_cast<unsigned char>(random() & 255);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, noise.data());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(program, "tex0"), 0);
    glUniform1i(glGetUniformLocation(program, "noisetex"), 1);
    glUniform2f(glGetUniformLocation(program, "size"), static_cast<float>(w), static_cast<float>(h));
    glUniform2f(glGetUniformLocation(program, "noisesize"), 256, 256);
    glUniform1i(glGetUniformLocation(program, "orientation"), 0);
    const GLint evenframe = glGetUniformLocation(program, "evenframe");
    const GLint noisemat = glGetUniformLocation(program, "noisemat");

    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, w, h);

    std::uniform_real_distribution<double> unit(0, 1);
    int frame = 0;
    auto step = [&] {
        const double a = unit(random) * 2 * M_PI;
        const double k = 1.41421356237;
        const float m[16] = {float(k * std::cos(a)), float(-k * std::sin(a)), 0, 0,
                             float(k * std::sin(a)), float(k * std::cos(a)),  0, 0,
                             0, 0, 1, 0,
                             float(unit(random) * 256), float(unit(random) * 256), 0, 1};
        glUniformMatrix4fv(noisemat, 1, GL_FALSE, m);
        glUniform1i(evenframe, frame & 1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[(frame + 1) & 1]);
        glBindTexture(GL_TEXTURE_2D, textures[frame & 1]);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++frame;
    };
    for (int i = 0; i < 20; ++i) step();
    glFinish();
    for (auto _ : state) {
        step();
        glFinish();
    }
    steps_per_second(state);

    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(3, textures);
    glDeleteProgram(program);
    SDL_GL_MakeCurrent(engine_window, engine_context);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

// Wall-clock time: the software rasterizer draws on threads of its own.
BENCHMARK(BM_WorldStepBare)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldStepEngine)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();


// ---- How the world plays -------------------------------------------------------------------

constexpr int AIR = 2;
constexpr int WATER = 3;
constexpr int SAND = 4;

// A world in gravity-down form: ids, row 0 at the top.
struct Grid {
    int w = 0;
    int h = 0;
    std::vector<int> cells;
    Grid(int w, int h) : w(w), h(h), cells(static_cast<size_t>(w) * h, AIR) {}
    int& at(int x, int y) { return cells[static_cast<size_t>(y) * w + x]; }
    int at(int x, int y) const { return cells[static_cast<size_t>(y) * w + x]; }
    // A quarter turn: what fell under orientation o falls the same way under o + 1.
    Grid turned(int quarters) const {
        Grid out = *this;
        for (int q = 0; q < quarters % 4; ++q) {
            Grid next(out.h, out.w);
            for (int y = 0; y < out.h; ++y) {
                for (int x = 0; x < out.w; ++x) next.at(y, out.w - 1 - x) = out.at(x, y);
            }
            out = next;
        }
        return out;
    }
};

// A processor holding the grid turned for the orientation.
std::shared_ptr<VirelmProcessor> holding(const Grid& upright, int orientation) {
    const Grid grid = upright.turned(orientation);
    auto processor = VirelmProcessor::create(grid.w, grid.h);
    auto pixels = loom::api::buffers::Uint8Array::create(grid.w * grid.h * 3);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const auto grey = static_cast<uint8_t>(std::lround(grid.cells[i] * 255.0 / 7.0));
        pixels->data()[i * 3] = pixels->data()[i * 3 + 1] = pixels->data()[i * 3 + 2] = grey;
    }
    processor->getCurrentTexture()->submit(pixels);
    processor->orientation = orientation;
    return processor;
}

// The processor's world turned back to gravity-down form, each grey decoded as the palette does.
Grid upright(VirelmProcessor& processor, int orientation) {
    auto target = processor.getCurrentTexture();
    auto pixels = loom::api::buffers::Uint8Array::create(target->width * target->height * 4);
    target->fetch(pixels);
    Grid grid(target->width, target->height);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        grid.cells[i] = static_cast<int>(std::floor(pixels->data()[i * 4] / 255.0 * 7.0 + 0.5));
    }
    return grid.turned(4 - orientation);
}

int count(const Grid& grid, int x, int m) {
    int n = 0;
    for (int y = 0; y < grid.h; ++y) n += grid.at(x, y) == m;
    return n;
}

// The largest difference between the mean water heights of 16-column bands.
double band_spread(const Grid& grid) {
    double lo = 1e9;
    double hi = 0;
    for (int band = 0; band + 16 <= grid.w; band += 16) {
        double sum = 0;
        for (int x = band; x < band + 16; ++x) sum += count(grid, x, WATER);
        lo = std::min(lo, sum / 16);
        hi = std::max(hi, sum / 16);
    }
    return hi - lo;
}

// A basin `width` wide and 160 high with a column of water 40 wide and 120 high at `left`.
Grid basin(int width, int left) {
    Grid grid(width, 160);
    for (int y = 40; y < 160; ++y) {
        for (int x = left; x < left + 40; ++x) grid.at(x, y) = WATER;
    }
    return grid;
}

constexpr int LIMIT = 20000;

// Steps until the basin's water is level within 2 cells (checked every 10), or -1.
int steps_to_level(VirelmProcessor& processor, int orientation,
                   const std::shared_ptr<pigment::Shader>& shader) {
    for (int step = 10; step <= LIMIT; step += 10) {
        for (int i = 0; i < 10; ++i) processor.process(shader);
        if (band_spread(upright(processor, orientation)) <= 2) return step;
    }
    return -1;
}

std::vector<int> water_tops(const Grid& grid) {
    std::vector<int> tops(static_cast<size_t>(grid.w), grid.h);
    for (int x = 0; x < grid.w; ++x) {
        for (int y = grid.h - 1; y >= 0; --y) {
            if (grid.at(x, y) == WATER) tops[static_cast<size_t>(x)] = y;
        }
    }
    return tops;
}

void measure_levelling(const std::shared_ptr<pigment::Shader>& shader) {
    std::printf("Levelling: a column of water 40 x 120 against the wall of a basin 160 high, "
                "steps until 16-column bands differ by at most 2 (-1: not within %d)\n", LIMIT);
    for (int orientation = 0; orientation < 4; ++orientation) {
        auto processor = holding(basin(256, 0), orientation);
        const int steps = steps_to_level(*processor, orientation, shader);
        std::printf("  256 wide, orientation %d: %d steps\n", orientation, steps);
        if (orientation != 0 || steps < 0) continue;
        // The level pool, left alone: how many columns' water tops move from one step to the
        // next, over 200 steps, once 400 and once 2000 steps after it came level.
        int rested = 0;
        for (int settle : {400, 2000}) {
            for (; rested < settle; ++rested) processor->process(shader);
            auto before = water_tops(upright(*processor, 0));
            int moved = 0;
            for (int i = 0; i < 200; ++i, ++rested) {
                processor->process(shader);
                const auto after = water_tops(upright(*processor, 0));
                for (size_t x = 0; x < after.size(); ++x) moved += after[x] != before[x];
                before = after;
            }
            std::printf("  resting pool, %d steps after: %.2f %% of its surface cells change per "
                        "step\n", settle, 100.0 * moved / (200.0 * 256));
        }
    }
    auto wide = holding(basin(512, 0), 0);
    std::printf("  512 wide, orientation 0: %d steps\n", steps_to_level(*wide, 0, shader));

    std::printf("Symmetry: the same column in the middle of the 256-wide basin, water right of "
                "the middle minus left of it after 3000 steps, in %% of all\n");
    for (int orientation = 0; orientation < 4; ++orientation) {
        auto processor = holding(basin(256, 108), orientation);
        for (int i = 0; i < 3000; ++i) processor->process(shader);
        const Grid grid = upright(*processor, orientation);
        int left = 0;
        int right = 0;
        for (int x = 0; x < grid.w; ++x) (x < grid.w / 2 ? left : right) += count(grid, x, WATER);
        std::printf("  orientation %d: %+.1f %%\n", orientation,
                    100.0 * (right - left) / std::max(1, left + right));
    }
}

// A 20 x 20 block of one material released in the air of a world 64 wide and 240 high, followed
// until it reaches the floor 210 cells down.
struct Fall {
    int steps = 0;
    // Of the rows it spans, the share at least 80 % full: on average over the steps, and at the
    // worst step.
    double full = 0;
    double worst = 1;
    // Of the rows inside it (not its first or last), the share holding less than half of each
    // neighbour's cells, on average: about a half when every other row is empty.
    double stripes = 0;
};

Fall falling_block(const std::shared_ptr<pigment::Shader>& shader, int material) {
    Grid start(64, 240);
    for (int y = 10; y < 30; ++y) {
        for (int x = 22; x < 42; ++x) start.at(x, y) = material;
    }
    auto processor = holding(start, 0);
    Fall fall;
    for (; fall.steps < 400; ++fall.steps) {
        processor->process(shader);
        const Grid grid = upright(*processor, 0);
        std::vector<int> row(static_cast<size_t>(grid.h));
        int top = grid.h;
        int bottom = -1;
        for (int y = 0; y < grid.h; ++y) {
            for (int x = 0; x < grid.w; ++x) row[static_cast<size_t>(y)] += grid.at(x, y) == material;
            if (row[static_cast<size_t>(y)] == 0) continue;
            top = std::min(top, y);
            bottom = y;
        }
        if (bottom == grid.h - 1) break;
        int full = 0;
        int stripes = 0;
        for (int y = top; y <= bottom; ++y) {
            const auto n = row[static_cast<size_t>(y)];
            full += n >= 16;
            if (y > top && y < bottom) {
                stripes += 2 * n < std::min(row[static_cast<size_t>(y - 1)], row[static_cast<size_t>(y + 1)]);
            }
        }
        const double share = static_cast<double>(full) / (bottom - top + 1);
        fall.worst = std::min(fall.worst, share);
        fall.full += share;
        fall.stripes += bottom - top > 1 ? static_cast<double>(stripes) / (bottom - top - 1) : 0;
    }
    fall.full /= std::max(1, fall.steps);
    fall.stripes /= std::max(1, fall.steps);
    return fall;
}

void measure_sand(const std::shared_ptr<pigment::Shader>& shader) {
    const Fall sand = falling_block(shader, SAND);
    std::printf("Falling: a 20 x 20 block of sand reaches the floor 210 cells down in %d steps; "
                "rows it spans that are at least 80 %% full: %.0f %% on average, %.0f %% at the "
                "worst\n", sand.steps, 100.0 * sand.full, 100.0 * sand.worst);
    const Fall water = falling_block(shader, WATER);
    std::printf("Falling: a 20 x 20 block of water reaches the floor in %d steps; rows at least "
                "80 %% full: %.0f %% on average, %.0f %% at the worst; stripes (rows inside it with "
                "less than half of each neighbour): %.0f %% on average (no regular stripes: at most "
                "20 %%; every other row empty: about 50 %%)\n", water.steps, 100.0 * water.full,
                100.0 * water.worst, 100.0 * water.stripes);

    // A pour that has just stopped: a column of sand 8 wide and 100 high on the floor of a world
    // 240 wide and 120 high. Settled: no cell changed over 20 steps.
    Grid pour(240, 120);
    for (int y = 20; y < 120; ++y) {
        for (int x = 116; x < 124; ++x) pour.at(x, y) = SAND;
    }
    auto heap = holding(pour, 0);
    Grid last = pour;
    int settled = -1;
    int still = 0;
    for (int step = 1; step <= 3000 && settled < 0; ++step) {
        heap->process(shader);
        const Grid grid = upright(*heap, 0);
        still = grid.cells == last.cells ? still + 1 : 0;
        if (still == 20) settled = step - 20;
        last = grid;
    }
    int height = 0;
    int first = last.w;
    int end = 0;
    for (int x = 0; x < last.w; ++x) {
        const int n = count(last, x, SAND);
        height = std::max(height, n);
        if (n > 0) {
            first = std::min(first, x);
            end = x;
        }
    }
    const double half = (end - first + 1) / 2.0;
    std::printf("Settling: a column of sand 8 x 100 settles in %d steps (-1: not within 3000) to a "
                "heap %d high and %d wide, sides at %.0f degrees\n", settled, height,
                end - first + 1, std::atan2(height, half) * 180 / M_PI);
}

// Game assets resolve against the project's folder.
class ProjectIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;
    std::string app_path() override { return CELLARNIX_PROJECT_DIR "/"; }
};

class BenchGame : public kiln::Game {
public:
    explicit BenchGame(bool measures) : measures(measures) {}
    bool measures;

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config->window.width = 320;
        config->window.height = 240;
        config->window.title = "cellarnix world bench";
        auto lists = kiln::Parcel::empty_list();
        for (const char* id : {"virelm", "brush"}) {
            lists.shaders->push_back({.id = id,
                                      .options = {.frag_id = std::string("assets/shaders/") + id + ".frag",
                                                  .vert_id = "default"}});
        }
        config->extra["preload"] = lists;
        return config;
    }

    void ready() override {
        // Every processor made logs its size; the report stays readable without them.
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        benchmark::RunSpecifiedBenchmarks();
        if (measures) {
            auto shader = Preloaded::shader("virelm");
            measure_levelling(shader);
            measure_sand(shader);
        }
        loom::api::Debug::reset_trace();
        kiln::Kiln::shutdown();
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool measures = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--no_measures") continue;
        measures = false;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<ProjectIO>(app); });
    kiln::Game::main(std::make_shared<BenchGame>(measures));
    benchmark::Shutdown();
    return 0;
}
