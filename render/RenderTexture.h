#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/Texture.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

class RenderTexture;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// A texture that can be drawn into: its level 0 is the colour attachment of a framebuffer of
// its own, with a depth renderbuffer of the same size. It adds itself to its resource cache
// once the framebuffer is complete.
class RenderTexture : public Texture {
public:
    // As a texture, always of the render-texture kind; without a size it takes the screen's,
    // written back into `options`. Its storage starts empty. An incomplete framebuffer throws
    // "Incomplete framebuffer: " and the status; whatever fails, the GL objects made so far
    // are deleted and the bindings that were current before are bound again.
    static RenderTexturePtr create(TextureOptions& options);
    static RenderTexturePtr create(TextureOptions&& options) { return create(options); }

    // The text that a framebuffer status other than complete throws.
    static std::string incomplete_text(uint32_t status);

    opengl::GLFramebuffer fbo;
    // The depth attachment.
    opengl::GLRenderbuffer renderbuffer;

    // Bind through the state cache; null stands for the renderer's defaults.
    void bindBuffer();
    void unbindBuffer(const opengl::GLFramebuffer& framebuffer = {});
    void bindRenderBuffer();
    void unbindRenderBuffer(const opengl::GLRenderbuffer& renderbuffer = {});

    // Deletes the texture, the framebuffer and the renderbuffer; the handles stay, holding
    // name 0.
    void clear() override;

protected:
    friend class Texture;
    RenderTexture() = default;

    void construct(TextureOptions& options) override;
    // Its storage is always uploaded, and its depth renderbuffer has a limit of its own.
    Problem construction_problem(const TextureOptions& options) const override;
};

}  // namespace pigment
