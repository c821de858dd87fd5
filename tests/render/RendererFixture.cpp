/*
 * Builds the renderer fixture and the drawing and read-back helpers that the renderer tests share.
 * `SetUp` installs fresh utilities, resources and screen in both the engine and the render facade
 * before it creates the renderer, so the renderer picks up a 64 × 64 screen and the profile the
 * test runs under. Helpers build two-triangle quads and nearest-sampled textures, make
 * screen-sized targets and read single pixels back with the row order flipped. `near` compares
 * colours channel by channel within a tolerance.
 */
#include "tests/render/RendererFixture.h"

#include <GL/glew.h>

#include <cstdlib>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/common/Utils.h"
#include "platform/systems/assets/AssetImage.h"
#include "render/Services.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"
#include "tests/support/DefaultFontPage.h"

namespace cellarnix::test {

using kiln::Kiln;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryOptions;
using pigment::geometry::Vertex;

// The order matters: each shared service is stored in both `Kiln` and `pigment::Services` before
// the renderer is created and initialised, so both sides see the same objects.
void RendererTest::SetUp() {
    GLTest::SetUp();
    pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
    Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = Kiln::resources;
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    Kiln::screen->width = size;
    Kiln::screen->height = size;

    config_ = std::make_shared<loom::types::StartupSettings>();
    // The configuration asks for the core profile only when the test parameter says so. Otherwise
    // it keeps its default.
    if (core()) config_->render.opengl.profile = loom::types::OpenGLProfile::core;
    auto page = default_font_page();
    ASSERT_TRUE(page);
    // Each buffer swap the renderer requests increments `swaps_`, so tests can count presented
    // frames.
    renderer_ = pigment::Renderer::create({config_, [this] { ++swaps_; }}, page);
    // Registered before `init`, so code reached during initialisation through the facade finds
    // this renderer.
    pigment::Services::renderer = renderer_;
    renderer_->init();
}

void RendererTest::TearDown() {
    // Both references are dropped before the base class tears down.
    pigment::Services::renderer = nullptr;
    renderer_ = nullptr;
    GLTest::TearDown();
}

pigment::geometry::GeometryPtr RendererTest::quad(double x, double y, double w, double h,
                                                  const pigment::ColorPtr& color,
                                                  const pigment::BatcherPtr& batcher,
                                                  const pigment::TexturePtr& texture) {
    return quad(x, y, w, h, color, GeometryOptions{.texture = texture, .batcher = batcher});
}

pigment::geometry::GeometryPtr RendererTest::quad(double x, double y, double w, double h,
                                                  const pigment::ColorPtr& color,
                                                  GeometryOptions options) {
    // Forces a triangle list whatever the caller's options say, because the six vertices below
    // form two separate triangles.
    options.primitive_type = GL_TRIANGLES;
    auto g = Geometry::create(options);
    // The two triangles share the diagonal from (x, y) to (x + w, y + h). For `quad(8, 4, 16, 8)`
    // the first triangle has its corners at (8, 4), (24, 4) and (24, 12).
    const double corners[6][4] = {
        {x, y, 0, 0},     {x + w, y, 1, 0},     {x + w, y + h, 1, 1},
        {x, y, 0, 0},     {x + w, y + h, 1, 1}, {x, y + h, 0, 1},
    };
    for (const auto& [px, py, u, v] : corners) {
        auto vertex = Vertex::create(pigment::Vector::create(px, py), color);
        vertex->uv->uv0->set_uv(u, v);
        g->add(vertex);
    }
    return g;
}

pigment::TexturePtr RendererTest::texture(const std::string& id, int32_t side,
                                          const std::vector<int>& texels) {
    return pigment::Texture::create(pigment::TextureOptions{.id = id,
                                                            .pixels = bytes(texels),
                                                            .width = side,
                                                            .height = side,
                                                            .filter_min = GL_NEAREST,
                                                            .filter_mag = GL_NEAREST});
}

pigment::RenderTexturePtr RendererTest::screen_target() {
    return pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "target", .width = size, .height = size});
}

RGBA RendererTest::at(const pigment::RenderTexturePtr& rt, int32_t x, int32_t y) {
    // The buffer holds 4 bytes per texel of the whole target.
    Pixels pixels = rt->fetch(zeros(rt->width * rt->height * 4));
    // Rows come back from the bottom.
    return pixel(pixels, rt->width, x, rt->height - 1 - y);
}

RGBA RendererTest::window_at(int32_t x, int32_t y) {
    uint8_t rgba[4] = {};
    glReadBuffer(GL_BACK);
    // The back buffer is flipped the same way against the 64-pixel window.
    glReadPixels(x, size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

::testing::AssertionResult near(const RGBA& actual, const RGBA& expected, int tolerance) {
    // A single channel out of range fails the check. With the default tolerance of 2, 126 against
    // 128 passes and 125 fails.
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                   << actual[3] << ") is not (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace cellarnix::test
