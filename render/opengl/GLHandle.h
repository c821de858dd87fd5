#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "render/opengl/GLObject.h"

namespace opengl {

// A typed handle: refers to one GLObject, or to none (a null handle, which stands for name 0).
// Each kind is a distinct type, so textures, buffers and programs never mix. Copies of a
// handle share its GLObject; two handles are equal when they share one GLObject or are both
// null. Handles made separately are never equal, even when they hold the same name.
template <class Kind>
class GLHandle {
  public:
    GLHandle() = default;

    // A new handle over a new GLObject with that name.
    static GLHandle create(int32_t id) { return GLHandle(std::make_shared<GLObject>(id)); }
    static GLHandle fromInt(int32_t id) { return create(id); }

    // The handle's name; 0 for a null handle.
    static int32_t toInt(const GLHandle& handle) { return handle ? handle.object_->id() : 0; }

    // The kind's prefix, the name in decimal and ")", as in "GLTexture(3)".
    static std::string toString(const GLHandle& handle) {
        return std::string(Kind::prefix) + std::to_string(toInt(handle)) + ")";
    }

    explicit operator bool() const { return object_ != nullptr; }
    GLObject* operator->() const { return object_.get(); }
    const std::shared_ptr<GLObject>& object() const { return object_; }

    friend bool operator==(const GLHandle& a, const GLHandle& b) { return a.object_ == b.object_; }

  private:
    explicit GLHandle(std::shared_ptr<GLObject> object) : object_(std::move(object)) {}

    std::shared_ptr<GLObject> object_;
};

struct GLUniformLocationKind {
    static constexpr std::string_view prefix = "GLUniformLocation(";
};
struct GLTextureKind {
    static constexpr std::string_view prefix = "GLTexture(";
};
struct GLShaderKind {
    static constexpr std::string_view prefix = "GLShader(";
};
struct GLRenderbufferKind {
    static constexpr std::string_view prefix = "GLRenderbuffer(";
};
struct GLProgramKind {
    static constexpr std::string_view prefix = "GLProgram(";
};
struct GLFramebufferKind {
    static constexpr std::string_view prefix = "GLFramebuffer(";
};
struct GLBufferKind {
    static constexpr std::string_view prefix = "GLBuffer(";
};

using GLUniformLocation = GLHandle<GLUniformLocationKind>;
using GLTexture = GLHandle<GLTextureKind>;
using GLShader = GLHandle<GLShaderKind>;
using GLRenderbuffer = GLHandle<GLRenderbufferKind>;
using GLProgram = GLHandle<GLProgramKind>;
using GLFramebuffer = GLHandle<GLFramebufferKind>;
using GLBuffer = GLHandle<GLBufferKind>;

}  // namespace opengl
