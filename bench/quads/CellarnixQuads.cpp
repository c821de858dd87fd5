// The quads scene through the renderer: N textured 16x16 quads moved and drawn every frame in a
// 960x640 window, as an engine user places them (plain geometry of six vertices on the default
// batcher and camera, moved through its transform). Same scene, positions and texture as
// QuadsBare.cpp and SfmlQuads.cpp.
// Prints fps, this thread's CPU time per vertex of the move ("update") and of the renderer's frame
// ("process": batch walk, stream writes, uploads, draw calls), the part of "process" spent inside
// the driver's upload and draw calls ("driver"), and the peak resident size.
// Usage: cellarnix_quads [N=10000] [F=300] [--check]   (--check: one extra untimed frame, read back)
#include <GL/glew.h>
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/types/StartupSettings.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "render/TextureOptions.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/Utils.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"
#include "tests/support/DefaultFontPage.h"
#include "bench/quads/DriverTime.h"

namespace {

using kiln::Kiln;
using Clock = std::chrono::steady_clock;

long peak_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? atoi(argv[2]) : 300;
    const bool check = argc > 3 && strcmp(argv[3], "--check") == 0;
    const int W = 960, H = 640;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* win = SDL_CreateWindow("quads", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, W,
                                       H, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!ctx) {
        fprintf(stderr, "no GL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(win, ctx);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        fprintf(stderr, "no GL context: glewInit failed\n");
        return 1;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    SDL_GL_SetSwapInterval(0);
    quads::time_driver_calls();

    // The engine's services, then the renderer as the engine makes it.
    pigment::Services::utils = Kiln::utils = std::make_shared<kiln::utils::Utils>();
    Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = Kiln::resources;
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    Kiln::screen->width = W;
    Kiln::screen->height = H;
    auto config = std::make_shared<loom::types::StartupSettings>();
    auto renderer = pigment::Renderer::create({config, [win] { SDL_GL_SwapWindow(win); }},
                                              cellarnix::test::default_font_page());
    pigment::Services::renderer = renderer;
    Kiln::renderer = renderer;
    renderer->init();

    auto pixels = loom::api::buffers::Uint8Array::create(16 * 16 * 4);
    std::memset(pixels->data(), 255, 16 * 16 * 4);
    auto tex = pigment::Texture::create(pigment::TextureOptions{.id = "white",
                                                                .pixels = pixels,
                                                                .width = 16,
                                                                .height = 16,
                                                                .filter_min = GL_NEAREST,
                                                                .filter_mag = GL_NEAREST});

    const long before_quads = peak_kb();
    std::vector<pigment::geometry::GeometryPtr> quads;
    quads.reserve(n);
    const double corners[6][4] = {{0, 0, 0, 0},   {16, 0, 1, 0},   {16, 16, 1, 1},
                                  {0, 0, 0, 0},   {16, 16, 1, 1},  {0, 16, 0, 1}};
    for (int i = 0; i < n; i++) {
        auto g = pigment::geometry::Geometry::create(pigment::geometry::GeometryOptions{
            .texture = tex, .primitive_type = GL_TRIANGLES, .batcher = renderer->batcher});
        for (const auto& [px, py, u, v] : corners) {
            auto vertex =
                pigment::geometry::Vertex::create(pigment::Vector::create(px, py), g->color);
            vertex->uv->uv0->set_uv(u, v);
            g->add(vertex);
        }
        quads.push_back(g);
    }

    auto move = [&](int f) {
        for (int i = 0; i < n; i++) {
            const double x = (i * 37 + f) % 944, y = (i * 53) % 624;
            quads[i]->transform->get_pos()->set_xy(x, y);
        }
    };

    double update = 0, process = 0, driver = 0;
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; f++) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const double b0 = quads::thread_seconds();
        move(f);
        const double p0 = quads::thread_seconds();
        const double d0 = quads::driver_seconds();
        renderer->process();
        update += p0 - b0;
        process += quads::thread_seconds() - p0;
        driver += quads::driver_seconds() - d0;
        SDL_GL_SwapWindow(win);
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const double per_vertex = 1e9 / frames / (n * 6.0);
    printf("cellarnix %d quads: %.1f fps, update %.1f ns/vertex, process %.1f ns/vertex, driver "
           "%.1f ns/vertex, draw calls %d, peak %ld KB (%ld KB before the quads)\n",
           n, frames / s, update * per_vertex, process * per_vertex, driver * per_vertex,
           renderer->stats->draw_calls, peak_kb(), before_quads);

    if (check) {  // one more frame, read back before the swap: how many pixels the quads cover
        move(frames);
        renderer->process();
        std::vector<unsigned char> rgba(W * H * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        long covered = 0;
        for (int i = 0; i < W * H; i++)
            covered += rgba[i * 4] == 255 && rgba[i * 4 + 1] == 255 && rgba[i * 4 + 2] == 255;
        printf("check: %ld white pixels, GL error 0x%x\n", covered, glGetError());
    }

    quads.clear();
    pigment::Services::renderer = nullptr;
    Kiln::renderer = nullptr;
    renderer = nullptr;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
