#pragma once

#include <memory>

#include "platform/types/Json.h"
#include "render/DefaultShaders.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

class RenderState;

// STAND-IN for the renderer, which is not built yet: only what the state cache, shaders,
// textures and render textures read from it. The full renderer replaces this file and keeps
// `default_fbo`, `default_rbo`, `state`, `shaders`, `target_height`, `depth_gt0` and
// `engine_state`.
class Renderer {
public:
    // What the state cache binds when it is asked for no framebuffer or renderbuffer.
    opengl::GLFramebuffer default_fbo;
    opengl::GLRenderbuffer default_rbo;

    // The GL state cache; the full renderer makes it in its `init`.
    std::shared_ptr<RenderState> state;
    // The default programs and their sources; the full renderer builds them in its `init`.
    std::shared_ptr<DefaultShaders> shaders;

    // Height in pixels of the surface being drawn into: the render target's or the window's.
    double target_height() const { return stand_in_target_height; }

    // Whether the start-up configuration's `render.depth` is a number above 0, read afresh
    // at every call; a missing or non-numeric value is not.
    bool depth_gt0() const;

    // The state cache of the engine's one renderer (`kiln::Kiln::renderer`), through which
    // shaders and textures bind; both must exist.
    static RenderState& engine_state();

    // Stand-in values, set by whoever drives the stand-in.
    double stand_in_target_height = 0;
    loom::types::Json stand_in_render_depth;
};

}  // namespace pigment
