/*
 * Measures this thread's CPU time inside GL buffer and draw calls. time_driver_calls swaps GLEW's
 * four buffer entry points for wrappers that forward to the saved pointers. glDrawArrays and
 * glDrawElements are defined here and forward to the library's own definitions. Each wrapper
 * brackets its call with a Timed, adding to one total that driver_seconds returns.
 */
#include "bench/quads/DriverTime.h"

#include <GL/glew.h>
#include <dlfcn.h>
#include <time.h>

namespace quads {
namespace {

double inside = 0;

// The destructor runs after the forwarded call returns, so the span covers just that call.
struct Timed {
    double start = thread_seconds();
    ~Timed() { inside += thread_seconds() - start; }
};

PFNGLBUFFERDATAPROC buffer_data;
PFNGLBUFFERSUBDATAPROC buffer_sub_data;
PFNGLGENBUFFERSPROC gen_buffers;
PFNGLDELETEBUFFERSPROC delete_buffers;

void GLAPIENTRY timed_buffer_data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Timed t;
    buffer_data(target, size, data, usage);
}
void GLAPIENTRY timed_buffer_sub_data(GLenum target, GLintptr offset, GLsizeiptr size,
                                    const void* data) {
    Timed t;
    buffer_sub_data(target, offset, size, data);
}
void GLAPIENTRY timed_gen_buffers(GLsizei n, GLuint* names) {
    Timed t;
    gen_buffers(n, names);
}
void GLAPIENTRY timed_delete_buffers(GLsizei n, const GLuint* names) {
    Timed t;
    delete_buffers(n, names);
}

template <class F>
F next(const char* name) {
    // RTLD_NEXT skips this program's definitions and finds the library's function of that name.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void time_driver_calls() {
    // Run once, after glewInit fills these pointers: a second run would save the wrappers
    // themselves.
    buffer_data = glBufferData, glBufferData = timed_buffer_data;
    buffer_sub_data = glBufferSubData, glBufferSubData = timed_buffer_sub_data;
    gen_buffers = glGenBuffers, glGenBuffers = timed_gen_buffers;
    delete_buffers = glDeleteBuffers, glDeleteBuffers = timed_delete_buffers;
}

double driver_seconds() {
    return inside;
}

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, 2 s and 500000000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace quads

// GL 1.1's draw calls are the library's own functions, not loader pointers: this program's
// definitions stand in front of them and pass each call on.
extern "C" {
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Looked up on the first call and reused afterwards.
    static auto real = quads::next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    quads::Timed t;
    real(mode, first, count);
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static auto real =
        quads::next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    quads::Timed t;
    real(mode, count, type, indices);
}
}
