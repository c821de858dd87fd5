/*
 * Tests for the creation, binding, failure clean-up, destruction and pixel read-back of render
 * textures, run once for each GL profile the parameterized suite is instantiated with. `Made`
 * turns the GL call counters into a count of objects still alive, so a snapshot taken before and
 * after a call shows whether anything was left undeleted. `expect_bound` checks the renderer
 * state's recorded framebuffer and renderbuffer and also queries GL's live bindings. Used
 * together, these show that a failed creation neither leaks objects nor moves the bound target.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/RenderTexture.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::GLContext;
using cellarnix::test::pixel;
using cellarnix::test::RGBA;
using cellarnix::test::thrown_text;
using cellarnix::test::zeros;
using kiln::Kiln;
using opengl::GLCalls;
using opengl::GLFramebuffer;
using opengl::GLRenderbuffer;
using opengl::GLTexture;
using pigment::RenderTexture;
using pigment::Texture;
using pigment::TextureOptions;
using Entry = GLCalls::Entry;

// GL objects of each kind made and not deleted.
struct Made {
    // Gen calls minus delete calls, so this stays at zero for objects that were made and then
    // freed.
    int64_t textures;
    int64_t framebuffers;
    int64_t renderbuffers;

    // A snapshot of the global counters. Only differences between two snapshots carry meaning,
    // because other fixtures and earlier steps also count.
    static Made now() {
        auto left = [](Entry made, Entry deleted) {
            return static_cast<int64_t>(GLCalls::calls(made)) -
                   static_cast<int64_t>(GLCalls::calls(deleted));
        };
        return {left(Entry::GenTextures, Entry::DeleteTextures),
                left(Entry::GenFramebuffers, Entry::DeleteFramebuffers),
                left(Entry::GenRenderbuffers, Entry::DeleteRenderbuffers)};
    }
    // The defaulted comparison covers all three counts, so one leaked object of any kind makes two
    // snapshots unequal.
    friend bool operator==(const Made&, const Made&) = default;
    // Lets gtest print both sides readably when a snapshot comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const Made& m) {
        return out << m.textures << " textures, " << m.framebuffers << " framebuffers, "
                   << m.renderbuffers << " renderbuffers";
    }
};

class RenderTextureTest : public cellarnix::test::RenderTest {
protected:
    // Compares the cached binding and the context's actual binding, so a cache that drifts from GL
    // shows up as a failure here.
    void expect_bound(const GLFramebuffer& fbo, const GLRenderbuffer& rbo) {
        EXPECT_EQ(state().current_fbo(), fbo);
        EXPECT_EQ(state().current_rbo(), rbo);
        EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), GLFramebuffer::toInt(fbo));
        EXPECT_EQ(GLContext::integer(GL_RENDERBUFFER_BINDING), GLRenderbuffer::toInt(rbo));
    }
};

TEST_P(RenderTextureTest, WithoutASizeItTakesTheScreensAndCachesItself) {
    // The fractional screen size is truncated, not rounded: 40.9 becomes 40 and 24.5 becomes 24.
    Kiln::screen->width = 40.9;
    Kiln::screen->height = 24.5;
    TextureOptions options{.id = "rt", .resource_type = kiln::resource::ResourceType::texture};
    // `create` writes the size and resource type it chose back into `options`, and the next checks
    // read them from there.
    auto rt = RenderTexture::create(options);

    EXPECT_EQ(options.width, 40);
    EXPECT_EQ(options.height, 24);
    EXPECT_EQ(options.resource_type, kiln::resource::ResourceType::render_texture);
    EXPECT_EQ(rt->width, 40);
    EXPECT_EQ(rt->height, 24);
    EXPECT_EQ(rt->width_actual, 40);
    EXPECT_EQ(rt->height_actual, 24);
    EXPECT_EQ(rt->resource_type, kiln::resource::ResourceType::render_texture);
    EXPECT_EQ(rt->state, kiln::resource::ResourceState::unknown);
    // The reference count starts at one, the hold taken by the resource cache.
    EXPECT_EQ(rt->ref, 1);
    ASSERT_TRUE(Kiln::resources->has("rt"));
    EXPECT_EQ(Kiln::resources->cache.at("rt"), rt);
    // Back on the renderer's defaults.
    expect_bound(renderer().default_fbo, renderer().default_rbo);

    auto small = RenderTexture::create(TextureOptions{.id = "small", .width = 16, .height = 8});
    // 16 × 8 texels at 4 bytes each gives 512 bytes.
    EXPECT_EQ(small->memory_use(), 512);
}

TEST_P(RenderTextureTest, MakingOneLeavesTheCurrentTargetBound) {
    auto first = RenderTexture::create(TextureOptions{.id = "first", .width = 8, .height = 8});
    first->bindBuffer();
    first->bindRenderBuffer();
    // Creating a second target must restore whatever was bound before it, here `first`'s buffers.
    auto second = RenderTexture::create(TextureOptions{.id = "second", .width = 4, .height = 4});
    expect_bound(first->fbo, first->renderbuffer);

    // With an argument, the unbind calls bind that object. With no argument they return to the
    // renderer's defaults.
    second->unbindBuffer(second->fbo);
    second->unbindRenderBuffer(second->renderbuffer);
    expect_bound(second->fbo, second->renderbuffer);
    second->unbindBuffer();
    second->unbindRenderBuffer();
    expect_bound(renderer().default_fbo, renderer().default_rbo);
}

TEST_P(RenderTextureTest, FailuresLeaveNothingBehind) {
    auto target = RenderTexture::create(TextureOptions{.id = "target", .width = 8, .height = 8});
    target->bindBuffer();
    auto already = RenderTexture::create(TextureOptions{.id = "taken", .width = 8, .height = 8});

    struct Case {
        TextureOptions options;
        std::string error;
    };
    std::vector<Case> cases;
    // Fails in the texture's construction, before any framebuffer exists.
    cases.push_back({TextureOptions{.id = "half", .width = 4},
                     "null_assertion(_options.height was null ( Texture requires both width and "
                     "height, only width was given in construct options ))"});
    // A storage without texels is not a complete attachment.
    cases.push_back({TextureOptions{.id = "empty", .width = 0, .height = 0},
                     "Incomplete framebuffer: FRAMEBUFFER_INCOMPLETE_ATTACHMENT"});
    // One texel past the hardware limit trips the size assertion, and the message echoes both
    // numbers.
    cases.push_back({TextureOptions{.id = "huge", .width = 1, .height = Texture::max_size() + 1},
                     "assertion(height_actual <= _max ( Texture actual height bigger than maximum "
                     "hardware size (height:" +
                         std::to_string(Texture::max_size() + 1) +
                         ", max:" + std::to_string(Texture::max_size()) + ") ))"});
    // The id is already cached from `already`, so the cache rejects the duplicate.
    cases.push_back({TextureOptions{.id = "taken", .width = 2, .height = 2},
                     "assertion(!cache.exists(resource.id))"});
    for (auto& [options, error] : cases) {
        SCOPED_TRACE(error);
        // Taken inside the loop, so each case is judged only by what its own failed creation
        // leaves behind.
        const Made before = Made::now();
        const auto framebuffers = GLCalls::calls(Entry::GenFramebuffers);
        EXPECT_EQ(thrown_text([&] { RenderTexture::create(options); }), error);
        EXPECT_EQ(Made::now(), before);
        // The "half" case fails before a framebuffer is generated, so the count of generations
        // itself must not move.
        if (*options.id == "half") {
            EXPECT_EQ(GLCalls::calls(Entry::GenFramebuffers), framebuffers);
        }
        // If a texture name was written back into the options, it must have been reset to zero.
        if (options.texture) {
            EXPECT_EQ(GLTexture::toInt(*options.texture), 0);
        }
        // The target that was set stays set.
        expect_bound(target->fbo, renderer().default_rbo);
    }
    // The rejected duplicate must not replace the entry already cached.
    EXPECT_EQ(Kiln::resources->cache.at("taken"), already);
    // Only "target" and "taken" remain, so none of the failed ids stayed in the cache.
    EXPECT_EQ(Kiln::resources->cache.size(), 2u);
}

// A plain test with no GL context, since it only formats a status value.
TEST(RenderTextureText, NamesTheIncompleteStatus) {
    EXPECT_EQ(RenderTexture::incomplete_text(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT),
              "Incomplete framebuffer: FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT");
    EXPECT_EQ(RenderTexture::incomplete_text(0x8CD9),
              "Incomplete framebuffer: FRAMEBUFFER_INCOMPLETE_DIMENSIONS");
    EXPECT_EQ(RenderTexture::incomplete_text(GL_FRAMEBUFFER_UNSUPPORTED),
              "Incomplete framebuffer: FRAMEBUFFER_UNSUPPORTED");
    // A status the text does not name falls back to its number.
    EXPECT_EQ(RenderTexture::incomplete_text(GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER),
              "Incomplete framebuffer: 36059");
}

TEST_P(RenderTextureTest, ClearDeletesAllThree) {
    auto rt = RenderTexture::create(TextureOptions{.id = "rt", .width = 4, .height = 4});
    // The names are read before `destroy`, because destruction resets each id to zero.
    const auto names = std::array<GLuint, 3>{static_cast<GLuint>(rt->texture->id()),
                                             static_cast<GLuint>(rt->fbo->id()),
                                             static_cast<GLuint>(rt->renderbuffer->id())};
    rt->destroy();
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_FALSE(glIsFramebuffer(names[1]));
    EXPECT_FALSE(glIsRenderbuffer(names[2]));
    EXPECT_EQ(rt->texture->id(), 0);
    EXPECT_EQ(rt->fbo->id(), 0);
    EXPECT_EQ(rt->renderbuffer->id(), 0);
    EXPECT_FALSE(Kiln::resources->has("rt"));
}

TEST_P(RenderTextureTest, DrawnPixelsReadBackThroughFetchAndReadPixels) {
    // 8 × 4 RGBA texels at 4 bytes each gives 128 bytes, all set to 77, so that any leftover byte
    // stands out.
    auto rt = RenderTexture::create(TextureOptions{
        .id = "rt", .pixels = bytes(std::vector<int>(8 * 4 * 4, 77)), .width = 8, .height = 4});
    auto shader = build_shader("plain", false);
    target(rt, {0, 0, 1, 1});
    shader->activate();
    // The left half, in clip coordinates.
    draw_quad({-1, -1, 0, 1}, {0, 0, 1, 1}, {1, 0.5, 0, 1});

    auto back = rt->fetch(zeros(8 * 4 * 4));
    // Row 2 is checked at the two ends of each half: columns 0–3 lie under the quad and columns
    // 4–7 outside it.
    for (int32_t x : {0, 3}) EXPECT_EQ(pixel(back, 8, x, 2), (RGBA{255, 128, 0, 255})) << x;
    for (int32_t x : {4, 7}) EXPECT_EQ(pixel(back, 8, x, 2), (RGBA{0, 0, 255, 255})) << x;
    // The pixels given at construction were replaced.
    EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), rt->fbo->id());

    std::vector<uint8_t> read(8 * 4 * 4, 0);
    // `glReadPixels` reads from the currently bound framebuffer, which the line above proved is
    // `rt`'s, so it must match `fetch`.
    glReadPixels(0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), back->data()));
}

// `TEST_P` cases run only once this instantiation names their parameters.
CELLARNIX_GL_PROFILES(RenderTextureTest);

}  // namespace
