#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "engine/Kiln.h"
#include "platform/buffers/Uint8Array.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/common/Utils.h"
#include "render/geometry/QuadGeometry.h"
#include "sandbox/Materials.h"
#include "sandbox/Preloaded.h"
#include "tests/sandbox/WorldRun.h"

namespace {

using cellarnix::test::GLProfile;
using cellarnix::test::WorldRun;
using kiln::Kiln;
using Colour = std::array<int, 3>;

constexpr int32_t GL_RGB = 0x1907;
constexpr int32_t GL_NEAREST = 0x2600;

// Nine greys: every id / 7, then cleared air (0.25).
double grey_of(int i) {
    return i < 8 ? i / 7.0 : static_cast<double>(Materials::AIR) / Materials::NUM_MATERIALS;
}

// Draws nine one-cell quads through the palette shader into a 9 x 1 target and reads back the
// colours: with `in_texture` each quad shows one texel of a 9 x 1 world texture in white, as
// the world sprite does; otherwise each quad has the grey as its colour on a white texture,
// as swatches and rings do.
std::vector<Colour> palette_colours(bool in_texture) {
    auto texture_of = [](int w, const std::vector<double>& greys) {
        auto pixels = loom::api::buffers::Uint8Array::create(w * 3);
        for (int i = 0; i < w * 3; ++i) {
            pixels->data()[i] = static_cast<uint8_t>(greys[i / 3] * 255 + 0.5);
        }
        return pigment::Texture::create({.id = Kiln::utils->uniqueid(),
                                         .pixels = pixels,
                                         .width = w,
                                         .height = 1,
                                         .format = GL_RGB,
                                         .filter_min = GL_NEAREST,
                                         .filter_mag = GL_NEAREST});
    };
    std::vector<double> greys;
    for (int i = 0; i < 9; ++i) greys.push_back(grey_of(i));
    auto world = texture_of(9, greys);
    auto white = texture_of(1, {1.0});

    auto batcher = pigment::Batcher::create(Kiln::renderer.get());
    pigment::CameraOptions view{.viewport = pigment::Rectangle::create(0, 0, 9, 1)};
    batcher->view = pigment::Camera::create(view);
    const auto shader = Preloaded::shader("virelmpalette");
    for (int i = 0; i < 9; ++i) {
        const double g = in_texture ? 1.0 : greys[i];
        auto quad = pigment::geometry::QuadGeometry::create(
            {.geometry = {.color = pigment::Color::create(g, g, g, 1),
                          .texture = in_texture ? world : white,
                          .shader = shader,
                          .batcher = batcher},
             .x = i, .y = 0, .w = 1, .h = 1});
        if (in_texture) quad->uv_space(i / 9.0, 0, 1 / 9.0, 1);
    }
    auto target = pigment::RenderTexture::create({.id = Kiln::utils->uniqueid(), .width = 9, .height = 1});
    Kiln::renderer->set_target(target);
    batcher->draw();
    Kiln::renderer->set_target(nullptr);

    auto pixels = loom::api::buffers::Uint8Array::create(9 * 4);
    target->fetch(pixels);
    std::vector<Colour> colours;
    for (int i = 0; i < 9; ++i) {
        const uint8_t* p = pixels->data() + i * 4;
        colours.push_back({p[0], p[1], p[2]});
    }
    return colours;
}

class Palette : public testing::TestWithParam<GLProfile> {};

// Each material has a colour of its own, whether its grey comes from the world texture or the
// vertex colour; painted air (2/7) and cleared air (0.25) look the same, and air is near white.
TEST_P(Palette, EveryMaterialItsOwnColourAndBothAirsAlike) {
    WorldRun run(GetParam());
    run.ready = [] {
        for (bool in_texture : {true, false}) {
            SCOPED_TRACE(in_texture ? "grey in the texture" : "grey in the colour");
            const auto colours = palette_colours(in_texture);
            EXPECT_EQ(std::set<Colour>(colours.begin(), colours.begin() + 8).size(), 8u);
            EXPECT_EQ(colours[8], colours[Materials::AIR]);
            for (int channel : colours[Materials::AIR]) EXPECT_GE(channel, 230);
        }
    };
    run.run();
}

CELLARNIX_GL_PROFILES(Palette);

}  // namespace
