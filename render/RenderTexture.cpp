/*
 * Builds a texture that can be drawn into. Construction sizes the texture from the options or the
 * screen, makes a framebuffer with the texture as its colour attachment and a depth renderbuffer,
 * checks the framebuffer, restores the earlier bindings and then registers with the resource
 * cache. `construction_problem` predicts size failures before construction, and `clear` releases
 * all three GL objects. Binding goes through the renderer's state cache, so a bind that repeats
 * the current one skips GL.
 */
#include "render/RenderTexture.h"

#include <GL/glew.h>

#include "utilities/base/DebugError.h"
#include "utilities/base/resource/ResourceCache.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using kiln::DebugError;
using opengl::GL;
using opengl::GLCalls;
using opengl::GLFramebuffer;
using opengl::GLRenderbuffer;

RenderTexturePtr RenderTexture::create(TextureOptions& options) {
    return build<RenderTexture>(options);
}

std::string RenderTexture::incomplete_text(uint32_t status) {
    const std::string prefix = "Incomplete framebuffer: ";
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return prefix + "FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return prefix + "FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            return prefix + "FRAMEBUFFER_INCOMPLETE_DIMENSIONS";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return prefix + "FRAMEBUFFER_UNSUPPORTED";
        default:
            // An unknown status is written as its decimal number.
            return prefix + std::to_string(status);
    }
}

void RenderTexture::construct(TextureOptions& options) {
    // This is set before the base construction runs, which receives the same options.
    options.resource_type = kiln::resource::ResourceType::render_texture;
    Texture::construct(options);

    // A missing dimension is filled from the screen, which must exist then; a dimension that was
    // given is kept.
    if (!options.width || !options.height) {
        DebugError::assert_not_null(Services::screen, "Kiln.screen",
                                    "RenderTexture without a size takes the screen's");
        if (!options.width) options.width = Services::screen->w();
        if (!options.height) options.height = Services::screen->h();
    }
    // The requested and actual sizes are equal here.
    width = width_actual = *options.width;
    height = height_actual = *options.height;

    // Pixels that the texture uploaded are replaced by empty storage.
    submit();
    apply_props();

    RenderState& state = Renderer::engine_state();
    // The current bindings are read from the cache before the new objects are bound, so they can
    // be restored afterwards.
    const GLFramebuffer previous_fbo = state.current_fbo();
    const GLRenderbuffer previous_rbo = state.current_rbo();

    fbo = GLFramebuffer::create(GL::createFramebuffer());
    // The new objects must be bound first, because the storage and attachment calls act on
    // whatever is bound to GL_FRAMEBUFFER and GL_RENDERBUFFER.
    bindBuffer();
    renderbuffer = GLRenderbuffer::create(GL::createRenderbuffer());
    bindRenderBuffer();

    // The depth storage matches the colour texture's size so that the framebuffer can be complete.
    GLCalls::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    GLCalls::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  static_cast<uint32_t>(opengl::GLTexture::toInt(texture)), 0);
    GLCalls::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     static_cast<uint32_t>(GLRenderbuffer::toInt(renderbuffer)));
    const uint32_t status = GLCalls::CheckFramebufferStatus(GL_FRAMEBUFFER);

    // Making a render texture leaves the current target as it was.
    unbindBuffer(previous_fbo);
    // The bindings are restored before the status check, so a thrown failure still leaves the
    // earlier bindings in place.
    unbindRenderBuffer(previous_rbo);
    // What was made so far is deleted as the failure leaves construction.
    if (status != GL_FRAMEBUFFER_COMPLETE) throw loom::TextError(incomplete_text(status));

    // The cache is held weakly, and a missing one is reported by the debug assertion.
    auto cache = system.lock();
    DebugError::assert_not_null(cache, "system", "RenderTexture adds itself to its cache");
    cache->add(shared_from_this());
}

RenderTexture::Problem RenderTexture::construction_problem(const TextureOptions& options) const {
    // The size construction will take: the one given, or the screen's when neither is given;
    // one alone fails in the texture's construction.
    int32_t w = 0;
    int32_t h = 0;
    // Only a size with both dimensions given, or both absent while a screen exists, is checked;
    // anything else returns no problem here.
    if (options.width && options.height) {
        w = *options.width;
        h = *options.height;
    } else if (!options.width && !options.height && Services::screen) {
        w = Services::screen->w();
        h = Services::screen->h();
    } else {
        return std::nullopt;
    }
    // The texture's own size check runs first.
    if (auto problem = size_problem(0, w, h)) return problem;
    int32_t max = 0;
    // GL reports the renderbuffer limit; for example, a limit of 4096 rejects a 5000 by 100
    // texture.
    GLCalls::GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max);
    if (w <= max && h <= max) return std::nullopt;
    return DebugError::assertion(loom::api::assertion_text(
        "width_actual <= _max_renderbuffer && height_actual <= _max_renderbuffer",
        "RenderTexture `" + id + "` bigger than maximum renderbuffer size (width:" +
            std::to_string(w) + ", height:" + std::to_string(h) + ", max:" + std::to_string(max) +
            ")"));
}

void RenderTexture::bindBuffer() {
    Renderer::engine_state().bindFramebuffer(fbo);
}

void RenderTexture::unbindBuffer(const GLFramebuffer& framebuffer) {
    Renderer::engine_state().bindFramebuffer(framebuffer);
}

void RenderTexture::bindRenderBuffer() {
    Renderer::engine_state().bindRenderbuffer(renderbuffer);
}

void RenderTexture::unbindRenderBuffer(const GLRenderbuffer& renderbuffer) {
    Renderer::engine_state().bindRenderbuffer(renderbuffer);
}

void RenderTexture::clear() {
    Texture::clear();
    GL::deleteFramebuffer(fbo);
    GL::deleteRenderbuffer(renderbuffer);
}

}  // namespace pigment
