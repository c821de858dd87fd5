/*
 * Checks the render state cache, which forwards a GL request only when it differs from what the
 * cache believes GL holds. expect_request counts the GL calls that a request makes through
 * GLCalls, then queries GL to confirm it agrees with every value the cache remembers. The cases
 * cover capability toggles, depth testing tied to the configured depth, first requests against
 * GL's defaults, and the viewport flipped against the target height. They also cover null
 * framebuffers and renderbuffers standing for the renderer's defaults, programs and textures
 * compared as objects, and texture memory kept per unit for the whole process.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <source_location>
#include <variant>

#include "platform/text/Number.h"
#include "platform/types/StartupSettings.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Vector.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"
#include "tests/support/GLContext.h"

namespace {

using cellarnix::test::GLContext;
using opengl::GL;
using opengl::GLCalls;
using opengl::GLFramebuffer;
using opengl::GLProgram;
using opengl::GLRenderbuffer;
using opengl::GLTexture;
using pigment::RenderState;

// These are texture unit enums in the form activeTexture takes; unit1 is the unit after unit0.
constexpr int32_t unit0 = GL_TEXTURE0;
constexpr int32_t unit1 = GL_TEXTURE0 + 1;

class RenderStateTest : public cellarnix::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // What the renderer records when it is made: the bindings GL reports then.
        renderer_.default_fbo =
            GLFramebuffer::create(std::get<int32_t>(GL::getParameter(GL_FRAMEBUFFER_BINDING)));
        renderer_.default_rbo =
            GLRenderbuffer::create(std::get<int32_t>(GL::getParameter(GL_RENDERBUFFER_BINDING)));
        renderer_.target_size = pigment::Vector::create(64, 64);
        // Depth testing reads this config at each call, so it must exist before any enable.
        renderer_.core.config = std::make_shared<loom::types::StartupSettings>();
        // The state is made last, after every renderer field it uses is in place.
        state_ = std::make_unique<RenderState>(renderer_);
    }

    RenderState& state() { return *state_; }
    pigment::Renderer& renderer() { return renderer_; }

    // Runs one request through the cache, checks how many GL calls reached GL, and that GL
    // then reports exactly what the cache believes.
    void expect_request(uint64_t gl_calls, const std::function<void()>& step,
                        std::source_location where = std::source_location::current()) {
        // The default argument captures the caller's line, so a failure names the request and not
        // this helper.
        SCOPED_TRACE(testing::Message() << "request at line " << where.line());
        uint64_t before = GLCalls::calls();
        step();
        // This counts every GL entry point through GLCalls, not only the one the request is about.
        EXPECT_EQ(GLCalls::calls() - before, gl_calls);
        expect_gl_matches(state());
    }

    static void expect_gl_matches(const RenderState& state) {
        EXPECT_EQ(GLContext::enabled(GL_CULL_FACE), state.cull_face());
        EXPECT_EQ(GLContext::enabled(GL_DEPTH_TEST), state.depth_test());
        // -1 means no depth function has gone through the cache yet, so there is nothing to
        // compare.
        if (state.depth_func() != -1) {
            EXPECT_EQ(GLContext::integer(GL_DEPTH_FUNC), state.depth_func());
        }
        EXPECT_EQ(GLContext::integer(GL_DEPTH_WRITEMASK) == GL_TRUE, state.last_depth_mask());
        GLfloat line_width = 0;
        glGetFloatv(GL_LINE_WIDTH, &line_width);
        EXPECT_EQ(line_width, state.last_line_width());

        const auto& rect = state.last_viewport();
        // The check is skipped while the remembered target height is 0. Otherwise GL holds the
        // rectangle flipped, with y = target height - (y + h) and each part truncated to int.
        if (state.view_target_h() != 0) {
            using loom::text::to_int32;
            std::array<int32_t, 4> expected = {
                to_int32(rect.x()), to_int32(state.view_target_h() - (rect.y() + rect.h())),
                to_int32(rect.w()), to_int32(rect.h())};
            EXPECT_EQ(GLContext::integers4(GL_VIEWPORT), expected);
        }

        EXPECT_EQ(GLContext::integer(GL_CURRENT_PROGRAM), GLProgram::toInt(state.used_program()));
        const auto& renderer = state.renderer();
        // A null current framebuffer or renderbuffer means the renderer's default is bound.
        const auto& fbo = state.current_fbo() ? state.current_fbo() : renderer.default_fbo;
        EXPECT_EQ(GLContext::integer(GL_FRAMEBUFFER_BINDING), GLFramebuffer::toInt(fbo));
        const auto& rbo = state.current_rbo() ? state.current_rbo() : renderer.default_rbo;
        EXPECT_EQ(GLContext::integer(GL_RENDERBUFFER_BINDING), GLRenderbuffer::toInt(rbo));

        // -1 means the active unit has not yet been chosen through the cache.
        if (state.active_texture() != -1) {
            EXPECT_EQ(GLContext::integer(GL_ACTIVE_TEXTURE), state.active_texture());
        }
        // Only units 0 to 3 are compared, and only where the process-wide memory holds a texture.
        for (int32_t unit = 0; unit < 4; ++unit) {
            if (auto texture = RenderState::bound_texture_2D(GL_TEXTURE0 + unit)) {
                EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, unit),
                          GLTexture::toInt(*texture))
                    << "2D texture on unit " << unit;
            }
            if (auto texture = RenderState::bound_texture_cube(GL_TEXTURE0 + unit)) {
                EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_CUBE_MAP, unit),
                          GLTexture::toInt(*texture))
                    << "cube texture on unit " << unit;
            }
        }
    }

private:
    // It is declared before state_, so the state made from it is destroyed first.
    pigment::Renderer renderer_;
    std::unique_ptr<RenderState> state_;
};

TEST_P(RenderStateTest, CullingIsSwitchedOnlyOnChange) {
    // The first enable reaches GL and a repeat is skipped; the same holds for disable.
    expect_request(1, [&] { state().enable(GL_CULL_FACE); });
    EXPECT_TRUE(state().cull_face());
    expect_request(0, [&] { state().enable(GL_CULL_FACE); });
    expect_request(1, [&] { state().disable(GL_CULL_FACE); });
    expect_request(0, [&] { state().disable(GL_CULL_FACE); });

    // Other capabilities are not the cache's.
    expect_request(0, [&] { state().enable(GL_BLEND); });
    expect_request(0, [&] { state().disable(GL_SCISSOR_TEST); });
    EXPECT_FALSE(GLContext::enabled(GL_BLEND));
}

TEST_P(RenderStateTest, DepthTestingFollowsTheConfiguredDepth) {
    // Only a depth above 0 turns depth testing on.
    int32_t& depth = renderer().core.config->render.depth;
    for (int32_t off : {0, -8}) {
        SCOPED_TRACE(off);
        depth = off;
        // With a depth of 0 or -8 the enable is dropped: there is no call, and the cache stays
        // off.
        expect_request(0, [&] { state().enable(GL_DEPTH_TEST); });
        EXPECT_FALSE(state().depth_test());
    }

    depth = 24;
    expect_request(1, [&] { state().enable(GL_DEPTH_TEST); });
    EXPECT_TRUE(state().depth_test());
    expect_request(0, [&] { state().enable(GL_DEPTH_TEST); });

    // The configuration is read at every call.
    depth = 0;
    uint64_t before = GLCalls::calls();
    state().disable(GL_DEPTH_TEST);
    EXPECT_EQ(GLCalls::calls(), before);
    EXPECT_TRUE(state().depth_test());

    depth = 1;
    // Any depth above 0 lets the disable through.
    expect_request(1, [&] { state().disable(GL_DEPTH_TEST); });
}

TEST_P(RenderStateTest, FirstRequestsSkipOnlyWhatEqualsGLsDefaults) {
    // Line width and depth mask start at GL's defaults of 1 and true, so equal requests are
    // skipped. Depth function and active unit start unknown, so their first request always goes
    // out.
    expect_request(0, [&] { state().lineWidth(1.0); });
    expect_request(0, [&] { state().depthMask(true); });
    // GL's own default is GL_LESS, but the cache does not assume it.
    expect_request(1, [&] { state().depth_function(GL_LESS); });
    expect_request(1, [&] { state().activeTexture(unit0); });

    expect_request(0, [&] { state().depth_function(GL_LESS); });
    expect_request(1, [&] { state().depth_function(GL_LEQUAL); });
    expect_request(1, [&] { state().depthMask(false); });
    expect_request(0, [&] { state().depthMask(false); });
    expect_request(1, [&] { state().lineWidth(2.0); });
    expect_request(0, [&] { state().lineWidth(2.0); });
    expect_request(1, [&] { state().activeTexture(unit1); });
    expect_request(0, [&] { state().activeTexture(unit1); });
}

// Worked case: target 640 with (10, 20, 100, 50) gives y = 640 - (20 + 50) = 570, and the same
// rectangle again is skipped.
TEST_P(RenderStateTest, ViewportIsFlippedAgainstTheTargetHeight) {
    struct Case {
        double target_h;
        double x, y, w, h;
        uint64_t gl_calls;
        std::array<int32_t, 4> gl_viewport;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With target 100, (10, 20, -5, 30) gives y = 100 - 50 = 50 and width 0. A height of -10 still
    // enters the flip as -10, so y = 100 - (0 - 10) = 110.
    const Case cases[] = {
        {640, 0, 0, 960, 640, 1, {0, 0, 960, 640}},
        {640, 10, 20, 100, 50, 1, {10, 570, 100, 50}},
        {640, 10, 20, 100, 50, 0, {10, 570, 100, 50}},
        // Another target height issues the same rectangle again.
        {320, 10, 20, 100, 50, 1, {10, 250, 100, 50}},
        // Truncation toward zero: a flipped y of -0.5 becomes 0.
        {100, 10.9, 50.5, 20.7, 50, 1, {10, 0, 20, 50}},
        // NaN never equals what was remembered, so it always reaches GL (as 0).
        {100, nan, 0, 10, 10, 1, {0, 90, 10, 10}},
        {100, nan, 0, 10, 10, 1, {0, 90, 10, 10}},
        // GL refuses a negative size: an empty box goes instead.
        {100, 10, 20, -5, 30, 1, {10, 50, 0, 30}},
        {100, 0, 0, 10, -10, 1, {0, 110, 10, 0}},
        {100, 0, 0, nan, 10, 1, {0, 90, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target_h << ", " << c.x << " " << c.y
                                        << " " << c.w << " " << c.h);
        renderer().target_size->set_y(c.target_h);
        // Only Viewport calls are counted here.
        uint64_t before = GLCalls::calls(GLCalls::Entry::Viewport);
        state().viewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::Viewport) - before, c.gl_calls);
        EXPECT_EQ(GLContext::integers4(GL_VIEWPORT), c.gl_viewport);
    }
}

// Framebuffers and renderbuffers: null stands for the renderer's default, which here is a
// real object, so that binding it cannot pass for binding name 0.
template <class Handle>
struct TargetKind {
    const char* name;
    // This is the renderer member that holds the default this kind falls back to.
    Handle pigment::Renderer::*default_handle;
    void (RenderState::*bind)(const Handle&);
    // This makes a new GL name of this kind.
    int32_t (*create)();
    uint32_t binding;
};

template <class Handle>
void expect_null_stands_for_the_default(RenderState& state, pigment::Renderer& renderer,
                                        const TargetKind<Handle>& kind) {
    SCOPED_TRACE(kind.name);
    auto bind = [&](const Handle& handle) { (state.*kind.bind)(handle); };
    auto gl_calls = [&](const Handle& handle) {
        uint64_t before = GLCalls::calls();
        bind(handle);
        return GLCalls::calls() - before;
    };
    // These are two real objects: one installed as the renderer's default, the other used as a
    // separate target.
    Handle defaults = Handle::create(kind.create());
    renderer.*kind.default_handle = defaults;
    Handle target = Handle::create(kind.create());

    // Nothing remembered and null count as the same.
    EXPECT_EQ(gl_calls(Handle()), 0u);

    // A new target reaches GL once, and binding it again is skipped.
    EXPECT_EQ(gl_calls(target), 1u);
    EXPECT_EQ(GLContext::integer(kind.binding), Handle::toInt(target));
    EXPECT_EQ(gl_calls(target), 0u);

    EXPECT_EQ(gl_calls(Handle()), 1u);
    EXPECT_EQ(GLContext::integer(kind.binding), Handle::toInt(defaults));
    // The remembered handle is the default now, not null: null binds again.
    EXPECT_EQ(gl_calls(Handle()), 1u);
    // Binding the default by its own handle now matches what is remembered.
    EXPECT_EQ(gl_calls(defaults), 0u);
    EXPECT_EQ(GLContext::integer(kind.binding), Handle::toInt(defaults));

    // Same name, other handle: compared as objects.
    EXPECT_EQ(gl_calls(Handle::create(Handle::toInt(target))), 1u);
    EXPECT_EQ(GLContext::integer(kind.binding), Handle::toInt(target));
}

// The same sequence runs for both kinds, followed by a full comparison of GL with the cache.
TEST_P(RenderStateTest, NullFramebufferAndRenderbufferStandForTheDefaults) {
    expect_null_stands_for_the_default(
        state(), renderer(),
        TargetKind<GLFramebuffer>{"framebuffer", &pigment::Renderer::default_fbo,
                                  &RenderState::bindFramebuffer, GL::createFramebuffer,
                                  GL_FRAMEBUFFER_BINDING});
    expect_null_stands_for_the_default(
        state(), renderer(),
        TargetKind<GLRenderbuffer>{"renderbuffer", &pigment::Renderer::default_rbo,
                                   &RenderState::bindRenderbuffer, GL::createRenderbuffer,
                                   GL_RENDERBUFFER_BINDING});
    expect_gl_matches(state());
}

TEST_P(RenderStateTest, ProgramsCompareAsObjects) {
    GLuint name = context().link_white_program();
    GLProgram program = GLProgram::create(static_cast<int32_t>(name));

    // Nothing in use and a null program count as the same, so this request is skipped.
    expect_request(0, [&] { state().useProgram(GLProgram()); });
    expect_request(1, [&] { state().useProgram(program); });
    expect_request(0, [&] { state().useProgram(program); });
    // A new handle for the same program name still reaches GL.
    expect_request(1, [&] { state().useProgram(GLProgram::create(static_cast<int32_t>(name))); });
    expect_request(1, [&] { state().useProgram(GLProgram()); });
    expect_request(0, [&] { state().useProgram(GLProgram()); });
    // The program is deleted only after the cache has gone back to the null program.
    glDeleteProgram(name);
}

TEST_P(RenderStateTest, TexturesAreRememberedPerUnit) {
    GLTexture a = GLTexture::create(GL::createTexture());
    GLTexture b = GLTexture::create(GL::createTexture());
    GLTexture cube = GLTexture::create(GL::createTexture());

    // The first choice of unit always reaches GL, because the active unit starts unknown.
    expect_request(1, [&] { state().activeTexture(unit0); });
    expect_request(1, [&] { state().bindTexture2D(a); });
    expect_request(0, [&] { state().bindTexture2D(a); });

    // Unit 1 still holds name 0: the bind must reach GL although A was bound last.
    expect_request(1, [&] { state().activeTexture(unit1); });
    expect_request(1, [&] { state().bindTexture2D(a); });
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 1), GLTexture::toInt(a));
    // bindTexture with GL_TEXTURE_2D shares the 2D memory of bindTexture2D.
    expect_request(0, [&] { state().bindTexture(GL_TEXTURE_2D, a); });

    expect_request(1, [&] { state().activeTexture(unit0); });
    // Back on unit 0, A is still remembered there, so this bind is skipped.
    expect_request(0, [&] { state().bindTexture2D(a); });
    expect_request(1, [&] { state().bindTexture2D(b); });
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 0), GLTexture::toInt(b));
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 1), GLTexture::toInt(a));

    // Cube maps are remembered apart from 2D textures.
    expect_request(1, [&] { state().bindTexture(GL_TEXTURE_CUBE_MAP, cube); });
    // The cube bind and the 2D bind on the same unit do not disturb each other, so both repeat
    // requests are skipped.
    expect_request(0, [&] { state().bindTextureCube(cube); });
    expect_request(0, [&] { state().bindTexture2D(b); });
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_CUBE_MAP, 0), GLTexture::toInt(cube));

    // Null binds name 0; other texture types change nothing.
    expect_request(1, [&] { state().bindTexture2D(GLTexture()); });
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 0), 0);
    // 3D and 1D targets are dropped with no GL call.
    expect_request(0, [&] { state().bindTexture(GL_TEXTURE_3D, a); });
    expect_request(0, [&] { state().bindTexture(GL_TEXTURE_1D, a); });
}

// Before a unit is chosen through the cache, it cannot know where a bind lands: such binds
// always reach GL and make the cache forget every unit. The memory is process-wide, so a
// second render state must not trust what the first one remembered.
TEST_P(RenderStateTest, BindsOnAnUnknownUnitAreNeverSkipped) {
    GLTexture a = GLTexture::create(GL::createTexture());
    GLTexture b = GLTexture::create(GL::createTexture());

    // No unit has been chosen yet, so both binds reach GL and unit 0's memory stays empty.
    expect_request(1, [&] { state().bindTexture2D(a); });
    expect_request(1, [&] { state().bindTexture2D(a); });
    EXPECT_FALSE(RenderState::bound_texture_2D(unit0));

    expect_request(1, [&] { state().activeTexture(unit1); });
    expect_request(1, [&] { state().bindTexture2D(a); });
    // Once unit 1 is chosen, a repeat bind there is skipped.
    expect_request(0, [&] { state().bindTexture2D(a); });

    // GL's active unit is still 1 when another render state starts.
    RenderState second(renderer());
    uint64_t before = GLCalls::calls();
    second.bindTexture2D(b);
    // The bind reaches GL and lands on unit 1, the unit GL still has active.
    EXPECT_EQ(GLCalls::calls() - before, 1u);
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 1), GLTexture::toInt(b));

    second.activeTexture(unit1);
    before = GLCalls::calls(GLCalls::Entry::BindTexture);
    // The earlier unknown-unit bind made the cache forget every unit, so A is bound again even on
    // a known unit.
    second.bindTexture2D(a);
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::BindTexture) - before, 1u);
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 1), GLTexture::toInt(a));
    expect_gl_matches(second);

    // A unit past the remembered ones is not tracked either.
    second.activeTexture(GL_TEXTURE0 + 40);
    before = GLCalls::calls(GLCalls::Entry::BindTexture);
    second.bindTexture2D(a);
    second.bindTexture2D(a);
    // Unit 40 lies beyond the tracked units, so both binds reach GL, and unit 1's memory is
    // cleared as it is for an unknown unit.
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::BindTexture) - before, 2u);
    EXPECT_FALSE(RenderState::bound_texture_2D(unit1));
    expect_gl_matches(second);
}

// This instantiates the TEST_P cases above for the profiles the macro names.
CELLARNIX_GL_PROFILES(RenderStateTest);

}  // namespace
