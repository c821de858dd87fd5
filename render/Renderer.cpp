/*
 * Drives GL rendering for the engine. `create` makes a renderer and does the GL work of
 * construction. `init` then builds the state cache, camera, render path, the three default shader
 * programs, the default batcher and font, and sets up depth and blending. Batchers sit in a vector
 * ordered by layer and then sequence, and each frame `process` hands that vector to the current
 * render path. The blend settings are mirrored in private fields so `blending_keeps_opaque` can
 * answer without querying GL, and the static helpers reach the engine's renderer through
 * `Services`.
 */
#include "render/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "utilities/base/DebugError.h"
#include "platform/embedded/Embedded.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/types/ImageData.h"
#include "platform/types/Json.h"
#include "platform/types/StartupSettings.h"
#include "render/Batcher.h"
#include "render/BitmapFont.h"
#include "render/Camera.h"
#include "render/Color.h"
#include "render/RenderPath.h"
#include "render/RenderState.h"
#include "render/RenderTexture.h"
#include "render/RendererStats.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using kiln::DebugError;
using opengl::GL;
using opengl::GLCalls;

namespace {

// Reads one integer GL query; an answer that is not an int32_t alternative of the variant gives 0.
int32_t integer_parameter(int32_t pname) {
    opengl::GLParameter answer = GL::getParameter(pname);
    const int32_t* value = std::get_if<int32_t>(&answer);
    return value ? *value : 0;
}

// Every screen size read in this file comes through here, so `Services::screen` must be set before
// `init` or `set_target(nullptr)`.
const ScreenSize& screen() {
    DebugError::assert_not_null(Services::screen, "Kiln.screen");
    return *Services::screen;
}

// A missing resource fails the assertion instead of yielding an empty string.
std::string embedded_text(const char* name) {
    auto text = loom::embedded::text(name);
    DebugError::assert_that(text.has_value(), "embedded resource", name);
    return *text;
}

}  // namespace

// Two steps: the renderer is already owned by a shared_ptr when `construct` runs its GL calls,
// while the constructor alone only stores its arguments.
std::shared_ptr<Renderer> Renderer::create(RendererCore core, AssetImagePtr font_asset) {
    auto renderer = std::make_shared<Renderer>(std::move(core), std::move(font_asset));
    renderer->construct();
    return renderer;
}

Renderer::Renderer(RendererCore core_, AssetImagePtr font_asset_)
    : core(std::move(core_)), font_asset(std::move(font_asset_)) {}

void Renderer::construct() {
    // The bindings current at creation are taken as the window's own framebuffer and renderbuffer.
    default_fbo = opengl::GLFramebuffer::create(integer_parameter(GL_FRAMEBUFFER_BINDING));
    default_rbo = opengl::GLRenderbuffer::create(integer_parameter(GL_RENDERBUFFER_BINDING));
    GLCalls::ClearDepth(1.0);
    GLCalls::ClearColor(0, 0, 0, 1);
    // Clearing, swapping, then clearing again leaves both the shown buffer and the next one to
    // draw into cleared when the window is double-buffered; without a swap function only the bound
    // buffer is cleared, twice.
    GLCalls::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (core.swap_window) core.swap_window();
    GLCalls::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::init() {
    // The state cache is made before anything below binds through it, such as the depth setup.
    state = std::make_shared<RenderState>(*this);
    clear_color = Color::create();
    clear_color->from_int(0x1a1a1a);
    stats = std::make_shared<RendererStats>();
    batchers.clear();
    // Starts at the screen's size; `set_target` and `internal_resized` change it later.
    target_size = Vector::create(screen().w(), screen().h());
    CameraOptions camera_options = Camera::default_camera_options();
    camera_options.renderer = this;
    camera = Camera::create(camera_options);
    // Both fields point at one path, so `default_render_path` keeps it reachable after
    // `render_path` is replaced.
    render_path = default_render_path = std::make_shared<RenderPath>(*this);
    create_default_shaders();

    // Layer 1 is below the layer 2 that `create_batcher` gives by default, so this batcher sorts
    // before those.
    batcher = Batcher::create(this, "default batcher");
    batcher->set_layer(1);
    add_batch(batcher);

    create_default_font();

    // Depth testing is switched on only when the configuration asks for depth; LEQUAL lets a
    // fragment at an equal depth replace what is there.
    if (depth_gt0()) {
        state->enable(GL_DEPTH_TEST);
        state->depth_function(GL_LEQUAL);
        GLCalls::ClearDepth(1.0);
    }
    GLCalls::Enable(GL_BLEND);
    // Goes through `blend_mode` rather than GLCalls so the pair that `blending_keeps_opaque` reads
    // matches what GL has.
    blend_mode(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::destroy() {
    clear(Color::create(1, 68.0 / 255, 11.0 / 255, 1));
}

// Example: layer 1 sequence 9 against layer 2 sequence 0 gives -1; layer 2 sequence 3 against
// layer 2 sequence 3 gives 1, so equal keys never report a before b.
int32_t Renderer::sort_batchers(const Batcher& a, const Batcher& b) {
    if (a.get_layer() < b.get_layer()) return -1;
    if (a.get_layer() == b.get_layer() && a.sequence < b.sequence) return -1;
    return 1;
}

// Stable, so batchers with equal layer and sequence keep their relative order.
void Renderer::sort_batchers() {
    std::stable_sort(batchers.begin(), batchers.end(),
                     [](const std::shared_ptr<Batcher>& a, const std::shared_ptr<Batcher>& b) {
                         return sort_batchers(*a, *b) < 0;
                     });
}

// Relies on `batchers` already being in sorted order. Example: with layers [1, 2, 3], a new
// layer-2 batcher with a higher sequence than the existing one lands between 2 and 3.
void Renderer::add_batch(const std::shared_ptr<Batcher>& b) {
    DebugError::assert_not_null(b, "batcher");
    // The list is kept in order: the new batcher goes after every one that does not sort after
    // it, where a stable sort would have put it.
    auto at = std::upper_bound(batchers.begin(), batchers.end(), b,
                               [](const std::shared_ptr<Batcher>& a, const std::shared_ptr<Batcher>& c) {
                                   return sort_batchers(*a, *c) < 0;
                               });
    batchers.insert(at, b);
}

void Renderer::remove_batch(const std::shared_ptr<Batcher>& b) {
    // Matches by pointer identity, not by name or contents.
    auto at = std::find(batchers.begin(), batchers.end(), b);
    if (at != batchers.end()) batchers.erase(at);
}

// Fills unset options in place, so afterwards the caller's `options` shows the defaults: name
// "batcher", layer 2, a fresh camera of its own and 16384 vertices.
std::shared_ptr<Batcher> Renderer::create_batcher(BatcherOptions& options) {
    if (!options.name) options.name = "batcher";
    if (!options.layer) options.layer = 2;
    if (!options.camera) {
        CameraOptions camera_options = Camera::default_camera_options();
        camera_options.renderer = this;
        options.camera = Camera::create(camera_options);
    }
    if (!options.max_verts) options.max_verts = 16384;

    auto made = Batcher::create(this, *options.name, *options.max_verts);
    made->view = *options.camera;
    made->set_layer(*options.layer);
    // The layer is set before insertion, so `add_batch` places the batcher by it; it is added
    // unless `no_add` is present and not false.
    const bool add = !loom::types::present_not_false(options.no_add);
    if (add) add_batch(made);
    return made;
}

// Lets a temporary be passed; inside, it is a named lvalue and goes to the overload above.
std::shared_ptr<Batcher> Renderer::create_batcher(BatcherOptions&& options) {
    return create_batcher(options);
}

void Renderer::clear(const std::shared_ptr<Color>& color) {
    // A null colour uses `clear_color`, so a null call needs `init` to have run.
    const Color& c = color ? *color : *clear_color;
    GLCalls::ClearColor(static_cast<float>(c.r()), static_cast<float>(c.g()),
                        static_cast<float>(c.b()), static_cast<float>(c.a));
    // The depth buffer is cleared only when depth is configured; the ClearDepth after the clear
    // sets the value for later clears, not this one.
    if (depth_gt0()) {
        GLCalls::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLCalls::ClearDepth(1.0);
    } else {
        GLCalls::Clear(GL_COLOR_BUFFER_BIT);
    }
}

// Recorded before the GL call so `blending_keeps_opaque` reflects it; blend changes made to GL by
// other code are not seen.
void Renderer::blend_mode(int32_t src, int32_t dst) {
    blend_src_ = src;
    blend_dst_ = dst;
    GLCalls::BlendFunc(static_cast<uint32_t>(src), static_cast<uint32_t>(dst));
}

void Renderer::blend_equation(int32_t equation) {
    blend_equation_ = equation;
    GLCalls::BlendEquation(static_cast<uint32_t>(equation));
}

bool Renderer::blending_keeps_opaque() const {
    // With a source alpha of 1: source × 1 + destination × 0.
    return (blend_src_ == GL_SRC_ALPHA || blend_src_ == GL_ONE) &&
           (blend_dst_ == GL_ONE_MINUS_SRC_ALPHA || blend_dst_ == GL_ZERO) &&
           blend_equation_ == GL_FUNC_ADD;
}

// While a render target is set, `target_size` follows the target, so the window's size is ignored;
// `set_target(nullptr)` later reads the screen afresh.
void Renderer::internal_resized(int32_t width, int32_t height) {
    if (get_target()) return;
    if (!target_size) target_size = Vector::create();
    target_size->set_xy(width, height);
}

void Renderer::process() {
    if (stop) return;
    // Each frame starts from `clear_color` unless `should_clear` is off.
    if (should_clear) clear(clear_color);
    // The count is taken before `reset`, which keeps it, and the path then adds the frame's
    // totals.
    stats->batchers = static_cast<int32_t>(batchers.size());
    stats->reset();
    // Held: a batcher's handler may replace the render path while it draws.
    const std::shared_ptr<RenderPath> path = render_path;
    path->render(batchers, *stats);
}

// Example: a 256 × 128 target sets `target_size` to (256, 128) and binds its fbo; null binds an
// empty framebuffer handle and takes the screen's size.
std::shared_ptr<RenderTexture> Renderer::set_target(std::shared_ptr<RenderTexture> target) {
    if (!target_size) target_size = Vector::create();
    opengl::GLFramebuffer framebuffer;
    if (target) {
        target_size->set_x(target->width);
        target_size->set_y(target->height);
        framebuffer = target->fbo;
    } else {
        target_size->set_x(screen().w());
        target_size->set_y(screen().h());
    }
    state->bindFramebuffer(framebuffer);
    // Stored after binding and returned, so the caller gets back what is now current.
    target_ = std::move(target);
    return target_;
}

void Renderer::create_default_shaders() {
    const bool core_profile = is_core();
    // A core profile draws only with a vertex array object bound, so one is created and left
    // bound.
    if (core_profile) {
        uint32_t vertex_array = 0;
        GLCalls::GenVertexArrays(1, &vertex_array);
        GLCalls::BindVertexArray(vertex_array);
    }
    // Example: the stem "default.frag" becomes "default.frag.gl3.glsl" for the core profile and
    // "default.frag.glsl" otherwise.
    const char* suffix = core_profile ? ".gl3.glsl" : ".glsl";
    auto source = [suffix](const std::string& stem) {
        return embedded_text((stem + suffix).c_str());
    };
    const std::string vert = source("default.vert");

    struct Program {
        const char* id;
        const char* frag_id;
        std::string frag;
        ShaderPtr shader;
    };
    Program programs[] = {
        {"kiln.shader", "default", source("default.frag"), nullptr},
        {"kiln.shader_textured", "textured", source("default.frag.textured"), nullptr},
        {"kiln.shader_bitmapfont", "bitmapfont", source("default.frag.bitmapfont"), nullptr},
    };
    // All three shader objects exist before any is built; they share the single vertex source.
    for (Program& p : programs) {
        p.shader = Shader::create(
            ShaderOptions{.id = p.id, .vert_id = "default", .frag_id = p.frag_id});
    }
    bool ok = true;
    // Stops at the first program that fails to compile or link, leaving the later ones unbuilt,
    // and the assertion below reports it.
    for (Program& p : programs) {
        if (!(ok = p.shader->from_string(vert, p.frag))) break;
    }
    DebugError::assert_that(ok, "_ok", "Default shaders failed to compile or link. See log for errors");

    // Each entry keeps its sources beside the program, which is where
    // `Shader::take_default_sources` reads them back; entries follow the array order.
    auto entry = [&vert](const Program& p) { return DefaultShader{p.shader, {vert, p.frag}}; };
    shaders = std::make_shared<DefaultShaders>(
        DefaultShaders{entry(programs[0]), entry(programs[1]), entry(programs[2])});
}

void Renderer::create_default_font() {
    // The font needs both a decoded asset and its image; either missing fails with the same
    // message.
    DebugError::assert_not_null(font_asset, "font_asset", "Renderer / failed to create the default font");
    const auto& image = font_asset->image;
    DebugError::assert_not_null(image, "font_asset.image", "Renderer / failed to create the default font");
    // The texture takes the image's actual width and height.
    TexturePtr texture = Texture::create(TextureOptions{.id = "kiln.font.png",
                                                        .pixels = image->pixels,
                                                        .width = image->width_actual,
                                                        .height = image->height_actual});
    DebugError::assert_not_null(texture, "_font_texture",
                                "Renderer / failed to create the default font... font_texture was null.");
    // One page, the texture above, with glyph data from the embedded "default.fnt".
    font = BitmapFont::create(BitmapFontOptions{.id = "kiln.font",
                                                .font_data = embedded_text("default.fnt"),
                                                .pages = std::vector<TexturePtr>{texture}});
}

double Renderer::target_height() const {
    return target_size ? target_size->y() : 0;
}

// False when there is no configuration.
bool Renderer::depth_gt0() const {
    return core.config && core.config->render.depth > 0;
}

// False when there is no configuration.
bool Renderer::is_core() const {
    return core.config && core.config->render.opengl.profile == loom::types::OpenGLProfile::core;
}

// Static: it reads the renderer in `Services`, not any particular instance.
std::shared_ptr<Shader> Renderer::default_shader(bool textured) {
    const auto& renderer = Services::renderer;
    DebugError::assert_not_null(renderer, "Kiln.renderer");
    DebugError::assert_not_null(renderer->shaders, "Kiln.renderer.shaders");
    return textured ? renderer->shaders->textured.shader : renderer->shaders->plain.shader;
}

RenderState& Renderer::engine_state() {
    return state_of(Services::renderer.get());
}

// Asserts instead of returning a fallback, so both the renderer and its state must exist.
RenderState& Renderer::state_of(Renderer* renderer) {
    DebugError::assert_not_null(renderer, "Kiln.renderer");
    DebugError::assert_not_null(renderer->state, "Kiln.renderer.state");
    return *renderer->state;
}

}  // namespace pigment
