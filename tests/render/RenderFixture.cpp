/*
 * Supplies the fixtures for render tests. RenderTest builds a renderer with its state cache and
 * publishes it through both Kiln and the render services, together with fresh resources, a 64 x 48
 * screen and the utilities. It then gives tests test shaders in the context's GLSL dialect, a quad
 * drawer and a way to draw into a render texture. AssetRenderTest adds a platform core with IO and
 * asset systems and drives promises until they settle. The free helpers turn thrown errors into
 * text and build or read RGBA byte buffers.
 */
#include "tests/render/RenderFixture.h"

#include <GL/glew.h>

#include <variant>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/common/Utils.h"
#include "platform/Thrown.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"
#include "render/RenderTexture.h"
#include "render/Services.h"
#include "render/Vector.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace cellarnix::test {

using kiln::Kiln;
using opengl::GL;
using opengl::GLCalls;

// core selects GLSL 330 with in/out variables and an explicit fragment output. Otherwise the older
// attribute/varying form with gl_FragColor and texture2D is used. In both forms the plain and
// textured programs share one vertex shader, which forces w to 1.
TestSources test_sources(bool core) {
    if (core) {
        return {
            "#version 330 core\n"
            "in vec4 vertexPosition;\nin vec4 vertexTCoord;\nin vec4 vertexColor;\n"
            "out vec2 tcoord;\nout vec4 color;\n"
            "void main() {\n"
            "    gl_Position = vec4(vertexPosition.xyz, 1.0);\n"
            "    tcoord = vertexTCoord.xy;\n    color = vertexColor;\n}\n",
            "#version 330 core\nin vec2 tcoord;\nin vec4 color;\nout vec4 frag;\n"
            "void main() { frag = color; }\n",
            "#version 330 core\nuniform sampler2D tex0;\nin vec2 tcoord;\nin vec4 color;\n"
            "out vec4 frag;\nvoid main() { frag = color * texture(tex0, tcoord); }\n",
        };
    }
    return {
        "attribute vec4 vertexPosition;\nattribute vec4 vertexTCoord;\n"
        "attribute vec4 vertexColor;\nvarying vec2 tcoord;\nvarying vec4 color;\n"
        "void main() {\n"
        "    gl_Position = vec4(vertexPosition.xyz, 1.0);\n"
        "    tcoord = vertexTCoord.xy;\n    color = vertexColor;\n}\n",
        "varying vec2 tcoord;\nvarying vec4 color;\nvoid main() { gl_FragColor = color; }\n",
        "uniform sampler2D tex0;\nvarying vec2 tcoord;\nvarying vec4 color;\n"
        "void main() { gl_FragColor = color * texture2D(tex0, tcoord); }\n",
    };
}

void RenderTest::SetUp() {
    // This runs first because the queries below read GL state.
    GLTest::SetUp();
    sources_ = test_sources(core());

    renderer_ = std::make_shared<pigment::Renderer>();
    // The bindings current at this point become the renderer's defaults, which a null framebuffer
    // or renderbuffer stands for in the state cache.
    renderer_->default_fbo =
        opengl::GLFramebuffer::create(std::get<int32_t>(GL::getParameter(GL_FRAMEBUFFER_BINDING)));
    renderer_->default_rbo = opengl::GLRenderbuffer::create(
        std::get<int32_t>(GL::getParameter(GL_RENDERBUFFER_BINDING)));
    // target() later overwrites y with each render texture's height, the height that viewports are
    // flipped against.
    renderer_->target_size = pigment::Vector::create(64, 64);
    renderer_->state = std::make_shared<pigment::RenderState>(*renderer_);
    // Kiln and the render services point at the same objects, so either path sees one renderer,
    // one resource cache and one screen.
    pigment::Services::renderer = renderer_;
    Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = Kiln::resources;
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    Kiln::screen->width = 64;
    Kiln::screen->height = 48;
    pigment::Services::utils = std::make_shared<kiln::utils::Utils>();

    // A core profile needs a bound vertex array object for attribute setup and draws, so one stays
    // bound for the whole test.
    if (core()) {
        GLCalls::GenVertexArrays(1, &vertex_array_);
        GLCalls::BindVertexArray(vertex_array_);
    }
    GLCalls::GenBuffers(1, &vertex_buffer_);
}

void RenderTest::TearDown() {
    GLCalls::DeleteBuffers(1, &vertex_buffer_);
    // vertex_array_ stays 0 outside the core profile, so nothing is deleted there.
    if (vertex_array_ != 0) GLCalls::DeleteVertexArrays(1, &vertex_array_);
    GLTest::TearDown();
}

pigment::ShaderPtr RenderTest::build_shader(const std::string& id, bool textured) {
    auto shader = pigment::Shader::create(pigment::ShaderOptions{.id = id});
    bool built = shader->from_string(sources_.vert, textured ? sources_.textured : sources_.plain);
    // A build failure marks the test failed but still returns the shader, and the test goes on.
    EXPECT_TRUE(built) << shader->log;
    return shader;
}

void RenderTest::draw_quad(std::array<float, 4> rect, std::array<float, 4> uv,
                           std::array<float, 4> color) {
    // Two triangles; per vertex a position, a texture coordinate and a colour of 4 floats.
    const auto [x0, y0, x1, y1] = rect;
    const auto [u0, v0, u1, v1] = uv;
    const std::array<std::array<float, 4>, 6> corners = {{
        {x0, y0, u0, v0},
        {x1, y0, u1, v0},
        {x1, y1, u1, v1},
        {x0, y0, u0, v0},
        {x1, y1, u1, v1},
        {x0, y1, u0, v1},
    }};
    std::vector<float> vertices;
    for (const auto& [x, y, u, v] : corners) {
        // Each vertex is 12 floats: position (x, y, 0, 1), texture coordinate (u, v, 0, 0), then
        // the colour. Six vertices give 72 floats, or 288 bytes.
        vertices.insert(vertices.end(), {x, y, 0, 1, u, v, 0, 0});
        vertices.insert(vertices.end(), color.begin(), color.end());
    }
    constexpr int32_t stride = 12 * sizeof(float);
    GLCalls::BindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    GLCalls::BufferData(GL_ARRAY_BUFFER,
                        static_cast<std::ptrdiff_t>(vertices.size() * sizeof(float)),
                        vertices.data(), GL_STREAM_DRAW);
    // Streams 0, 1 and 2 each read 4 floats, at byte offsets 0, 16 and 32 within the 48-byte
    // stride.
    for (uint32_t stream = 0; stream < 3; ++stream) {
        GLCalls::EnableVertexAttribArray(stream);
        GLCalls::VertexAttribPointer(stream, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(stream * 4 * sizeof(float)));
    }
    GLCalls::DrawArrays(GL_TRIANGLES, 0, 6);
}

void RenderTest::target(const pigment::RenderTexturePtr& rt, std::array<float, 4> clear) {
    // The viewport flip uses this height, so it is set before the viewport call below.
    renderer_->target_size->set_y(rt->height);
    state().bindFramebuffer(rt->fbo);
    state().viewport(0, 0, rt->width, rt->height);
    GLCalls::ClearColor(clear[0], clear[1], clear[2], clear[3]);
    GLCalls::Clear(GL_COLOR_BUFFER_BIT);
}

void AssetRenderTest::SetUp() {
    RenderTest::SetUp();
    core = loom::Loom::create(&host);
    core->io = std::make_shared<loom::systems::io::IO>(core.get());
    core->assets = std::make_shared<loom::systems::assets::Assets>(core.get());
    pigment::Services::assets = core->assets;
}

std::string AssetRenderTest::image_path(const std::string& name) {
    return std::string(CELLARNIX_TEST_DATA) + "/images/" + name;
}

void AssetRenderTest::settle(const std::shared_ptr<loom::api::Promise>& promise) {
    // It takes at most 16 steps. If the promise is still pending, the fatal assertion ends settle
    // only, and the caller goes on.
    for (int k = 0; k < 16 && promise->state == loom::api::PromiseState::pending; ++k) {
        loom::api::Promises::step();
    }
    ASSERT_NE(promise->state, loom::api::PromiseState::pending);
}

std::string AssetRenderTest::rejection(const std::shared_ptr<loom::api::Promise>& promise) {
    settle(promise);
    EXPECT_EQ(promise->state, loom::api::PromiseState::rejected);
    // The result text is returned even when the promise fulfilled; in that case the EXPECT above
    // has already failed the test.
    return loom::api::value_text(promise->result);
}

std::string thrown_text(const std::function<void()>& step) {
    // Only loom::Thrown is caught, and any other exception passes on to the test.
    try {
        step();
    } catch (const loom::Thrown& e) {
        return e.text();
    }
    return "(nothing thrown)";
}

Pixels bytes(const std::vector<int>& values) {
    auto view = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(values.size()));
    // Each value is cast to uint8_t, so values outside 0..255 wrap modulo 256; for example, 256
    // gives 0.
    for (size_t i = 0; i < values.size(); ++i) view->data()[i] = static_cast<uint8_t>(values[i]);
    return view;
}

Pixels zeros(int32_t count) {
    return loom::api::buffers::Uint8Array::create(count);
}

RGBA pixel(const Pixels& pixels, int32_t width, int32_t x, int32_t y) {
    // Rows are packed with 4 bytes per pixel. In an image 4 pixels wide, (1, 2) starts at byte (2
    // * 4 + 1) * 4 = 36.
    const uint8_t* at = pixels->data() + (static_cast<size_t>(y) * width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

}  // namespace cellarnix::test
