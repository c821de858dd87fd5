/*
 * Checks Texture and RenderTexture against a live GL context, once for each GL profile that the
 * last line instantiates. Each test builds textures through Texture::create or
 * RenderTexture::create, then reads the results back from GL itself (bound texture parameters,
 * level-0 storage width, framebuffer binding) rather than from the object's fields. The GLCalls
 * counters are sampled before and after a step, so a test can show that a refused construction or
 * upload made, deleted or uploaded nothing. Expected error texts are compared whole, so any change
 * to an assert's wording must be mirrored here.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/RenderTexture.h"
#include "render/Texture.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GLErrors.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::GLContext;
using cellarnix::test::pixel;
using cellarnix::test::Pixels;
using cellarnix::test::RGBA;
using cellarnix::test::thrown_text;
using cellarnix::test::zeros;
using opengl::GLCalls;
using opengl::GLTexture;
using pigment::RenderTexture;
using pigment::Texture;
using pigment::TextureOptions;
using Entry = GLCalls::Entry;

class TextureTest : public cellarnix::test::RenderTest {
protected:
    // Binds the texture's GL name to GL_TEXTURE_2D before querying, because glGetTexParameteriv
    // reads whichever texture is bound to the target. The binding stays changed after the call,
    // and the query is only meaningful for 2D textures.
    static int32_t parameter(const Texture& texture, GLenum name) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.texture->id()));
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    // Reads level 0's width straight from GL. A result of 0 means no upload ever allocated
    // storage, and several tests use it to show that a refused submit left the texture empty.
    static int32_t storage_width(const Texture& texture) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.texture->id()));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
        return value;
    }
    // GL textures made and not deleted while `step` ran.
    static int64_t textures_left_by(const std::function<void()>& step) {
        // The counters are global and cumulative, so the result is built from deltas. For example,
        // 3 made and 3 deleted during the step give 0, and 1 made with none deleted gives 1. The
        // casts to int64_t let more deletes than makes come out negative instead of wrapping
        // around.
        auto made = GLCalls::calls(Entry::GenTextures);
        auto deleted = GLCalls::calls(Entry::DeleteTextures);
        step();
        return static_cast<int64_t>(GLCalls::calls(Entry::GenTextures) - made) -
               static_cast<int64_t>(GLCalls::calls(Entry::DeleteTextures) - deleted);
    }
};

// With only an id set, create writes the handle and every default back into the options struct it
// was given, makes a GL texture name, and allocates no storage.
TEST_P(TextureTest, AnIdAloneGivesTheDefaultsWithoutStorage) {
    TextureOptions options{.id = "plain"};
    auto texture = Texture::create(options);

    // options.texture works as an out-parameter holding the same handle the texture keeps. Later
    // tests use it to inspect the GL name after a failed create.
    ASSERT_TRUE(options.texture);
    EXPECT_EQ(*options.texture, texture->texture);
    EXPECT_NE(texture->texture->id(), 0);
    EXPECT_EQ(options.resource_type, kiln::resource::ResourceType::texture);
    EXPECT_EQ(options.load_premultiply_alpha, false);
    EXPECT_EQ(options.compressed, false);
    EXPECT_EQ(options.format, GL_RGBA);
    EXPECT_EQ(options.type, GL_TEXTURE_2D);
    EXPECT_EQ(options.data_type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(options.filter_min, GL_LINEAR);
    EXPECT_EQ(options.filter_mag, GL_LINEAR);
    EXPECT_EQ(options.clamp_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(options.clamp_t, GL_CLAMP_TO_EDGE);
    EXPECT_FALSE(options.width);

    // -1 marks a size that was never given, which is why storage_width reads 0 below.
    EXPECT_EQ(texture->width, -1);
    EXPECT_EQ(texture->height_actual, -1);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(storage_width(*texture), 0);
    // Construction does not cache the texture.
    EXPECT_FALSE(kiln::Kiln::resources->has("plain"));
    // The text form prints GL enums by short names (tex_2D, linear, edge) and prints the unset
    // sizes as -1.
    EXPECT_EQ(texture->toString(), "Texture(id: plain, tex: GLTexture(" +
                                       std::to_string(texture->texture->id()) +
                                       "), type:tex_2D, size(size: -1x-1, actual: -1x-1) "
                                       "filter(min: linear, mag:linear) clamp(s: edge, t: edge) )");

    // The class defaults serve textures made afterwards.
    Texture::default_filter = GL_NEAREST;
    Texture::default_clamp = GL_REPEAT;
    // The explicit clamp_t overrides the class default for T only. The S wrap and the min filter
    // take the newly set class defaults.
    auto later = Texture::create(TextureOptions{.id = "later", .clamp_t = GL_MIRRORED_REPEAT});
    EXPECT_EQ(parameter(*later, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(*later, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(*later, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
}

// Each case leaves out one required field. Create must throw the exact null_assertion text and
// delete any GL texture it made on the way, so textures_left_by must report 0.
TEST_P(TextureTest, BadSizeOptionsFailAndLeaveNoGLTexture) {
    struct Case {
        TextureOptions options;
        std::string error;
    };
    const std::string with_pixels =
        " ( Texture create with pixels requires both width and height )";
    std::vector<Case> cases;
    // With pixels but no width, the width check fires first. The next case gives the width, so the
    // height check is the one reached. Without pixels, the message instead names which half of the
    // pair was given.
    cases.push_back({TextureOptions{.id = "t", .pixels = bytes({1, 2, 3, 4})},
                     "null_assertion(_options.width was null" + with_pixels + ")"});
    cases.push_back({TextureOptions{.id = "t", .pixels = bytes({1, 2, 3, 4}), .width = 1},
                     "null_assertion(_options.height was null" + with_pixels + ")"});
    cases.push_back({TextureOptions{.id = "t", .width = 4},
                     "null_assertion(_options.height was null ( Texture requires both width and "
                     "height, only width was given in construct options ))"});
    cases.push_back({TextureOptions{.id = "t", .height = 4},
                     "null_assertion(_options.width was null ( Texture requires both width and "
                     "height, only height was given in construct options ))"});
    // A missing id is reported even when the size is valid.
    cases.push_back(
        {TextureOptions{.width = 4, .height = 4}, "null_assertion(_options.id was null)"});
    for (auto& [options, error] : cases) {
        SCOPED_TRACE(error);
        // The inner thrown_text catches the exception text, and the outer textures_left_by
        // measures GL textures made and deleted around it.
        EXPECT_EQ(textures_left_by(
                      [&] { EXPECT_EQ(thrown_text([&] { Texture::create(options); }), error); }),
                  0);
        // A texture that the failed construction made reads name 0 where it was handed out.
        if (options.texture) {
            // Reached only when create got far enough to hand out a handle before throwing.
            EXPECT_EQ(GLTexture::toInt(*options.texture), 0);
        }
    }
}

// A size GL would refuse (negative, or past the hardware's limit where it is uploaded) is
// refused, naming the texture, before any GL texture, framebuffer or renderbuffer is made or
// anything is uploaded, and nothing is cached.
TEST_P(TextureTest, SizesGLWouldRefuseAreRefusedBeforeAnyGLObjectIsMade) {
    // The hardware limit is queried from GL. max + 1 gives a width that is certain to exceed it.
    const int32_t max = Texture::max_size();
    ASSERT_GT(max, 0);
    // Builds the exact negative-size message from the requested values. For case e this includes
    // -2147483648.
    auto negative = [](const std::string& id, int32_t w, int32_t h) {
        return "assertion(width_actual >= 0 && height_actual >= 0 ( Texture `" + id +
               "` cannot have a negative size (width:" + std::to_string(w) +
               ", height:" + std::to_string(h) + ") ))";
    };
    const std::string too_wide = "assertion(width_actual <= _max ( Texture actual width bigger "
                                 "than maximum hardware size (width:" +
                                 std::to_string(max + 1) + ", max:" + std::to_string(max) + ") ))";
    struct Case {
        const char* kind;
        TextureOptions options;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({"texture", {.id = "a", .width = -1, .height = 4}, negative("a", -1, 4)});
    cases.push_back({"texture",
                     {.id = "b", .pixels = bytes({1, 2, 3, 4}), .width = 1, .height = -1},
                     negative("b", 1, -1)});
    cases.push_back({"texture",
                     {.id = "c", .pixels = bytes({1, 2, 3, 4}), .width = max + 1, .height = 1},
                     too_wide});
    cases.push_back({"render texture", {.id = "d", .width = 8, .height = -8}, negative("d", 8, -8)});
    // INT32_MIN is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    cases.push_back(
        {"render texture", {.id = "e", .width = -2147483647 - 1, .height = 1},
         negative("e", -2147483647 - 1, 1)});
    cases.push_back({"render texture", {.id = "f", .width = max + 1, .height = 1}, too_wide});
    // Without a size a render texture takes the screen's.
    cases.push_back({"render texture", {.id = "g"}, negative("g", -5, 64)});
    // The screen size is made negative so that case g, which gives no size, inherits -5x64 and
    // fails the negative check. The other render-texture cases give their own sizes, so this
    // setting does not affect them.
    kiln::Kiln::screen->width = -5;
    kiln::Kiln::screen->height = 64;
    for (auto& [kind, options, error] : cases) {
        SCOPED_TRACE(*options.id);
        // All four counters are summed, so any texture, framebuffer, renderbuffer or upload made
        // during the refused create shows up as a difference.
        const uint64_t calls = GLCalls::calls(Entry::GenTextures) +
                               GLCalls::calls(Entry::GenFramebuffers) +
                               GLCalls::calls(Entry::GenRenderbuffers) +
                               GLCalls::calls(Entry::TexImage2D);
        EXPECT_EQ(thrown_text([&] {
                      // kind is a const char*, so it is wrapped in std::string to compare by
                      // content rather than by pointer.
                      if (std::string(kind) == "texture") {
                          Texture::create(options);
                      } else {
                          RenderTexture::create(options);
                      }
                  }),
                  error);
        EXPECT_EQ(GLCalls::calls(Entry::GenTextures) + GLCalls::calls(Entry::GenFramebuffers) +
                      GLCalls::calls(Entry::GenRenderbuffers) + GLCalls::calls(Entry::TexImage2D),
                  calls);
        // Unlike the missing-field cases above, these refusals happen before any handle is handed
        // out through the options.
        EXPECT_FALSE(options.texture);
        EXPECT_FALSE(kiln::Kiln::resources->has(*options.id));
    }

    // A texture made without a size has none to upload.
    auto unsized = Texture::create(TextureOptions{.id = "unsized"});
    // Submitting to an unsized texture reaches the size check with the -1 defaults, which it
    // reports as a negative size.
    const uint64_t uploads = GLCalls::calls(Entry::TexImage2D);
    EXPECT_EQ(thrown_text([&] { unsized->submit(bytes({1, 2, 3, 4})); }),
              negative("unsized", -1, -1));
    EXPECT_EQ(GLCalls::calls(Entry::TexImage2D), uploads);
}

// Both cases read back as RGBA. For the RGB upload, GL fills alpha with 255.
TEST_P(TextureTest, UploadsRowsOfAnyWidthAndReadsThemBack) {
    struct Case {
        int32_t format;
        int32_t width;
        int32_t height;
        std::vector<int> pixels;
        std::vector<RGBA> expected;
    };
    const std::vector<Case> cases = {
        {GL_RGBA,
         2,
         2,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160},
         {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}}},
        // Rows of 9 bytes: with GL's default row alignment of 4 the second row would be read
        // from the wrong place, and past the end of the pixels.
        {GL_RGB,
         3,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {{1, 2, 3, 255},
          {4, 5, 6, 255},
          {7, 8, 9, 255},
          {11, 12, 13, 255},
          {14, 15, 16, 255},
          {17, 18, 19, 255}}},
    };
    for (const auto& [format, width, height, pixels, expected] : cases) {
        SCOPED_TRACE(format);
        auto texture = Texture::create(TextureOptions{.id = "t",
                                                      .pixels = bytes(pixels),
                                                      .width = width,
                                                      .height = height,
                                                      .format = format});
        // Create leaves the unpack alignment at 1, so the tightly packed 9-byte rows of the RGB
        // case are read from the right offsets.
        EXPECT_EQ(GLContext::integer(GL_UNPACK_ALIGNMENT), 1);
        EXPECT_EQ(texture->width_actual, width);
        EXPECT_EQ(texture->height, height);
        // Rows come back in the order they were given: the first row is the bottom one.
        auto back = texture->fetch(zeros(width * height * 4));
        std::vector<RGBA> read;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) read.push_back(pixel(back, width, x, y));
        }
        EXPECT_EQ(read, expected);
        // A part of it, from the second column on.
        auto part = texture->fetch(zeros(4), 1, 1, 1, 1);
        EXPECT_EQ(pixel(part, 1, 0, 0), expected[static_cast<size_t>(width + 1)]);
        // Runs before the next case makes another texture under the same id "t".
        texture->clear();
    }
}

// The required length is width * height * bytes per pixel: RGBA 2x2 needs 16, RGB 3x2 needs 18,
// and luminance-alpha 5x1 needs 10. Each case gives fewer bytes than that.
TEST_P(TextureTest, PixelsShorterThanTheStorageAreRefusedBeforeGLReadsThem) {
    struct Case {
        int32_t format;
        int32_t width;
        int32_t height;
        int32_t given;
        std::string sizes;
    };
    for (const auto& [format, width, height, given, sizes] : std::vector<Case>{
             {GL_RGBA, 2, 2, 15, "16 bytes for the pixels, you have 15!"},
             {GL_RGB, 3, 2, 17, "18 bytes for the pixels, you have 17!"},
             {GL_LUMINANCE_ALPHA, 5, 1, 0, "10 bytes for the pixels, you have 0!"},
         }) {
        // GL_LUMINANCE_ALPHA is not a valid format in core profiles, so that case runs only in the
        // others.
        if (core() && format == GL_LUMINANCE_ALPHA) continue;
        SCOPED_TRACE(sizes);
        const std::string error =
            "assertion(_pixels.length >= _required ( Texture submit requires at least " + sizes +
            " ))";
        const uint64_t uploads = GLCalls::calls(Entry::TexImage2D);
        // A create refused for short pixels must leave no GL texture behind and must reach no
        // glTexImage2D.
        EXPECT_EQ(textures_left_by([&] {
                      EXPECT_EQ(thrown_text([&] {
                                    Texture::create(TextureOptions{.id = "t",
                                                                   .pixels = zeros(given),
                                                                   .width = width,
                                                                   .height = height,
                                                                   .format = format});
                                }),
                                error);
                  }),
                  0);
        EXPECT_EQ(GLCalls::calls(Entry::TexImage2D), uploads);

        // Submitting to an existing texture leaves it without new storage.
        auto texture = Texture::create(
            TextureOptions{.id = "t", .width = width, .height = height, .format = format});
        EXPECT_EQ(thrown_text([&] { texture->submit(zeros(given)); }), error);
        // A width of 0 shows that the refused submit allocated nothing.
        EXPECT_EQ(storage_width(*texture), 0);
        texture->clear();
    }
}

// Submit checks, in order, the level, then the width and height against the hardware maximum, then
// the face target for non-2D types. A compressed submit without pixels is refused as well.
TEST_P(TextureTest, SubmitChecksLevelThenHardwareSizeThenTarget) {
    const int32_t max = Texture::max_size();
    ASSERT_GT(max, 0);
    // Creating with an oversized width succeeds because no pixels are given, so nothing is
    // uploaded at construction. The size check comes on submit.
    auto texture = Texture::create(TextureOptions{.id = "t", .width = max + 1, .height = 1});
    const uint64_t uploads = GLCalls::calls(Entry::TexImage2D);
    // Level -1 is reported even though the width is also too big, which shows that the level is
    // checked first.
    EXPECT_EQ(thrown_text([&] { texture->submit(nullptr, std::nullopt, -1); }),
              "assertion(_level >= 0 ( Texture submit level cannot be negative ))");
    EXPECT_EQ(thrown_text([&] { texture->submit(); }),
              "assertion(width_actual <= _max ( Texture actual width bigger than maximum "
              "hardware size (width:" +
                  std::to_string(max + 1) + ", max:" + std::to_string(max) + ") ))");
    // The fields are set directly to get past the width check and reach the height check.
    texture->width_actual = 1;
    texture->height_actual = max + 1;
    EXPECT_EQ(thrown_text([&] { texture->submit(); }),
              "assertion(height_actual <= _max ( Texture actual height bigger than maximum "
              "hardware size (height:" +
                  std::to_string(max + 1) + ", max:" + std::to_string(max) + ") ))");
    EXPECT_EQ(GLCalls::calls(Entry::TexImage2D), uploads);

    // The maximum itself passes, and allocates.
    texture->width_actual = max;
    texture->height_actual = 1;
    // Without pixels, submit still allocates storage of max x 1. memory_use counts 4 bytes per
    // texel, so it gives max * 4.
    texture->submit();
    EXPECT_EQ(storage_width(*texture), max);
    EXPECT_EQ(texture->memory_use(), max * 4.0);

    auto cube = Texture::create(
        TextureOptions{.id = "cube", .width = 4, .height = 4, .type = GL_TEXTURE_CUBE_MAP});
    // A cube map needs an explicit face, so submit refuses to upload without one.
    EXPECT_EQ(thrown_text([&] { cube->submit(); }),
              "null_assertion(_target was null ( Texture submit to a non 2D texture requires the "
              "_target to be specified ))");
    // Bound before the target was asked for.
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_CUBE_MAP, 0), cube->texture->id());
    // With a face given, the same submit goes through.
    cube->submit(nullptr, GL_TEXTURE_CUBE_MAP_POSITIVE_X);

    // A compressed upload has nothing to allocate from without its data.
    auto packed = Texture::create(
        TextureOptions{.id = "packed", .width = 4, .height = 4, .compressed = true});
    EXPECT_EQ(thrown_text([&] { packed->submit(); }),
              "null_assertion(_pixels was null ( Texture compressed submit requires the pixels ))");
    // This is an absolute count, so it holds only while no compressed upload has been counted
    // anywhere earlier in the process.
    EXPECT_EQ(GLCalls::calls(Entry::CompressedTexImage2D), 0u);
    EXPECT_NE(cube->toString().find("), type:tex_cube, size"), std::string::npos);
}

// Fetch validates its buffer. A 2x2 texture needs 16 bytes, so 10 bytes are refused with that
// arithmetic in the message.
TEST_P(TextureTest, FetchChecksItsBufferAndKeepsTheRenderTarget) {
    auto texture = Texture::create(TextureOptions{
        .id = "t", .pixels = bytes(std::vector<int>(16, 200)), .width = 2, .height = 2});
    EXPECT_EQ(thrown_text([&] { texture->fetch(nullptr); }),
              "null_assertion(_into was null ( Texture fetch requires a valid buffer to store the "
              "pixels. ))");
    EXPECT_EQ(thrown_text([&] { texture->fetch(zeros(10)); }),
              "assertion(_into.length >= _required ( Texture fetch requires at least 16 (w * h * "
              "4) bytes for the pixels, you have 10! ))");

    auto rt = RenderTexture::create(TextureOptions{.id = "rt", .width = 4, .height = 4});
    // Makes the render texture's framebuffer current. Fetch must read the texture and then restore
    // this binding.
    rt->bindBuffer();
    auto back = texture->fetch(zeros(16));
    // Every byte was uploaded as 200, so each channel of any pixel reads 200.
    EXPECT_EQ(pixel(back, 2, 1, 1), (RGBA{200, 200, 200, 200}));
    EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), rt->fbo->id());
    // Without a target, the renderer's default framebuffer.
    rt->unbindBuffer();
    texture->fetch(zeros(16));
    EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), renderer().default_fbo->id());
}

// 256 * 128 * 4 bytes gives the 131072 expected from memory_use.
TEST_P(TextureTest, SettersBindAndNamesPrint) {
    auto texture = Texture::create(TextureOptions{.id = "t", .width = 256, .height = 128});
    auto other = Texture::create(TextureOptions{.id = "other"});
    EXPECT_EQ(texture->memory_use(), 131072);
    // Binding goes through the state cache, so the setter binds the texture first.
    ASSERT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 0), other->texture->id());
    EXPECT_EQ(texture->set_filter_min(GL_NEAREST_MIPMAP_LINEAR), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 0), texture->texture->id());
    {
        // Not a filter: GL refuses it, and the text form names no filter.
        cellarnix::test::ExpectGLError refused("GL error GL_INVALID_ENUM (0x0500) after glTexParameteri");
        texture->set_filter_mag(0x1234);
    }
    texture->set_clamp_s(GL_MIRRORED_REPEAT);
    texture->set_clamp_t(GL_REPEAT);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(*texture, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    // 0 names no texture type, so the text form prints null for it, and the min filter prints as
    // mip_nearest_linear.
    texture->type = 0;
    EXPECT_EQ(texture->toString(),
              "Texture(id: t, tex: GLTexture(" + std::to_string(texture->texture->id()) +
                  "), type:null, size(size: 256x128, actual: 256x128) filter(min: "
                  "mip_nearest_linear, mag:null) clamp(s: mirror, t: repeat) )");
}

// invalidate deletes the GL name but keeps the handle object, now reading 0. A later destroy
// deletes nothing further, and a second destroy asserts.
TEST_P(TextureTest, ClearAndDestroyReleaseTheGLTextureOnce) {
    auto texture = Texture::create(TextureOptions{.id = "t", .width = 2, .height = 2});
    // The texture is registered so that destroy can be seen removing it from the resources.
    kiln::Kiln::resources->add(texture);
    const GLTexture handle = texture->texture;
    const auto name = static_cast<GLuint>(handle->id());
    texture->bind();

    texture->invalidate();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(handle->id(), 0);
    EXPECT_EQ(texture->texture, handle) << "the handle stays";
    EXPECT_EQ(texture->state, kiln::resource::ResourceState::invalidated);

    // Snapshot taken before destroy, to show that destroying an invalidated texture calls
    // glDeleteTextures no more.
    const uint64_t deletes = GLCalls::calls(Entry::DeleteTextures);
    texture->destroy();
    EXPECT_EQ(GLCalls::calls(Entry::DeleteTextures), deletes);
    EXPECT_EQ(texture->state, kiln::resource::ResourceState::destroyed);
    EXPECT_FALSE(kiln::Kiln::resources->has("t"));
    EXPECT_EQ(thrown_text([&] { texture->destroy(); }),
              "assertion(state != ResourceState.destroyed)");
}

// TEST_P cases run only for the parameters that an instantiation supplies, and this line supplies
// them for TextureTest.
CELLARNIX_GL_PROFILES(TextureTest);

}  // namespace
