// A frame of 10,000 textured quads in one batcher: the CPU time per vertex of the batch walk over
// still geometry, of moving every quad and walking again (with the driver's work, and with each
// flush's upload and draw taken by this file instead), and of a plain loop that writes the same
// floats into preallocated arrays (moving and writing the streams alone, without GL, is in
// GeometryStreamsBench.cpp). Without a GL context the run fails, saying why.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/common/Utils.h"
#include "platform/types/StartupSettings.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "render/Transform.h"
#include "render/TextureOptions.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"
#include "tests/support/DefaultFontPage.h"

// While set, the draws and uploads of every flush end here: the walk, its stream writes and its
// buffer handling run as ever, and an upload is one copy into memory of this file (what any
// driver does at the least), without the software rasteriser's vertex work. Otherwise GL's own.
namespace undrawn {
bool taking = false;
int64_t draws = 0;
int64_t vertices = 0;
int64_t uploaded_bytes = 0;
std::vector<unsigned char> copy;

void GLAPIENTRY buffer_data(GLenum, GLsizeiptr size, const void* data, GLenum) {
    const auto bytes = static_cast<size_t>(size);
    if (copy.size() < bytes) copy.resize(bytes);
    if (data) std::memcpy(copy.data(), data, bytes);
    uploaded_bytes += size;
}
}  // namespace undrawn

// The renderer reaches this draw entry point through the program's own symbol; the driver's is
// found behind it.
extern "C" void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Draw = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
    static const auto real = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (undrawn::taking) {
        ++undrawn::draws;
        undrawn::vertices += count;
        return;
    }
    if (!real) {
        std::fprintf(stderr, "glDrawArrays: no driver entry point behind this one\n");
        std::abort();
    }
    real(mode, first, count);
}

namespace {

constexpr int quads = 10000;
constexpr int vertices = quads * 6;

using kiln::Kiln;

// A hidden window with a legacy context and the renderer started on it.
struct Scene {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::shared_ptr<pigment::Renderer> renderer;
    pigment::BatcherPtr batcher;
    std::vector<pigment::geometry::GeometryPtr> geometry;
    // Why there is no scene, when there is none.
    std::string failure;

    Scene() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure = std::string("SDL: ") + SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            failure = std::string("no window: ") + SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            failure = std::string("no GL context: ") + SDL_GetError();
            return;
        }
        if (glewInit() != GLEW_OK) {
            failure = "no GL context: glewInit failed";
            return;
        }

        pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
        Kiln::resources = std::make_shared<kiln::Resources>();
        pigment::Services::resources = Kiln::resources;
        Kiln::screen = std::make_shared<kiln::Screen>();
        pigment::Services::screen = Kiln::screen;
        Kiln::screen->width = Kiln::screen->height = 64;
        auto config = std::make_shared<loom::types::StartupSettings>();
        renderer = pigment::Renderer::create({config, {}}, cellarnix::test::default_font_page());
        pigment::Services::renderer = renderer;
        renderer->init();

        batcher = renderer->create_batcher(pigment::BatcherOptions{.no_add = true});
        auto texture = pigment::Texture::create(pigment::TextureOptions{
            .id = "bench", .pixels = nullptr, .width = 4, .height = 4});
        // One-pixel quads spread over the target, so that rasterising costs little.
        for (int i = 0; i < quads; ++i) {
            double x = i % 64, y = (i / 64) % 64;
            auto g = pigment::geometry::Geometry::create(pigment::geometry::GeometryOptions{
                .texture = texture, .primitive_type = GL_TRIANGLES, .batcher = batcher});
            const double corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& [dx, dy] : corners) {
                auto v = pigment::geometry::Vertex::create(pigment::Vector::create(x + dx, y + dy),
                                                           pigment::Color::create());
                v->uv->uv0->set_uv(dx, dy);
                g->add(v);
            }
            geometry.push_back(g);
        }
    }

    ~Scene() {
        geometry.clear();
        batcher = nullptr;
        pigment::Services::renderer = nullptr;
        renderer = nullptr;
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool ready() const { return batcher != nullptr; }
};

// Set when a benchmark could not run; main then fails.
bool failed = false;

bool usable(const Scene& scene, benchmark::State& state) {
    if (scene.ready()) return true;
    failed = true;
    std::fprintf(stderr, "%s\n", scene.failure.c_str());
    state.SkipWithError(scene.failure.c_str());
    return false;
}

// The processor time of the calling thread: what building the frame costs this thread, without
// the time it waits for the rasteriser's threads or for other processes.
double thread_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void per_vertex(benchmark::State& state) {
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BatchWalk(benchmark::State& state) {
    Scene scene;
    if (!usable(scene, state)) return;
    for (auto _ : state) {
        scene.batcher->batch();
    }
    glFinish();
    if (scene.batcher->dynamic_batched_count != quads) {
        failed = true;
        state.SkipWithError("the walk did not batch every quad");
    }
    per_vertex(state);
}

// Every quad moves through its transform.
void move_all(Scene& scene, int frame) {
    for (int i = 0; i < quads; ++i) {
        scene.geometry[i]->transform->get_pos()->set_xy((i * 37 + frame) % 61, (i * 53) % 61);
    }
}

// Frames of a moving scene: every quad moves, then the walk. The move and the walk are timed
// apart, by the clock and by the thread's processor time. Returns the number of frames.
int moving_frames(benchmark::State& state, Scene& scene) {
    using Clock = std::chrono::steady_clock;
    double move_ns = 0, walk_ns = 0, move_cpu_ns = 0, walk_cpu_ns = 0;
    int frame = 0;
    for (auto _ : state) {
        const double start_cpu = thread_ns();
        const auto start = Clock::now();
        move_all(scene, frame);
        const auto moved = Clock::now();
        const double moved_cpu = thread_ns();
        scene.batcher->batch();
        const auto walked = Clock::now();
        const double walked_cpu = thread_ns();
        move_cpu_ns += moved_cpu - start_cpu;
        walk_cpu_ns += walked_cpu - moved_cpu;
        move_ns += std::chrono::duration<double, std::nano>(moved - start).count();
        walk_ns += std::chrono::duration<double, std::nano>(walked - moved).count();
        ++frame;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["move_per_vertex_ns"] = move_ns / frames / vertices;
    state.counters["walk_per_vertex_ns"] = walk_ns / frames / vertices;
    state.counters["move_cpu_per_vertex_ns"] = move_cpu_ns / frames / vertices;
    state.counters["walk_cpu_per_vertex_ns"] = walk_cpu_ns / frames / vertices;
    return frame;
}

void BM_MoveAndWalk(benchmark::State& state) {
    Scene scene;
    if (!usable(scene, state)) return;
    moving_frames(state, scene);
    glFinish();
    if (scene.batcher->dynamic_batched_count != quads) {
        failed = true;
        state.SkipWithError("the walk did not batch every quad");
    }
    per_vertex(state);
}

// As BM_MoveAndWalk, with each flush's upload a plain copy and its draw counted, not made: the
// walk's own cost, which the software rasteriser's vertex work inside the draws hides otherwise.
void BM_MoveAndWalkUndrawn(benchmark::State& state) {
    Scene scene;
    if (!usable(scene, state)) return;
    const auto driver_upload = __glewBufferData;
    undrawn::draws = undrawn::vertices = undrawn::uploaded_bytes = 0;
    undrawn::taking = true;
    __glewBufferData = undrawn::buffer_data;
    const int frames = moving_frames(state, scene);
    __glewBufferData = driver_upload;
    undrawn::taking = false;
    // Three streams of four floats per vertex, every vertex drawn once a frame.
    if (scene.batcher->dynamic_batched_count != quads ||
        undrawn::vertices != int64_t{vertices} * frames ||
        undrawn::uploaded_bytes != int64_t{vertices} * frames * 3 * 4 * 4) {
        failed = true;
        state.SkipWithError("the walk did not upload and draw every vertex once a frame");
    }
    per_vertex(state);
    state.counters["draws_per_frame"] =
        static_cast<double>(undrawn::draws) / static_cast<double>(frames);
}

// The same 12 floats per vertex written from plain arrays into preallocated streams.
void BM_PlainLoop(benchmark::State& state) {
    struct Source {
        float x, y, z, w, u, v, uw, ut, r, g, b, a;
    };
    std::vector<Source> source(vertices);
    for (int i = 0; i < vertices; ++i) source[i] = {float(i % 64), float(i / 64 % 64), 0, 0, 0, 1,
                                                    0, 0, 1, 1, 1, 1};
    std::vector<float> pos(vertices * 4), tcoords(vertices * 4), colors(vertices * 4);
    for (auto _ : state) {
        for (int i = 0; i < vertices; ++i) {
            const Source& s = source[i];
            float* p = &pos[i * 4];
            float* t = &tcoords[i * 4];
            float* c = &colors[i * 4];
            p[0] = s.x, p[1] = s.y, p[2] = s.z, p[3] = s.w;
            t[0] = s.u, t[1] = s.v, t[2] = s.uw, t[3] = s.ut;
            c[0] = s.r, c[1] = s.g, c[2] = s.b, c[3] = s.a;
        }
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(tcoords.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    per_vertex(state);
}

BENCHMARK(BM_BatchWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndWalkUndrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
