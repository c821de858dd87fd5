#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "render/BatchState.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/DefaultShaders.h"
#include "render/Rectangle.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/geometry/Geometry.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::GLContext;
using opengl::GLCalls;
using pigment::BatchState;
using pigment::BatchStatePtr;
using pigment::Rectangle;
using pigment::ShaderPtr;
using pigment::Texture;
using pigment::TexturePtr;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryOptions;
using pigment::geometry::GeometryPtr;

// One walk of a batcher over hand-made geometry, against a real context: the renderer's
// default programs, a camera whose 800 x 600 viewport covers the whole target, brought up to
// date as the render path does before it draws.
class BatchStateTest : public cellarnix::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        plain = build_shader("plain", false);
        textured = build_shader("textured", true);
        renderer().shaders = std::make_shared<pigment::DefaultShaders>();
        renderer().shaders->plain.shader = plain;
        renderer().shaders->textured.shader = textured;
        renderer().target_size->set_xy(800, 600);
        pigment::CameraOptions options{.viewport = Rectangle::create(0, 0, 800, 600)};
        renderer().camera = pigment::Camera::create(options);
        batcher = pigment::Batcher::create(&renderer(), "walk");
        batcher->update_view();
        walk = BatchState::create(*batcher);
    }

    GeometryPtr geometry(GeometryOptions options = {}) { return Geometry::create(options); }

    // A texture with one pixel and a GL texture of its own.
    TexturePtr texture(const std::string& id) {
        return Texture::create(
            {.id = id, .pixels = bytes({255, 0, 0, 255}), .width = 1, .height = 1});
    }

    // What the walk does for one geometry it does not skip.
    bool step(const GeometryPtr& g) {
        bool changed = walk->update(*g);
        walk->activate(*batcher);
        return changed;
    }

    static int32_t program() { return GLContext::integer(GL_CURRENT_PROGRAM); }
    static int32_t bound_texture() { return GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 0); }
    static int32_t name(const ShaderPtr& s) { return opengl::GLProgram::toInt(s->program); }
    static int32_t name(const TexturePtr& t) { return opengl::GLTexture::toInt(t->texture); }
    static uint64_t calls(GLCalls::Entry entry) { return GLCalls::calls(entry); }

    ShaderPtr plain;
    ShaderPtr textured;
    pigment::BatcherPtr batcher;
    BatchStatePtr walk;
};

TEST_P(BatchStateTest, TheFirstGeometryOfEveryWalkActivatesItsShader) {
    // Whatever program another walk or anyone else left current.
    ShaderPtr other = build_shader("other", false);
    state().useProgram(other->program);
    GeometryPtr g = geometry();

    EXPECT_TRUE(step(g));
    EXPECT_EQ(program(), name(plain));
    EXPECT_EQ(walk->last_shader_id, name(plain));
    EXPECT_FALSE(walk->geom_state->dirty);

    walk->deactivate(*batcher);
    EXPECT_EQ(program(), 0);
    walk = BatchState::create(*batcher);
    EXPECT_TRUE(step(g));
    EXPECT_EQ(program(), name(plain));
}

TEST_P(BatchStateTest, ADepthAloneIsNoChange) {
    EXPECT_TRUE(step(geometry()));
    uint64_t uploads = calls(GLCalls::Entry::UniformMatrix4fv);
    EXPECT_FALSE(step(geometry({.depth = 5})));
    EXPECT_EQ(walk->geom_state->depth(), 5);
    EXPECT_EQ(calls(GLCalls::Entry::UniformMatrix4fv), uploads);
}

TEST_P(BatchStateTest, TexturesThatShareAnIdAreBoundEach) {
    TexturePtr first = texture("same");
    TexturePtr second = texture("same");
    ASSERT_NE(name(first), name(second));

    EXPECT_TRUE(step(geometry({.texture = first})));
    EXPECT_EQ(bound_texture(), name(first));
    EXPECT_TRUE(step(geometry({.texture = second})));
    EXPECT_EQ(bound_texture(), name(second));
    EXPECT_EQ(walk->last_texture, second);
    EXPECT_EQ(walk->last_texture_id, "same");
}

TEST_P(BatchStateTest, AShaderIsActivatedOnceForARunOfTextures) {
    uint64_t uploads = calls(GLCalls::Entry::UniformMatrix4fv);
    TexturePtr a = texture("a");
    TexturePtr b = texture("b");
    EXPECT_TRUE(step(geometry({.texture = a})));
    EXPECT_EQ(program(), name(textured));
    // The camera's two matrices go with the activation.
    EXPECT_EQ(calls(GLCalls::Entry::UniformMatrix4fv), uploads + 2);

    EXPECT_TRUE(step(geometry({.texture = b})));
    EXPECT_EQ(calls(GLCalls::Entry::UniformMatrix4fv), uploads + 2);
    EXPECT_EQ(bound_texture(), name(b));

    // Back to no texture: unbound, and the plain program.
    EXPECT_TRUE(step(geometry()));
    EXPECT_EQ(bound_texture(), 0);
    EXPECT_EQ(walk->last_texture, nullptr);
    EXPECT_EQ(program(), name(plain));
}

TEST_P(BatchStateTest, TheBatchersShaderComesFirst) {
    ShaderPtr own = build_shader("own", false);
    ShaderPtr override = build_shader("override", false);
    batcher->shader = override;
    step(geometry({.shader = own}));
    EXPECT_EQ(program(), name(override));
    EXPECT_EQ(walk->active_shader(), own);
}

TEST_P(BatchStateTest, ActiveShaderFallsBackOnTheDefaults) {
    step(geometry());
    EXPECT_EQ(walk->active_shader(), plain);
    step(geometry({.texture = texture("t")}));
    EXPECT_EQ(walk->active_shader(), textured);
}

TEST_P(BatchStateTest, ClipRectanglesBecomeScissorBoxesFromTheViewportsBottom) {
    GeometryPtr clipped = geometry();
    clipped->set_clip_rect(Rectangle::create(10, 20, 100, 50));
    EXPECT_TRUE(step(clipped));
    EXPECT_TRUE(GLContext::enabled(GL_SCISSOR_TEST));
    EXPECT_EQ(GLContext::integers4(GL_SCISSOR_BOX), (std::array<int32_t, 4>{10, 530, 100, 50}));

    // Equal values in another rectangle: a change, but the box stays.
    uint64_t boxes = calls(GLCalls::Entry::Scissor);
    GeometryPtr same_box = geometry();
    same_box->set_clip_rect(Rectangle::create(10, 20, 100, 50));
    EXPECT_TRUE(step(same_box));
    EXPECT_EQ(calls(GLCalls::Entry::Scissor), boxes);

    // Every unclipped geometry after it counts as a change while the last two rectangles differ.
    EXPECT_TRUE(step(geometry()));
    EXPECT_FALSE(GLContext::enabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(walk->is_clipping);
    EXPECT_TRUE(step(geometry()));
}

// The box is placed in the viewport last handed to GL, flipped against the target height of
// that moment, not in the camera's viewport or the renderer's target of the moment: code run from
// inside the walk may move either, and GL draws through the viewport it holds until the next
// batcher hands it another.
TEST_P(BatchStateTest, TheScissorBoxFollowsTheViewportGLHolds) {
    auto clipped = [this] {
        GeometryPtr g = geometry();
        g->set_clip_rect(Rectangle::create(10, 20, 100, 50));
        return g;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::array<int32_t, 4> box;  // GL's: from the target's bottom-left
        bool sent;                   // GL hears of the box only when it moves
    };
    const Case cases[] = {
        {"the viewport GL was handed", [] {}, {10, 530, 100, 50}, true},
        {"the camera's viewport moved",
         [&] {
             renderer().camera->get_viewport()->set_x(30);
             renderer().camera->get_viewport()->set_y(40);
         },
         {10, 530, 100, 50},
         false},
        {"a taller target", [&] { renderer().target_size->set_y(700); }, {10, 530, 100, 50}, false},
        // GL's viewport (30, 60, 800, 600): its top at 660, the clip's bottom 70 below it.
        {"the moved viewport handed to GL in the taller target",
         [&] { batcher->update_view(); },
         {40, 590, 100, 50},
         true},
        {"nothing moved", [] {}, {40, 590, 100, 50}, false},
        // GL's viewport (0, 300, 400, 300): its top at 600.
        {"another viewport handed to GL",
         [&] { state().viewport(0, 100, 400, 300); },
         {10, 530, 100, 50},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = calls(GLCalls::Entry::Scissor);
        c.change();
        step(clipped());
        EXPECT_EQ(GLContext::integers4(GL_SCISSOR_BOX), c.box);
        EXPECT_EQ(calls(GLCalls::Entry::Scissor), before + (c.sent ? 1 : 0));
    }
}

TEST_P(BatchStateTest, DeactivateReleasesWhatTheWalkBound) {
    GeometryPtr g = geometry({.texture = texture("t")});
    g->set_clip_rect(Rectangle::create(0, 0, 8, 8));
    step(g);
    ASSERT_NE(bound_texture(), 0);
    walk->deactivate(*batcher);
    EXPECT_EQ(bound_texture(), 0);
    EXPECT_EQ(program(), 0);
    EXPECT_FALSE(GLContext::enabled(GL_SCISSOR_TEST));
}

TEST_P(BatchStateTest, StrTracesBothStatesWhileLogging) {
    std::vector<std::string> lines;
    loom::api::Debug::set_trace([&lines](const std::string& line, const loom::api::TracePosition&) {
        lines.push_back(line);
    });
    step(geometry({.depth = 2, .primitive_type = 4}));
    walk->str();
    EXPECT_TRUE(lines.empty());

    walk->log = true;
    walk->str();
    const std::vector<std::string> expected = {
        "\t+ BATCHSTATE LAST ", "\t\tdepth - 0",          "\t\ttexture - null",
        "\t\tshader - null",    "\t\tprimitive_type - 0", "\t\tclip - false",
        "\t- BATCHSTATE LAST",  "\t+ BATCHSTATE STATE",   "\t\tdepth - 2",
        "\t\ttexture - null",   "\t\tshader - null",      "\t\tprimitive_type - 4",
        "\t\tclip - false",     "\t- BATCHSTATE STATE",
    };
    EXPECT_EQ(lines, expected);
}

CELLARNIX_GL_PROFILES(BatchStateTest);

}  // namespace
