#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types/StartupSettings.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/geometry/Geometry.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GLContext.h"

namespace cellarnix::test {

// The whole renderer as the engine starts it, on a 64 x 64 window in the test's profile: the
// facade's services, a start-up configuration asking for that profile, the default font's
// page decoded from the embedded image, construction and `init`. Drawing goes through the
// renderer's own batchers, cameras and default shaders.
class RendererTest : public GLTest {
protected:
    static constexpr int32_t size = 64;

    void SetUp() override;
    void TearDown() override;

    pigment::Renderer& renderer() { return *renderer_; }

    // A quad of two triangles covering (x, y) to (x + w, y + h) in world units (pixels from
    // the top-left under the default camera), texture coordinates 0..1 across it, added to
    // `batcher` when given.
    static pigment::geometry::GeometryPtr quad(double x, double y, double w, double h,
                                               const pigment::ColorPtr& color,
                                               const pigment::BatcherPtr& batcher,
                                               const pigment::TexturePtr& texture = nullptr);
    // The same quad in a geometry made with `options` (its primitive type set to triangles).
    static pigment::geometry::GeometryPtr quad(double x, double y, double w, double h,
                                               const pigment::ColorPtr& color,
                                               pigment::geometry::GeometryOptions options);
    // A square texture of the given RGBA texels (0..255), rows from the top, sampled nearest.
    static pigment::TexturePtr texture(const std::string& id, int32_t side,
                                       const std::vector<int>& texels);

    // A render target covering the whole screen, so the default camera maps onto it.
    static pigment::RenderTexturePtr screen_target();
    // The pixel at (x, y) from the top-left: of a render target, or of the window's back
    // buffer when `rt` is null.
    static RGBA at(const pigment::RenderTexturePtr& rt, int32_t x, int32_t y);
    static RGBA window_at(int32_t x, int32_t y);

    std::shared_ptr<loom::types::StartupSettings> config_;
    int32_t swaps_ = 0;

private:
    std::shared_ptr<pigment::Renderer> renderer_;
};

// Each channel within `tolerance` of the expected value.
::testing::AssertionResult near(const RGBA& actual, const RGBA& expected, int tolerance = 2);

}  // namespace cellarnix::test
