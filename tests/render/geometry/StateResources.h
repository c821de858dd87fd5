#pragma once

#include <memory>
#include <string>

#include "render/Shader.h"
#include "render/Texture.h"

namespace cellarnix::test {

// Textures and shaders that geometry state only compares and names. Without a
// GL context their GL objects hold name 0 and the shader has no program; the
// engine's renderer with its state cache must exist (CameraFixture.h).
inline pigment::TexturePtr state_texture(const std::string& id) {
    return pigment::Texture::create({.id = id});
}

inline pigment::ShaderPtr state_shader(const std::string& id) {
    return pigment::Shader::create({.id = id});
}

}  // namespace cellarnix::test
