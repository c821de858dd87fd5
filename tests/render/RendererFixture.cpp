#include "tests/render/RendererFixture.h"

#include <GL/glew.h>

#include <cstdlib>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/utils/Utils.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Element.h"
#include "platform/core/native/assets/ImageDecoder.h"
#include "platform/embedded/Embedded.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/Assets.h"
#include "platform/types/ImageData.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"

namespace cellarnix::test {

using kiln::Kiln;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryOptions;
using pigment::geometry::Vertex;

namespace {

// The default font's page as the engine hands it over: decoded to 8-bit RGBA.
pigment::Renderer::AssetImagePtr default_font_page() {
    auto png = loom::embedded::get("default.png");
    EXPECT_TRUE(png);
    if (!png) return nullptr;
    auto decoded = loom::core::native::assets::ImageDecoder::decode(*png, 4);
    EXPECT_TRUE(decoded);
    if (!decoded) return nullptr;
    auto pixels = loom::api::buffers::ArrayBufferView::fromBuffer(
        loom::api::buffers::type_uint8, decoded->bytes, 0, decoded->w * decoded->h * 4);
    loom::types::ImageDataOptions options{.id = "default.png",
                                          .width = decoded->w,
                                          .height = decoded->h,
                                          .width_actual = decoded->w,
                                          .height_actual = decoded->h,
                                          .bpp = 4,
                                          .bpp_source = decoded->comp,
                                          .pixels = pixels};
    auto image = std::make_shared<loom::types::ImageData>(nullptr, options);
    auto assets = std::make_shared<loom::systems::assets::Assets>(nullptr);
    return std::make_shared<loom::systems::assets::AssetImage>(assets, "default.png", image);
}

}  // namespace

void RendererTest::SetUp() {
    GLTest::SetUp();
    Kiln::utils = std::make_shared<kiln::utils::Utils>();
    Kiln::resources = std::make_shared<kiln::Resources>();
    Kiln::screen = std::make_shared<kiln::Screen>();
    Kiln::screen->width = size;
    Kiln::screen->height = size;

    config_ = std::make_shared<loom::types::StartupSettings>();
    if (core()) config_->render.opengl.profile = loom::types::OpenGLProfile::core;
    renderer_ = pigment::Renderer::create({config_, [this] { ++swaps_; }}, default_font_page());
    Kiln::renderer = renderer_;
    renderer_->init();
}

void RendererTest::TearDown() {
    Kiln::renderer = nullptr;
    renderer_ = nullptr;
    GLTest::TearDown();
}

pigment::geometry::GeometryPtr RendererTest::quad(double x, double y, double w, double h,
                                                  const pigment::ColorPtr& color,
                                                  const pigment::BatcherPtr& batcher,
                                                  const pigment::TexturePtr& texture) {
    auto g = Geometry::create(
        GeometryOptions{.texture = texture, .primitive_type = GL_TRIANGLES, .batcher = batcher});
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
    Pixels pixels = rt->fetch(zeros(rt->width * rt->height * 4));
    // Rows come back from the bottom.
    return pixel(pixels, rt->width, x, rt->height - 1 - y);
}

RGBA RendererTest::window_at(int32_t x, int32_t y) {
    uint8_t rgba[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

::testing::AssertionResult near(const RGBA& actual, const RGBA& expected, int tolerance) {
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
