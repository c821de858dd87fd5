#pragma once

#include <cstdint>
#include <optional>

#include "render/Rectangle.h"
#include "render/detail/GLBox.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

class Renderer;

// The GL state that changes often while a frame is drawn, filtered: each operation remembers
// what it last handed to GL and calls GL only when the request differs. It knows only what
// went through it; GL state changed directly elsewhere is not seen. Handles compare by
// identity, not by GL name.
class RenderState {
public:
    // The renderer outlives its state cache.
    explicit RenderState(Renderer& renderer);

    // GL_CULL_FACE, and GL_DEPTH_TEST while the configuration asks for a depth buffer; every
    // other capability is ignored.
    void enable(int32_t capability);
    void disable(int32_t capability);

    void depth_function(int32_t func);

    // A rectangle with a top-left origin, handed to GL flipped against the current target
    // height, each value truncated toward zero; a negative or NaN size goes as 0 (see
    // `detail::gl_box`).
    void viewport(double x, double y, double w, double h);
    // The rectangle (x, y, w, h), in pixels of the viewport last handed to GL down from its
    // top-left, as GL's box in the target that viewport was flipped against. Boxes that cut
    // inside the viewport (scissors) come from here, not from the camera that asked for the
    // viewport: code run between the two may have moved the camera or switched the target, and
    // GL still draws through the viewport it was given.
    detail::GLBox box_in_viewport(double x, double y, double w, double h) const;

    // Null stands for the renderer's default framebuffer (renderbuffer).
    void bindFramebuffer(const opengl::GLFramebuffer& framebuffer);
    void bindRenderbuffer(const opengl::GLRenderbuffer& renderbuffer);

    // Null stands for program 0.
    void useProgram(const opengl::GLProgram& program);

    // GL_TEXTURE0 plus the unit number.
    void activeTexture(int32_t unit);

    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP; any other type does nothing.
    void bindTexture(int32_t type, const opengl::GLTexture& texture);
    // Binds on the active unit; null binds name 0.
    void bindTexture2D(const opengl::GLTexture& texture);
    void bindTextureCube(const opengl::GLTexture& texture);

    void lineWidth(double width);
    void depthMask(bool flag);

    // What the cache believes GL holds.
    Renderer& renderer() const { return *renderer_; }
    bool cull_face() const { return cull_face_; }
    bool depth_test() const { return depth_test_; }
    int32_t depth_func() const { return depth_func_; }
    const Rectangle& last_viewport() const { return *viewport_; }
    double view_target_h() const { return view_target_h_; }
    const opengl::GLFramebuffer& current_fbo() const { return current_fbo_; }
    const opengl::GLRenderbuffer& current_rbo() const { return current_rbo_; }
    const opengl::GLProgram& used_program() const { return used_program_; }
    int32_t active_texture() const { return active_texture_; }
    double last_line_width() const { return last_line_width_; }
    bool last_depth_mask() const { return last_depth_mask_; }

    // The texture remembered on a unit (GL_TEXTURE0 plus its number), process-wide since the
    // process has one context; none when the cache cannot know it.
    static std::optional<opengl::GLTexture> bound_texture_2D(int32_t unit);
    static std::optional<opengl::GLTexture> bound_texture_cube(int32_t unit);

private:
    void set_capability(int32_t capability, bool on);

    Renderer* renderer_;
    bool cull_face_ = false;
    bool depth_test_ = false;
    // Made once and updated in place.
    RectanglePtr viewport_;
    double view_target_h_ = 0;
    // -1 matches no GL enum, so the first request always reaches GL.
    int32_t depth_func_ = -1;
    opengl::GLFramebuffer current_fbo_;
    opengl::GLRenderbuffer current_rbo_;
    opengl::GLProgram used_program_;
    int32_t active_texture_ = -1;
    // GL's own defaults, so a first request for these is skipped.
    double last_line_width_ = 1.0;
    bool last_depth_mask_ = true;
};

}  // namespace pigment
