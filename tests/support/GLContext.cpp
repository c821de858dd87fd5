/*
 * Makes and tears down a real GL context on a hidden SDL window for tests, and offers raw GL
 * queries that read GL's own state. The constructor goes in a fixed order: start SDL video, set
 * the profile's attributes, create the window, create the context and make it current, then load
 * GL entry points. Each failure after the window exists releases what was made before throwing,
 * and the destructor uses the same release.
 */
#include "tests/support/GLContext.h"

#include <GL/glew.h>
#include <SDL.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/sdl/Glue.h"
#include "platform/sdl/Video.h"

namespace cellarnix::test {

namespace {

// SDL's last error is appended, so this must run straight after the failing SDL call, before
// another call can overwrite it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("GL test context: " + what + ": " + SDL_GetError());
}

}  // namespace

std::string to_string(GLProfile profile) {
    return profile == GLProfile::core ? "core" : "legacy";
}

void PrintTo(GLProfile profile, std::ostream* out) {
    *out << to_string(profile);
}

GLContext::GLContext(GLProfile profile, int width, int height) : profile_(profile) {
    if (auto reason = loom::sdl::start_shown_video())
        throw std::runtime_error("GL test context: SDL video: " + *reason);
    // Resetting first drops attributes a previous context in the same process left set, so each
    // profile starts from SDL's defaults.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (profile == GLProfile::core) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    } else {
        // The legacy profile asks for no version, only the compatibility mask.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    }
    window_ = SDL_CreateWindow("cellarnix test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        // The window was never made, so release would not stop video; it is stopped here instead.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
        // The message is copied before release, whose SDL calls may replace SDL's last error.
        std::string error = SDL_GetError();
        release();
        throw std::runtime_error("GL test context: context: " + error);
    }
    // The loader resolves the entry points of the current context, so it must run only after
    // MakeCurrent succeeded.
    const GLenum result = loom::sdl::load_gl();
    if (result != GLEW_OK) {
        std::string error = reinterpret_cast<const char*>(glewGetErrorString(result));
        release();
        throw std::runtime_error("GL test context: glewInit: " + error);
    }
    loom::sdl::keep_gl_drivers_loaded();
    clear_errors();
}

GLContext::~GLContext() {
    release();
}

void GLContext::release() {
    if (context_) {
        // The context is made not current before it is deleted.
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // Video is stopped only when a window existed, pairing with the start in the constructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int32_t GLContext::integer(uint32_t pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

std::array<int32_t, 4> GLContext::integers4(uint32_t pname) {
    std::array<GLint, 4> values{};
    glGetIntegerv(pname, values.data());
    return values;
}

int32_t GLContext::texture_binding(uint32_t binding, int32_t unit) {
    GLint active = integer(GL_ACTIVE_TEXTURE);
    // Bindings are held per texture unit, so the unit is selected first: unit 1 selects
    // GL_TEXTURE0 + 1, the binding is read there, then the saved active unit is put back.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint name = integer(binding);
    glActiveTexture(static_cast<GLenum>(active));
    return name;
}

uint32_t GLContext::link_white_program() const {
    const bool core = profile_ == GLProfile::core;
    const char* vertex = core ? "#version 330 core\nin vec4 vertexPosition;\n"
                                "void main() { gl_Position = vertexPosition; }\n"
                              : "attribute vec4 vertexPosition;\n"
                                "void main() { gl_Position = vertexPosition; }\n";
    const char* fragment = core ? "#version 330 core\nout vec4 color;\n"
                                  "void main() { color = vec4(1.0); }\n"
                                : "void main() { gl_FragColor = vec4(1.0); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex},
                                std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
        // A shader's compile status is not read; a failed compile shows only as the link failing
        // below.
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Deleting after attaching is allowed: GL keeps an attached shader until its program goes.
        glDeleteShader(shader);
    }
    // Location 0 is bound before linking, so the attribute's slot is fixed rather than chosen by
    // the linker.
    glBindAttribLocation(program, 0, "vertexPosition");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) throw std::runtime_error("GL test context: test program did not link");
    return program;
}

bool GLContext::enabled(uint32_t capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

void GLContext::clear_errors() {
    // GL can hold several error flags, and each read clears one, so it reads until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace cellarnix::test
