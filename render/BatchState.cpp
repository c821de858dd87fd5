/*
 * Drives the per-geometry render state of one batcher walk. For each geometry, update compares its
 * state with the one in force and with the one the pending vertices were collected in, and reports
 * whether they must be drawn first. activate then pushes texture, shader and scissor to GL,
 * skipping each one when the object or value matches what this walk applied last. deactivate
 * unbinds what the walk left bound. The cached last_* fields and the dirty flag tie the three
 * calls to that order.
 */
#include "render/BatchState.h"

#include <GL/glew.h>

#include <source_location>

#include "platform/api/Debug.h"
#include "render/Batcher.h"
#include "render/DefaultShaders.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/detail/GLBox.h"
#include "render/geometry/Geometry.h"
#include "render/opengl/GLCalls.h"
#include "utilities/base/DebugError.h"

namespace pigment {

using opengl::GLCalls;

namespace {

// Sends trace lines to the platform debug output, tagged with the calling line in this file
// through std::source_location.
void trace(const std::string& line, std::source_location where = std::source_location::current()) {
    loom::api::Debug::trace(
        line, {"BatchState", static_cast<int>(where.line()), "pigment.BatchState", "str"});
}

}  // namespace

// The constructor is private, so instances are made only here and are held by shared_ptr.
BatchStatePtr BatchState::create(Batcher& batcher) {
    return BatchStatePtr(new BatchState(batcher));
}

// Keeps the batcher's renderer from the start so that deactivate has a fallback.
BatchState::BatchState(Batcher& batcher)
    : batcher(&batcher),
      geom_state(geometry::GeometryState::create()),
      last_geom_state(geometry::GeometryState::create()),
      renderer_(batcher.renderer) {}

bool BatchState::update(const geometry::Geometry& geometry) {
    // A run of geometry in one state: both states already hold its values and
    // the copying below would change nothing.
    const bool in_run = !first_ && last_geom_state->dirty &&
                        geom_state->same_values(*geometry.state) &&
                        last_geom_state->same_values(*geom_state);
    // Otherwise the current state is copied into `last_geom_state` before the new geometry's
    // values are merged in, so the pair describes before and after this geometry.
    if (!in_run) {
        geom_state->clone_onto(*last_geom_state);
        geom_state->update(*geometry.state);
    }
    if (first_) {
        // GL holds whatever the last walk or anyone else left: apply this state in full.
        first_ = false;
        geom_state->dirty = true;
    }
    // The pair shifts only on clipped geometry. For example, geometries clipped by rectangles R1
    // and then R2 return true on the second even when the state values are equal.
    if (geom_state->clip()) {
        last_clip_rect = clip_rect;
        clip_rect = geometry.get_clip_rect();
    }
    return geom_state->dirty || clip_rect != last_clip_rect;
}

// Texture and shader are pushed only when the state is dirty, but the scissor on every call,
// because a rectangle may have moved in place. clean comes last so that both apply steps still see
// the dirty state.
void BatchState::activate(Batcher& batcher_) {
    if (geom_state->dirty) {
        apply_texture(batcher_);
        apply_shader(batcher_);
    }
    apply_clip(batcher_);
    geom_state->clean();
}

void BatchState::apply_texture(Batcher& batcher_) {
    const std::shared_ptr<Texture>& texture = geom_state->texture();
    // With no texture, the empty texture is bound and the cache is forgotten, so the next textured
    // geometry binds again even if it uses the texture bound before.
    if (!texture) {
        Renderer::state_of(batcher_.renderer).bindTexture2D(opengl::GLTexture());
        last_texture = nullptr;
        last_texture_id = std::nullopt;
        return;
    }
    // Compared as objects: two textures may share an id.
    if (texture == last_texture) return;
    last_texture = texture;
    last_texture_id = texture->id;
    // A texture object without a GL texture is remembered but not bound.
    if (texture->texture) texture->bind(Renderer::state_of(batcher_.renderer));
}

void BatchState::apply_shader(Batcher& batcher_) {
    // The batcher's own shader wins over the state's, and the state's wins over the renderer
    // default.
    std::shared_ptr<Shader> shader = batcher_.shader ? batcher_.shader : active_shader();
    kiln::DebugError::assert_not_null(shader, "shader");
    int32_t program = opengl::GLProgram::toInt(shader->program);
    // An unchanged program skips both the uniforms and the activation. Two shaders sharing one
    // program, or two without one (0), count as the same.
    if (last_shader_id == program) return;
    batcher_.apply_default_uniforms(*shader);
    shader->activate(Renderer::state_of(batcher_.renderer));
    last_shader_id = program;
}

void BatchState::apply_clip(Batcher& batcher_) {
    // Unclipped geometry switches the scissor test off only if this walk switched it on.
    if (!geom_state->clip()) {
        if (is_clipping) {
            GLCalls::Disable(GL_SCISSOR_TEST);
            is_clipping = false;
        }
        return;
    }
    if (!is_clipping) {
        GLCalls::Enable(GL_SCISSOR_TEST);
        is_clipping = true;
    }
    // The box is the geometry's rectangle object, read now so that a rectangle changed in place
    // moves it; without one, the state's clip values, which the creation option or an earlier
    // rectangle filled. In pixels of the viewport GL draws through.
    kiln::DebugError::assert_not_null(batcher_.renderer, "batcher.renderer");
    const RenderState& gl = Renderer::state_of(batcher_.renderer);
    const detail::GLBox box =
        clip_rect
            ? gl.box_in_viewport(clip_rect->x(), clip_rect->y(), clip_rect->w(), clip_rect->h())
            : gl.box_in_viewport(geom_state->clip_x(), geom_state->clip_y(), geom_state->clip_w(),
                                 geom_state->clip_h());
    // An unchanged box skips the GL call. `scissor_` starts empty, so the first clipped geometry
    // always sets it.
    if (scissor_ == box) return;
    scissor_ = box;
    GLCalls::Scissor(box.x, box.y, box.w, box.h);
}

void BatchState::deactivate(Batcher& batcher) {
    // Falls back to the renderer kept at creation when the batcher has none left.
    RenderState& state = Renderer::state_of(batcher.renderer ? batcher.renderer : renderer_);
    // The texture is unbound only if the last texture step bound one; the program is always reset
    // to none.
    if (last_texture) state.bindTexture2D(opengl::GLTexture());
    state.useProgram(opengl::GLProgram());
    if (is_clipping) GLCalls::Disable(GL_SCISSOR_TEST);
}

std::shared_ptr<Shader> BatchState::active_shader() const {
    // The state's own shader comes first. The renderer default depends only on whether a texture
    // is set.
    if (geom_state->shader()) return geom_state->shader();
    return Renderer::default_shader(geom_state->texture() != nullptr);
}

void BatchState::str() const {
    // Does nothing unless `log` is set.
    if (!log) return;
    trace("\t+ BATCHSTATE LAST ");
    for (const std::string& line : last_geom_state->value_lines()) trace(line);
    trace("\t- BATCHSTATE LAST");
    trace("\t+ BATCHSTATE STATE");
    for (const std::string& line : geom_state->value_lines()) trace(line);
    trace("\t- BATCHSTATE STATE");
}

}  // namespace pigment
