#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "render/opengl/GLObject.h"

namespace opengl {

// The name of a handle kind, which also begins its text form.
template <size_t N>
struct GLKindName {
    constexpr GLKindName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// A typed handle: refers to one GLObject, or to none (a null handle, which stands for name 0).
// Each kind is a distinct type, so textures, buffers and programs never mix. Copies of a
// handle share its GLObject; two handles are equal when they share one GLObject or are both
// null. Handles made separately are never equal, even when they hold the same name.
template <GLKindName Kind>
class GLHandle {
  public:
    GLHandle() = default;

    // A new handle over a new GLObject with that name.
    static GLHandle create(int32_t id) { return GLHandle(std::make_shared<GLObject>(id)); }
    static GLHandle fromInt(int32_t id) { return create(id); }

    // The handle's name; 0 for a null handle.
    static int32_t toInt(const GLHandle& handle) { return handle ? handle.object_->id() : 0; }

    // The kind's name, "(", the name in decimal and ")", as in "GLTexture(3)".
    static std::string toString(const GLHandle& handle) {
        return std::string(Kind.text) + "(" + std::to_string(toInt(handle)) + ")";
    }

    explicit operator bool() const { return object_ != nullptr; }
    GLObject* operator->() const { return object_.get(); }
    const std::shared_ptr<GLObject>& object() const { return object_; }

    friend bool operator==(const GLHandle& a, const GLHandle& b) { return a.object_ == b.object_; }

  private:
    explicit GLHandle(std::shared_ptr<GLObject> object) : object_(std::move(object)) {}

    std::shared_ptr<GLObject> object_;
};

using GLUniformLocation = GLHandle<"GLUniformLocation">;
using GLTexture = GLHandle<"GLTexture">;
using GLShader = GLHandle<"GLShader">;
using GLRenderbuffer = GLHandle<"GLRenderbuffer">;
using GLProgram = GLHandle<"GLProgram">;
using GLFramebuffer = GLHandle<"GLFramebuffer">;
using GLBuffer = GLHandle<"GLBuffer">;

}  // namespace opengl
