#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/RenderTexture.h"
#include "render/Texture.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::pixel;
using cellarnix::test::RGBA;
using cellarnix::test::zeros;
using pigment::RenderTexture;
using pigment::Texture;
using pigment::TextureOptions;

// Textures drawn through a shader's texture uniform into a render texture, read back.
class TextureDrawTest : public cellarnix::test::RenderTest {
protected:
    // Draws `texture` over the whole of an 8 x 1 target cleared to `background`, without
    // blending or with the premultiplied blend, and reads the row back.
    std::vector<RGBA> draw_row(const pigment::TexturePtr& texture, std::array<float, 4> background,
                               bool premultiplied_blend = false) {
        auto rt = RenderTexture::create(TextureOptions{.id = "row", .width = 8, .height = 1});
        auto shader = build_shader("textured", true);
        shader->set_texture("tex0", texture);
        target(rt, background);
        if (premultiplied_blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        shader->activate();
        draw_quad({-1, -1, 1, 1});
        glDisable(GL_BLEND);
        auto back = rt->fetch(zeros(8 * 4));
        std::vector<RGBA> row;
        for (int32_t x = 0; x < 8; ++x) row.push_back(pixel(back, 8, x, 0));
        rt->destroy();
        return row;
    }
};

TEST_P(TextureDrawTest, NearestKeepsTexelsWholeWhileLinearBlendsThem) {
    // One black and one white texel, stretched over eight pixels.
    const auto two_texels = bytes({0, 0, 0, 255, 255, 255, 255, 255});
    auto nearest = Texture::create(TextureOptions{.id = "nearest",
                                                  .pixels = two_texels,
                                                  .width = 2,
                                                  .height = 1,
                                                  .filter_min = GL_NEAREST,
                                                  .filter_mag = GL_NEAREST});
    auto linear = Texture::create(
        TextureOptions{.id = "linear", .pixels = two_texels, .width = 2, .height = 1});

    const auto sharp = draw_row(nearest, {1, 0, 0, 1});
    const auto smooth = draw_row(linear, {1, 0, 0, 1});
    for (int32_t x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(sharp[static_cast<size_t>(x)],
                  x < 4 ? (RGBA{0, 0, 0, 255}) : (RGBA{255, 255, 255, 255}));
        // Pixel centres sample at (x + 0.5) / 8; texel centres lie at 1/4 and 3/4, and the
        // edges clamp.
        const double u = (x + 0.5) / 8;
        const double level = 255 * std::clamp((u - 0.25) / 0.5, 0.0, 1.0);
        const RGBA got = smooth[static_cast<size_t>(x)];
        EXPECT_NEAR(got[0], level, 1.5);
        EXPECT_EQ(got[0], got[1]);
        EXPECT_EQ(got[3], 255);
    }
    EXPECT_GT(smooth[3][0], 0);
    EXPECT_LT(smooth[4][0], 255);

    // Switching the filter on an existing texture takes effect on the next draw.
    linear->set_filter_mag(GL_NEAREST);
    EXPECT_EQ(draw_row(linear, {1, 0, 0, 1}), sharp);
}

TEST_P(TextureDrawTest, PremultipliedTexelsBlendOverTheBackground) {
    // A texel premultiplied by half its alpha, drawn with the premultiplied blend.
    auto texture = Texture::create(
        TextureOptions{.id = "t", .pixels = bytes({100, 50, 25, 128}), .width = 1, .height = 1});
    for (const auto& [background, expected] : std::vector<std::pair<std::array<float, 4>, RGBA>>{
             {{0, 0, 0, 0}, {100, 50, 25, 128}},
             {{1, 1, 1, 1}, {100 + 127, 50 + 127, 25 + 127, 128 + 127}},
         }) {
        const auto row = draw_row(texture, background, true);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(row[0][static_cast<size_t>(channel)],
                        expected[static_cast<size_t>(channel)], 1)
                << "channel " << channel;
        }
    }
}

CELLARNIX_GL_PROFILES(TextureDrawTest);

}  // namespace
