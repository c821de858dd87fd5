// The world step through the engine beside a bare SDL+GL loop that runs the same world shader on
// the same grid. The engine runs for real (window, preload, renderer); its `ready` hook runs the
// benchmarks. The bare loop has a hidden window and a context of its own, made current only
// while it runs. Both finish every step (glFinish), so a step is counted once it is done.
//
//   cellarnix_world_bench [--benchmark_filter=...]   (needs a display; under Xvfb, DISPLAY=:N)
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

// Game assets resolve against the project's folder.
class ProjectIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;
    std::string app_path() override { return CELLARNIX_PROJECT_DIR "/"; }
};

class BenchGame : public kiln::Game {
public:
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
        loom::api::Debug::reset_trace();
        kiln::Kiln::shutdown();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<ProjectIO>(app); });
    kiln::Game::main(std::make_shared<BenchGame>());
    benchmark::Shutdown();
    return 0;
}
