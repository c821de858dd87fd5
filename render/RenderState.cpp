#include "render/RenderState.h"

#include <GL/glew.h>

#include <array>

#include "platform/ProcessState.h"
#include "render/Renderer.h"
#include "render/detail/GLBox.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using opengl::GLCalls;

namespace {

// Texture units whose bindings are remembered; binds on others always reach GL.
constexpr int32_t remembered_units = 32;

// The texture bound on each unit for one texture type. An empty slot is unknown; a slot that
// holds a null handle knows that name 0 is bound, as on every unit of a new context.
struct UnitTextures {
    std::array<std::optional<opengl::GLTexture>, remembered_units> slots;

    UnitTextures() { slots.fill(opengl::GLTexture()); }

    // The slot of a unit enum, or -1 for a unit that is not remembered.
    static int64_t index_of(int32_t unit) {
        int64_t index = int64_t{unit} - GL_TEXTURE0;
        return index >= 0 && index < remembered_units ? index : -1;
    }

    std::optional<opengl::GLTexture> at(int32_t unit) const {
        int64_t index = index_of(unit);
        if (index < 0) return std::nullopt;
        return slots[static_cast<size_t>(index)];
    }

    // Whether binding `texture` on `unit` must reach GL; remembers it when so.
    bool change(int32_t unit, const opengl::GLTexture& texture) {
        int64_t index = index_of(unit);
        if (index < 0) {
            // No unit chosen through the cache yet, or one that is not remembered: the bind
            // may land on any unit, so nothing remembered can be trusted any more.
            slots.fill(std::nullopt);
            return true;
        }
        auto& slot = slots[static_cast<size_t>(index)];
        if (slot && *slot == texture) return false;
        slot = texture;
        return true;
    }
};

// GL keeps texture bindings per context, and the process has one.
UnitTextures& bound_2D() {
    static UnitTextures bound;
    return bound;
}

UnitTextures& bound_cube() {
    static UnitTextures bound;
    return bound;
}

const bool registered = (loom::ProcessState::on_reset([] {
                             bound_2D() = UnitTextures();
                             bound_cube() = UnitTextures();
                         }),
                         true);

// Binds `requested` on `target` unless it is `current`; null stands for `defaults`, and the
// handle that was bound is remembered (so a later null binds the defaults again).
template <class Handle>
void bind_target(const Handle& requested, Handle& current, const Handle& defaults,
                 void (*bind)(uint32_t, uint32_t), uint32_t target) {
    if (requested == current) return;
    const Handle& resolved = requested ? requested : defaults;
    bind(target, static_cast<uint32_t>(Handle::toInt(resolved)));
    current = resolved;
}

void bind_texture(UnitTextures& bound, int32_t unit, uint32_t target,
                  const opengl::GLTexture& texture) {
    if (!bound.change(unit, texture)) return;
    GLCalls::BindTexture(target, static_cast<uint32_t>(opengl::GLTexture::toInt(texture)));
}

}  // namespace

RenderState::RenderState(Renderer& renderer)
    : renderer_(&renderer), viewport_(Rectangle::create(0, 0, 0, 0)) {
    (void)registered;
}

void RenderState::set_capability(int32_t capability, bool on) {
    bool* flag = nullptr;
    if (capability == GL_CULL_FACE) {
        flag = &cull_face_;
    } else if (capability == GL_DEPTH_TEST) {
        if (!renderer_->depth_gt0()) return;
        flag = &depth_test_;
    } else {
        return;
    }
    if (*flag == on) return;
    *flag = on;
    if (on) {
        GLCalls::Enable(static_cast<uint32_t>(capability));
    } else {
        GLCalls::Disable(static_cast<uint32_t>(capability));
    }
}

void RenderState::enable(int32_t capability) {
    set_capability(capability, true);
}

void RenderState::disable(int32_t capability) {
    set_capability(capability, false);
}

void RenderState::depth_function(int32_t func) {
    if (func == depth_func_) return;
    depth_func_ = func;
    GLCalls::DepthFunc(static_cast<uint32_t>(func));
}

void RenderState::viewport(double x, double y, double w, double h) {
    double target_h = renderer_->target_height();
    // NaN compares unequal, so it always passes on.
    if (x == viewport_->x() && y == viewport_->y() && w == viewport_->w() && h == viewport_->h() &&
        target_h == view_target_h_) {
        return;
    }
    viewport_->set_x(x);
    viewport_->set_y(y);
    viewport_->set_w(w);
    viewport_->set_h(h);
    view_target_h_ = target_h;
    // A negative size reaches GL as 0.
    const detail::GLBox box = detail::gl_box(x, y, w, h, target_h);
    GLCalls::Viewport(box.x, box.y, box.w, box.h);
}

detail::GLBox RenderState::box_in_viewport(double x, double y, double w, double h) const {
    return detail::gl_box(viewport_->x() + x, viewport_->y() + y, w, h, view_target_h_);
}

void RenderState::bindFramebuffer(const opengl::GLFramebuffer& framebuffer) {
    bind_target(framebuffer, current_fbo_, renderer_->default_fbo, GLCalls::BindFramebuffer,
                GL_FRAMEBUFFER);
}

void RenderState::bindRenderbuffer(const opengl::GLRenderbuffer& renderbuffer) {
    bind_target(renderbuffer, current_rbo_, renderer_->default_rbo, GLCalls::BindRenderbuffer,
                GL_RENDERBUFFER);
}

void RenderState::useProgram(const opengl::GLProgram& program) {
    if (program == used_program_) return;
    used_program_ = program;
    GLCalls::UseProgram(static_cast<uint32_t>(opengl::GLProgram::toInt(program)));
}

void RenderState::activeTexture(int32_t unit) {
    if (unit == active_texture_) return;
    active_texture_ = unit;
    GLCalls::ActiveTexture(static_cast<uint32_t>(unit));
}

void RenderState::bindTexture(int32_t type, const opengl::GLTexture& texture) {
    if (type == GL_TEXTURE_2D) {
        bindTexture2D(texture);
    } else if (type == GL_TEXTURE_CUBE_MAP) {
        bindTextureCube(texture);
    }
}

void RenderState::bindTexture2D(const opengl::GLTexture& texture) {
    bind_texture(bound_2D(), active_texture_, GL_TEXTURE_2D, texture);
}

void RenderState::bindTextureCube(const opengl::GLTexture& texture) {
    bind_texture(bound_cube(), active_texture_, GL_TEXTURE_CUBE_MAP, texture);
}

void RenderState::lineWidth(double width) {
    if (width == last_line_width_) return;
    last_line_width_ = width;
    GLCalls::LineWidth(static_cast<float>(width));
}

void RenderState::depthMask(bool flag) {
    if (flag == last_depth_mask_) return;
    last_depth_mask_ = flag;
    GLCalls::DepthMask(flag ? GL_TRUE : GL_FALSE);
}

std::optional<opengl::GLTexture> RenderState::bound_texture_2D(int32_t unit) {
    return bound_2D().at(unit);
}

std::optional<opengl::GLTexture> RenderState::bound_texture_cube(int32_t unit) {
    return bound_cube().at(unit);
}

}  // namespace pigment
