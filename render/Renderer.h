#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/BatcherOptions.h"
#include "render/DefaultShaders.h"
#include "render/opengl/GLHandle.h"

namespace loom::types {
struct StartupSettings;
}
namespace loom::systems::assets {
class AssetImage;
}

namespace pigment {

class BitmapFont;
class Batcher;
class Camera;
class Color;
class RenderPath;
class RenderState;
class RenderTexture;
class RendererStats;
class Shader;
class Vector;

// What the renderer is handed by the engine that makes it: the start-up configuration, whose
// render settings it reads afresh at each use, and the window's buffer swap. The renderer
// never reaches into the window layer itself.
struct RendererCore {
    std::shared_ptr<loom::types::StartupSettings> config;
    std::function<void()> swap_window;
};

// The entry to the renderer: the GL state cache, the default shaders, font, camera and
// batcher, the layer-ordered list of batchers that every frame draws, and the surface drawn
// into. `create` does the construction's GL work (recording the bound framebuffer and
// renderbuffer, one cleared and swapped frame); `init` makes everything else.
class Renderer : public std::enable_shared_from_this<Renderer> {
public:
    using AssetImagePtr = std::shared_ptr<loom::systems::assets::AssetImage>;

    // Construction with its GL work, on the current context. `font_asset` holds the decoded
    // page of the default font, or null when it could not be decoded.
    static std::shared_ptr<Renderer> create(RendererCore core, AssetImagePtr font_asset);

    // Only stores its arguments: a renderer that has touched no GL, as tests of the pieces
    // below it use.
    Renderer() = default;
    Renderer(RendererCore core, AssetImagePtr font_asset);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer() = default;

    // Kept sorted by `sort_batchers`.
    std::vector<std::shared_ptr<Batcher>> batchers;
    RendererCore core;
    std::shared_ptr<RenderState> state;
    // What the state cache binds when it is asked for no framebuffer or renderbuffer.
    opengl::GLFramebuffer default_fbo;
    opengl::GLRenderbuffer default_rbo;
    std::shared_ptr<DefaultShaders> shaders;
    // The "default batcher", on layer 1, drawn through `camera`.
    std::shared_ptr<Batcher> batcher;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<BitmapFont> font;
    AssetImagePtr font_asset;
    std::shared_ptr<RenderPath> render_path;
    std::shared_ptr<RenderPath> default_render_path;
    // The size in pixels of the surface drawn into: the target's, or the screen's.
    std::shared_ptr<Vector> target_size;
    bool should_clear = true;
    // While set, `process` does nothing.
    bool stop = false;
    std::shared_ptr<Color> clear_color;
    std::shared_ptr<RendererStats> stats;

    // Records the bound framebuffer and renderbuffer, then shows one cleared frame.
    void construct();
    virtual void init();
    // Clears the bound framebuffer to 0xff440b; releases nothing.
    virtual void destroy();

    // -1 when a draws before b: a lower layer, or the same layer and a lower sequence; else 1.
    static int32_t sort_batchers(const Batcher& a, const Batcher& b);
    void sort_batchers();
    virtual void add_batch(const std::shared_ptr<Batcher>& batcher);
    // Removes the first occurrence; nothing happens when it is absent.
    virtual void remove_batch(const std::shared_ptr<Batcher>& batcher);
    virtual std::shared_ptr<Batcher> create_batcher(BatcherOptions& options);
    std::shared_ptr<Batcher> create_batcher(BatcherOptions&& options = {});

    // Clears whatever framebuffer is bound; null clears to `clear_color`.
    virtual void clear(const std::shared_ptr<Color>& color = nullptr);
    virtual void blend_mode(int32_t src = 0x0302, int32_t dst = 0x0303);
    virtual void blend_equation(int32_t equation = 0x8006);
    // Whether blending with the function and equation set through this renderer gives back
    // the source colour wherever the source's alpha is 1, so that an opaque draw may skip it.
    bool blending_keeps_opaque() const;
    // The window's new size, unless a render target is set.
    virtual void internal_resized(int32_t width, int32_t height);
    // Draws one frame into the bound framebuffer; the caller swaps.
    virtual void process();

    std::shared_ptr<RenderTexture> get_target() const { return target_; }
    // Switches the surface that batchers draw into; null is the window.
    virtual std::shared_ptr<RenderTexture> set_target(std::shared_ptr<RenderTexture> target);

    virtual void create_default_shaders();
    virtual void create_default_font();

    // Height in pixels of the surface being drawn into (0 before `init`).
    double target_height() const;
    // Whether the configuration's `render.depth` is above 0, read afresh at every call.
    bool depth_gt0() const;
    // Whether the configuration asks for the core profile, read afresh.
    bool is_core() const;

    // The default program for geometry without a shader of its own.
    static std::shared_ptr<Shader> default_shader(bool textured);

    // The state cache of the engine's one renderer (`Services::renderer`), through which
    // cameras switch culling and depth testing and shaders and textures bind; both must exist.
    static RenderState& engine_state();
    // The state cache of `renderer`, which batchers and cameras pass as the renderer they
    // belong to; both must exist (the texts name the engine's, the usual owner).
    static RenderState& state_of(Renderer* renderer);

private:
    std::shared_ptr<RenderTexture> target_;
    // What `init`, `blend_mode` and `blend_equation` last handed to GL.
    int32_t blend_src_ = 0x0302;
    int32_t blend_dst_ = 0x0303;
    int32_t blend_equation_ = 0x8006;
};

}  // namespace pigment
