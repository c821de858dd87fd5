/*
 * Tests textures loaded from image fixtures through the asset system under each GL profile: a
 * reload replaces the GL texture and settles into the loaded state, alpha is premultiplied on
 * load, already decoded assets are uploaded, and broken inputs reject the promise without creating
 * a GL texture. `texture_for` sets each texture's id to the fixture's image path, and that path is
 * the file the load reads. A load only finishes once `settle` or `rejection` runs the promise
 * steps. `GLCalls` counters show whether a failed load created or deleted any GL texture.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/types/ImageData.h"
#include "render/RenderTexture.h"
#include "render/Texture.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::pixel;
using cellarnix::test::RGBA;
using cellarnix::test::thrown_text;
using cellarnix::test::zeros;
using kiln::resource::ResourceState;
using loom::api::PromiseState;
using loom::systems::assets::AssetImage;
using opengl::GLCalls;
using pigment::RenderTexture;
using pigment::Texture;
using pigment::TextureOptions;
using pigment::TexturePtr;

// Textures loaded from image files through the asset system.
class TextureLoadTest : public cellarnix::test::AssetRenderTest {
protected:
    // The texture made for an image fixture, reloaded; the load is left to settle.
    TexturePtr texture_for(const std::string& image, TextureOptions options = {}) {
        // The id is the path the load reads. The missing-file error quotes it.
        options.id = image_path(image);
        return Texture::create(options);
    }

    // The first row of a loaded texture.
    static std::vector<RGBA> first_row(const TexturePtr& texture) {
        // The zero buffer is sized for RGBA, four bytes per pixel.
        auto back = texture->fetch(zeros(texture->width * texture->height * 4));
        std::vector<RGBA> row;
        for (int32_t x = 0; x < texture->width; ++x)
            row.push_back(pixel(back, texture->width, x, 0));
        return row;
    }
};

TEST_P(TextureLoadTest, AnImageLoadsAtItsOwnSize) {
    auto texture = texture_for("rgb.png", {.filter_mag = GL_NEAREST});
    const auto old = texture->texture;
    // `reload` returns a promise. The old GL texture's name is zeroed at once, while the state
    // stays unknown until the promise settles.
    auto promise = texture->reload();
    // The old GL texture goes at once; the load waits for the promise steps.
    EXPECT_EQ(old->id(), 0);
    EXPECT_EQ(texture->state, ResourceState::unknown);

    settle(promise);
    ASSERT_EQ(promise->state, PromiseState::fulfilled) << loom::api::value_text(promise->result);
    // A fulfilled load yields the texture itself.
    EXPECT_EQ(std::any_cast<TexturePtr>(promise->result), texture);
    EXPECT_EQ(texture->state, ResourceState::loaded);
    EXPECT_NE(texture->texture, old);
    EXPECT_NE(texture->texture->id(), 0);
    // For this 2×2 image, both the size pair and the actual-size pair are 2.
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->width_actual, 2);
    EXPECT_EQ(texture->height_actual, 2);
    // The file's first row is the first row uploaded.
    auto back = texture->fetch(zeros(16));
    EXPECT_EQ(pixel(back, 2, 0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixel(back, 2, 1, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixel(back, 2, 0, 1), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixel(back, 2, 1, 1), (RGBA{10, 20, 30, 255}));
    // The new GL texture has the texture's sampling.
    GLint mag = 0;
    // The new texture is bound so its mag filter can be compared with the option given in
    // `texture_for`.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->texture->id()));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);
}

TEST_P(TextureLoadTest, PremultiplyingScalesColoursByAlphaOnLoad) {
    for (bool premultiply : {false, true}) {
        SCOPED_TRACE(premultiply);
        auto texture = texture_for("rgba.png", {.load_premultiply_alpha = premultiply});
        settle(texture->reload());
        ASSERT_EQ(texture->state, ResourceState::loaded);
        // The file's first row has alphas 0, 128 and 255. Premultiplied, 40·128/255 = 20.08
        // becomes 20, and 50 and 60 become 25 and 30. The alpha-0 texel becomes all zeros, and the
        // opaque one is unchanged.
        const std::vector<RGBA> expected =
            premultiply ? std::vector<RGBA>{{0, 0, 0, 0}, {20, 25, 30, 128}, {200, 210, 220, 255}}
                        : std::vector<RGBA>{{1, 2, 3, 0}, {40, 50, 60, 128}, {200, 210, 220, 255}};
        EXPECT_EQ(first_row(texture), expected);
    }
}

TEST_P(TextureLoadTest, FromAnAssetKeepsOrDropsTheDecodedPixels) {
    auto pixels = bytes({200, 100, 50, 128});
    auto asset = AssetImage::load_from_pixels(core->assets, "texel", 1, 1, pixels);
    auto texture = Texture::create(TextureOptions{.id = "t", .load_premultiply_alpha = true});
    // With `false`, the decoded pixels stay in the asset. Premultiplying happens in that same
    // buffer: 200·128/255 = 100.4 becomes 100, then 50 and 25.
    texture->from_asset(*asset, false);
    EXPECT_EQ(asset->image->pixels, pixels);
    EXPECT_EQ(pixel(pixels, 1, 0, 0), (RGBA{100, 50, 25, 128})) << "premultiplied in place";
    EXPECT_EQ(first_row(texture), (std::vector<RGBA>{{100, 50, 25, 128}}));

    // Called with its default, `from_asset` drops the asset's decoded pixels after uploading.
    texture->from_asset(*asset);
    EXPECT_EQ(asset->image->pixels, nullptr);
}

TEST_P(TextureLoadTest, BrokenImagesFailTheLoadAndLeaveNoGLTexture) {
    struct Case {
        std::string image;
        TextureOptions options;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing.png", {}, "failed to load `" + image_path("missing.png")},
        {"not_an_image.png", {}, "Image not of any known type, or corrupt"},
        {"truncated.png", {}, "failed to load `" + image_path("truncated.png")},
        {"empty.png", {}, "failed to load `" + image_path("empty.png")},
        // An image that cannot be uploaded fails the same way instead of waiting for ever.
        {"rgb.png",
         {.type = GL_TEXTURE_CUBE_MAP},
         "error(_target was null ( Texture submit to a non 2D texture requires the _target to be "
         "specified ))"},
    };
    for (const auto& [image, options, error] : cases) {
        SCOPED_TRACE(image);
        auto texture = texture_for(image, options);
        // `GenTextures` is counted so the test can show that no failing case ever made a GL
        // texture. Every rejection text must start with "error(".
        const auto made = GLCalls::calls(GLCalls::Entry::GenTextures);
        const std::string rejected = rejection(texture->reload());
        EXPECT_NE(rejected.find(error), std::string::npos) << rejected;
        EXPECT_EQ(rejected.rfind("error(", 0), 0u) << rejected;
        EXPECT_EQ(texture->state, ResourceState::failed);
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::GenTextures), made);
        EXPECT_EQ(texture->texture->id(), 0);
    }
}

TEST_P(TextureLoadTest, AFailedTextureReloadsButADestroyedOneCannot) {
    auto texture = texture_for("rgb.png", {.type = GL_TEXTURE_CUBE_MAP});
    // Teardown takes the texture out of its cache, so it must be cached.
    kiln::Kiln::resources->add(texture);
    // The cube-map load fails at upload. Switching the type back to 2D lets the same texture load.
    rejection(texture->reload());
    texture->type = GL_TEXTURE_2D;
    settle(texture->reload());
    EXPECT_EQ(texture->state, ResourceState::loaded);

    texture->destroy();
    // A destroyed texture's reload throws its assertion before deleting anything.
    const auto deletes = GLCalls::calls(GLCalls::Entry::DeleteTextures);
    EXPECT_EQ(thrown_text([&] { texture->reload(); }),
              "assertion(state != ResourceState.destroyed ( Resource cannot reload when already "
              "destroyed ))");
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::DeleteTextures), deletes);
}

TEST_P(TextureLoadTest, APremultipliedImageBlendsOverWhatIsDrawn) {
    auto texture = texture_for("rgba.png", {.load_premultiply_alpha = true});
    settle(texture->reload());
    auto rt = RenderTexture::create(TextureOptions{.id = "rt", .width = 2, .height = 2});
    auto shader = build_shader("textured", true);
    shader->set_texture("tex0", texture);
    // With the blend ONE, ONE_MINUS_SRC_ALPHA, a clear background gives the texel (20,25,30,128)
    // itself. White adds (1 − 128/255)·255 ≈ 127 to each channel, giving 147, 152, 157 and 255.
    for (const auto& [background, expected] : std::vector<std::pair<std::array<float, 4>, RGBA>>{
             {{0, 0, 0, 0}, {20, 25, 30, 128}},
             {{1, 1, 1, 1}, {147, 152, 157, 255}},
         }) {
        // Each pass clears the target to its background, and the texture is set again before
        // activating.
        target(rt, background);
        shader->set_texture("tex0", texture);
        shader->activate();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Every pixel samples the middle texel, (40, 50, 60, 128) in the file.
        draw_quad({-1, -1, 1, 1}, {0.5, 0.5, 0.5, 0.5});
        glDisable(GL_BLEND);
        auto back = rt->fetch(zeros(16));
        for (size_t channel = 0; channel < 4; ++channel) {
            // Rounding in the blend may shift a channel by one.
            EXPECT_NEAR(pixel(back, 2, 1, 1)[channel], expected[channel], 1) << channel;
        }
    }
}

// The suite is instantiated through the fixture's profile macro.
CELLARNIX_GL_PROFILES(TextureLoadTest);

}  // namespace
