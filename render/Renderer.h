#pragma once

#include "platform/types/Json.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

// STAND-IN for the renderer, which is not built yet: only what the render state cache reads
// from it. The full renderer replaces this file and keeps `default_fbo`, `default_rbo`,
// `target_height` and `depth_gt0`.
class Renderer {
  public:
    // What the state cache binds when it is asked for no framebuffer or renderbuffer.
    opengl::GLFramebuffer default_fbo;
    opengl::GLRenderbuffer default_rbo;

    // Height in pixels of the surface being drawn into: the render target's or the window's.
    double target_height() const { return stand_in_target_height; }

    // Whether the start-up configuration's `render.depth` is a number above 0, read afresh
    // at every call; a missing or non-numeric value is not.
    bool depth_gt0() const;

    // Stand-in values, set by whoever drives the stand-in.
    double stand_in_target_height = 0;
    loom::types::Json stand_in_render_depth;
};

}  // namespace pigment
