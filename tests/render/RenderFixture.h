#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBufferView.h"
#include "render/RenderState.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "tests/support/GLContext.h"
#include "tests/support/WorkingFolder.h"

namespace cellarnix::test {

using Pixels = std::shared_ptr<loom::api::buffers::ArrayBufferView>;
using RGBA = std::array<int, 4>;

// The colours pixel tests draw with, and the renderer's clear colour.
inline constexpr RGBA clear_grey{26, 26, 26, 255};
inline constexpr RGBA red{255, 0, 0, 255};
inline constexpr RGBA green{0, 255, 0, 255};
inline constexpr RGBA blue{0, 0, 255, 255};
inline constexpr RGBA white{255, 255, 255, 255};
inline constexpr RGBA black{0, 0, 0, 255};

// Test programs in the context's dialect: the position passes through unchanged (clip
// coordinates), the colour and texture coordinate go on to the fragment stage.
struct TestSources {
    std::string vert;
    std::string plain;     // the vertex colour
    std::string textured;  // the vertex colour times tex0 at the texture coordinate
};
TestSources test_sources(bool core);

// A GL test with what shaders and textures reach through the engine's facade: a renderer
// stand-in with its state cache (the defaults recorded from GL as the renderer does), an
// empty resource cache, a 64 x 48 screen and the utilities. In the core profile a vertex
// array object stays bound, as the renderer keeps one.
class RenderTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    pigment::Renderer& renderer() { return *renderer_; }
    pigment::RenderState& state() { return *renderer_->state; }
    const TestSources& sources() const { return sources_; }

    // A built shader of the test sources; fails the test when it does not build.
    pigment::ShaderPtr build_shader(const std::string& id, bool textured);

    // Draws the rectangle (x0, y0)-(x1, y1) in clip coordinates, with texture coordinates
    // (u0, v0)-(u1, v1) and one colour, from a vertex buffer of its own, through the counted
    // GL calls, with whatever program is current.
    void draw_quad(std::array<float, 4> rect, std::array<float, 4> uv = {0, 0, 1, 1},
                   std::array<float, 4> color = {1, 1, 1, 1});

    // Makes `rt` the surface drawn into (its framebuffer through the state cache, a viewport
    // over all of it) and clears it to `clear` (0..1).
    void target(const pigment::RenderTexturePtr& rt, std::array<float, 4> clear);

private:
    std::shared_ptr<pigment::Renderer> renderer_;
    TestSources sources_;
    uint32_t vertex_array_ = 0;
    uint32_t vertex_buffer_ = 0;
};

// The text form of the error that `step` throws (as "assertion(...)", "null_assertion(...)"
// or a bare text), or "(nothing thrown)".
std::string thrown_text(const std::function<void()>& step);

// A render test with a platform core's IO and asset systems, published as the engine's asset
// system, in a working folder of the test's own. Image fixtures are read by absolute path from
// the test data folder.
class AssetRenderTest : public RenderTest {
protected:
    void SetUp() override;

    static std::string image_path(const std::string& name);

    // Steps the promise scheduler until `promise` settles (a few steps at most).
    static void settle(const std::shared_ptr<loom::api::Promise>& promise);
    // The text form of the value that `promise` rejects with, once settled; the fulfilment is
    // a failure of the test.
    static std::string rejection(const std::shared_ptr<loom::api::Promise>& promise);

    WorkingFolder folder;
    loom::App host;
    std::shared_ptr<loom::Loom> core;
};

// Bytes from values 0..255.
Pixels bytes(const std::vector<int>& values);
// A zero-filled byte array.
Pixels zeros(int32_t count);
// The RGBA pixel at column x, row y (rows counted as stored) of an image `width` pixels wide.
RGBA pixel(const Pixels& pixels, int32_t width, int32_t x, int32_t y);

}  // namespace cellarnix::test
