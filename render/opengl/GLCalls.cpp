#include "render/opengl/GLCalls.h"

#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <type_traits>

#include "platform/ProcessState.h"
#include "platform/api/Debug.h"

namespace opengl {

namespace {

constexpr size_t entry_count = static_cast<size_t>(GLCalls::Entry::count);

struct Counters {
    uint64_t total = 0;
    std::array<uint64_t, entry_count> per_entry{};
};

Counters& counters() {
    static Counters c;
    return c;
}

const bool registered = (loom::ProcessState::on_reset([] { counters() = Counters{}; }), true);

void log_error(const std::string& message) {
    loom::api::Debug::log("GLCalls", "gl", message);
}

GLCalls::ErrorReporter& reporter() {
    static GLCalls::ErrorReporter r = log_error;
    return r;
}

const char* error_name(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "unknown GL error";
    }
}

// GL keeps one flag per kind of error, so a few reads empty them all; the bound keeps a
// context that always answers with an error (a lost one) from looping for ever.
void report_errors(const char* when, const char* call) {
    for (int k = 0; k < 8; ++k) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
        reporter()(std::string("GL error ") + error_name(error) + " (" + code + ") " + when +
                   " gl" + call);
    }
}

void record(GLCalls::Entry entry) {
    Counters& c = counters();
    ++c.total;
    ++c.per_entry[static_cast<size_t>(entry)];
}

// GL 1.1 entry points are functions and always present; later ones are loader pointers,
// null until the loader ran (or when the driver lacks them).
template <class F>
bool present(F* fn) {
    return fn != nullptr;
}

template <class R>
R zero() {
    if constexpr (!std::is_void_v<R>) return R{};
}

// Reads the error flags once the call has returned (also for calls that return a value).
struct Checked {
    const char* call;
    ~Checked() { report_errors("after", call); }
};

}  // namespace

#define CELLARNIX_GL_ENTRY(result, name, params, args)                                          \
    static_assert(std::is_same_v<std::decay_t<decltype(gl##name)>, result(GLAPIENTRY*) params>, \
                  "signature of gl" #name " differs from the loader's");                        \
    result GLCalls::name params {                                                               \
        record(Entry::name);                                                                    \
        auto fn = gl##name;                                                                     \
        if (!present(fn)) return zero<result>();                                                \
        if constexpr (!checked()) {                                                             \
            return fn args;                                                                     \
        } else {                                                                                \
            report_errors("pending before", #name);                                             \
            Checked after{#name};                                                                   \
            return fn args;                                                                     \
        }                                                                                       \
    }
CELLARNIX_GL_ENTRY_POINTS(CELLARNIX_GL_ENTRY)
#undef CELLARNIX_GL_ENTRY

uint64_t GLCalls::calls() {
    (void)registered;
    return counters().total;
}

void GLCalls::set_error_reporter(ErrorReporter r) {
    reporter() = r ? r : log_error;
}

uint64_t GLCalls::calls(Entry entry) {
    return counters().per_entry[static_cast<size_t>(entry)];
}

}  // namespace opengl
