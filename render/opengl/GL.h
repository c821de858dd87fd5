#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "render/opengl/GLHandle.h"

namespace opengl {

// The answer of GL::getParameter: null (std::monostate) for an enum it does not know, an
// integer for an integer state, a text for a string query.
using GLParameter = std::variant<std::monostate, int32_t, std::string>;

// The operations of the binding that do more than forward one GL call. Everything else is
// called through GLCalls with a handle's name (GLHandle::toInt, 0 for a null handle).
class GL {
  public:
    // A new object name, or 0 when GL gave none.
    static int32_t createBuffer();
    static int32_t createFramebuffer();
    static int32_t createRenderbuffer();
    static int32_t createTexture();

    // Deletes the handle's object and invalidates the handle, so that its name cannot reach an
    // object that GL later gives the same name. A null handle or name 0 makes no GL call.
    static void deleteBuffer(const GLBuffer& buffer);
    static void deleteFramebuffer(const GLFramebuffer& framebuffer);
    static void deleteRenderbuffer(const GLRenderbuffer& renderbuffer);
    static void deleteTexture(const GLTexture& texture);

    // A text for GL_VENDOR, GL_RENDERER, GL_VERSION and GL_SHADING_LANGUAGE_VERSION (empty when
    // GL answers null), an integer for the known integer states, null without a GL call for
    // any other enum.
    static GLParameter getParameter(int32_t pname);

    // 0 when GL writes nothing.
    static int32_t getProgramParameter(int32_t program, int32_t pname);
    static int32_t getShaderParameter(int32_t shader, int32_t pname);

    // The info log, cut to its first 1023 characters; empty when there is none.
    static std::string getProgramInfoLog(int32_t program);
    static std::string getShaderInfoLog(int32_t shader);

    // " / <version> / <shading language> / <renderer> / <vendor> / ", each part replaced by
    // its fallback ("GL(null)", "GLSL(null)", "GLRenderer(null)", "GLVendor(null)") when GL
    // answers null.
    static std::string versionString();

    // Hands GL the whole source as one zero-terminated string.
    static void shaderSource(int32_t shader, const std::string& source);
};

}  // namespace opengl
