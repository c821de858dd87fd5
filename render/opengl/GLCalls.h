/*
 * Declares the one funnel for GL calls through a single X-macro list that is expanded three times:
 * into the Entry enum, into the static method declarations, and into definitions that count each
 * call, return zero when the loader pointer is null, and otherwise forward the arguments
 * unchanged. Adding an entry point therefore takes one line in the list, and its enumerator,
 * counter slot, declaration and definition follow from it. Removing or reordering lines renumbers
 * every enumerator after the change. The call counters and the error reporter are single
 * process-wide statics that every entry point shares.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The GL entry points the renderer calls, one line each: result, name (GL's without the "gl"
// prefix), parameters, arguments. Plain integer types stand for GL's own typedefs (GLenum and
// GLbitfield are uint32_t, GLint and GLsizei int32_t, GLboolean uint8_t, GLsizeiptr
// std::ptrdiff_t); the back end checks every signature against the loader's at compile time.
#define CELLARNIX_GL_ENTRY_POINTS(X)                                                               \
    X(void, ActiveTexture, (uint32_t texture), (texture))                                          \
    X(void, AttachShader, (uint32_t program, uint32_t shader), (program, shader))                  \
    X(void, BindAttribLocation, (uint32_t program, uint32_t index, const char* name),              \
      (program, index, name))                                                                      \
    X(void, BindBuffer, (uint32_t target, uint32_t buffer), (target, buffer))                      \
    X(void, BindFramebuffer, (uint32_t target, uint32_t framebuffer), (target, framebuffer))       \
    X(void, BindRenderbuffer, (uint32_t target, uint32_t renderbuffer), (target, renderbuffer))    \
    X(void, BindTexture, (uint32_t target, uint32_t texture), (target, texture))                   \
    X(void, BindVertexArray, (uint32_t array), (array))                                            \
    X(void, BlendEquation, (uint32_t mode), (mode))                                                \
    X(void, BlendFunc, (uint32_t sfactor, uint32_t dfactor), (sfactor, dfactor))                   \
    X(void, BufferData, (uint32_t target, std::ptrdiff_t size, const void* data, uint32_t usage),  \
      (target, size, data, usage))                                                                 \
    X(uint32_t, CheckFramebufferStatus, (uint32_t target), (target))                               \
    X(void, Clear, (uint32_t mask), (mask))                                                        \
    X(void, ClearColor, (float r, float g, float b, float a), (r, g, b, a))                        \
    X(void, ClearDepth, (double depth), (depth))                                                   \
    X(void, CompileShader, (uint32_t shader), (shader))                                            \
    X(void, CompressedTexImage2D,                                                                  \
      (uint32_t target, int32_t level, uint32_t internalformat, int32_t width, int32_t height,     \
       int32_t border, int32_t image_size, const void* data),                                      \
      (target, level, internalformat, width, height, border, image_size, data))                    \
    X(uint32_t, CreateProgram, (), ())                                                             \
    X(uint32_t, CreateShader, (uint32_t type), (type))                                             \
    X(void, DeleteBuffers, (int32_t n, const uint32_t* names), (n, names))                         \
    X(void, DeleteFramebuffers, (int32_t n, const uint32_t* names), (n, names))                    \
    X(void, DeleteProgram, (uint32_t program), (program))                                          \
    X(void, DeleteRenderbuffers, (int32_t n, const uint32_t* names), (n, names))                   \
    X(void, DeleteShader, (uint32_t shader), (shader))                                             \
    X(void, DeleteTextures, (int32_t n, const uint32_t* names), (n, names))                        \
    X(void, DeleteVertexArrays, (int32_t n, const uint32_t* names), (n, names))                    \
    X(void, DepthFunc, (uint32_t func), (func))                                                    \
    X(void, DepthMask, (uint8_t flag), (flag))                                                     \
    X(void, Disable, (uint32_t cap), (cap))                                                        \
    X(void, DrawArrays, (uint32_t mode, int32_t first, int32_t count), (mode, first, count))       \
    X(void, Enable, (uint32_t cap), (cap))                                                         \
    X(void, EnableVertexAttribArray, (uint32_t index), (index))                                    \
    X(void, FramebufferRenderbuffer,                                                               \
      (uint32_t target, uint32_t attachment, uint32_t renderbuffertarget, uint32_t renderbuffer),  \
      (target, attachment, renderbuffertarget, renderbuffer))                                      \
    X(void, FramebufferTexture2D,                                                                  \
      (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level), \
      (target, attachment, textarget, texture, level))                                             \
    X(void, GenBuffers, (int32_t n, uint32_t * names), (n, names))                                 \
    X(void, GenFramebuffers, (int32_t n, uint32_t * names), (n, names))                            \
    X(void, GenRenderbuffers, (int32_t n, uint32_t * names), (n, names))                           \
    X(void, GenTextures, (int32_t n, uint32_t * names), (n, names))                                \
    X(void, GenVertexArrays, (int32_t n, uint32_t * names), (n, names))                            \
    X(void, GenerateMipmap, (uint32_t target), (target))                                           \
    X(void, GetIntegerv, (uint32_t pname, int32_t * data), (pname, data))                          \
    X(void, GetProgramInfoLog,                                                                     \
      (uint32_t program, int32_t buf_size, int32_t * length, char* info_log),                      \
      (program, buf_size, length, info_log))                                                       \
    X(void, GetProgramiv, (uint32_t program, uint32_t pname, int32_t * params),                    \
      (program, pname, params))                                                                    \
    X(void, GetShaderInfoLog,                                                                      \
      (uint32_t shader, int32_t buf_size, int32_t * length, char* info_log),                       \
      (shader, buf_size, length, info_log))                                                        \
    X(void, GetShaderiv, (uint32_t shader, uint32_t pname, int32_t * params),                      \
      (shader, pname, params))                                                                     \
    X(const uint8_t*, GetString, (uint32_t name), (name))                                          \
    X(int32_t, GetUniformLocation, (uint32_t program, const char* name), (program, name))          \
    X(void, LineWidth, (float width), (width))                                                     \
    X(void, LinkProgram, (uint32_t program), (program))                                            \
    X(void, PixelStorei, (uint32_t pname, int32_t param), (pname, param))                          \
    X(void, ReadPixels,                                                                            \
      (int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type,        \
       void* pixels),                                                                              \
      (x, y, width, height, format, type, pixels))                                                 \
    X(void, RenderbufferStorage,                                                                   \
      (uint32_t target, uint32_t internalformat, int32_t width, int32_t height),                   \
      (target, internalformat, width, height))                                                     \
    X(void, Scissor, (int32_t x, int32_t y, int32_t width, int32_t height), (x, y, width, height)) \
    X(void, ShaderSource,                                                                          \
      (uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths),        \
      (shader, count, strings, lengths))                                                           \
    X(void, TexImage2D,                                                                            \
      (uint32_t target, int32_t level, int32_t internalformat, int32_t width, int32_t height,      \
       int32_t border, uint32_t format, uint32_t type, const void* pixels),                        \
      (target, level, internalformat, width, height, border, format, type, pixels))                \
    X(void, TexParameteri, (uint32_t target, uint32_t pname, int32_t param),                       \
      (target, pname, param))                                                                      \
    X(void, Uniform1f, (int32_t location, float v0), (location, v0))                               \
    X(void, Uniform1i, (int32_t location, int32_t v0), (location, v0))                             \
    X(void, Uniform2f, (int32_t location, float v0, float v1), (location, v0, v1))                 \
    X(void, Uniform3f, (int32_t location, float v0, float v1, float v2), (location, v0, v1, v2))   \
    X(void, Uniform4f, (int32_t location, float v0, float v1, float v2, float v3),                 \
      (location, v0, v1, v2, v3))                                                                  \
    X(void, UniformMatrix4fv,                                                                      \
      (int32_t location, int32_t count, uint8_t transpose, const float* value),                    \
      (location, count, transpose, value))                                                         \
    X(void, UseProgram, (uint32_t program), (program))                                             \
    X(void, VertexAttribPointer,                                                                   \
      (uint32_t index, int32_t size, uint32_t type, uint8_t normalized, int32_t stride,            \
       const void* pointer),                                                                       \
      (index, size, type, normalized, stride, pointer))                                            \
    X(void, Viewport, (int32_t x, int32_t y, int32_t width, int32_t height), (x, y, width, height))

namespace opengl {

// The one place through which every GL call of the system goes. Each call is counted, so
// that tests can tell a skipped state change from one that reached GL. Entry points come
// from the loader that the runtime initialised once the context was current; an entry point
// the loader did not provide does nothing and yields zero, as GL does without a context.
class GLCalls {
  public:
    // One enumerator per line of the list, in list order, so ActiveTexture is 0, AttachShader 1
    // and so on; count ends up equal to the number of entry points and sizes the per-entry counter
    // array. The numbers serve only as indices into that array, so they hold only while the list
    // keeps its order.
    enum class Entry : int32_t {
// Each expansion keeps only the name and a trailing comma, dropping result, parameters and
// arguments; the definitions pass the same name token to record, so an enumerator and its method
// cannot drift apart.
#define CELLARNIX_GL_ENTRY(result, name, params, args) name,
        CELLARNIX_GL_ENTRY_POINTS(CELLARNIX_GL_ENTRY)
#undef CELLARNIX_GL_ENTRY
            count
    };

// Each line becomes a static member function whose parameter list is the parenthesised params
// group used as is, so X(void, Clear, (uint32_t mask), (mask)) declares static void Clear(uint32_t
// mask). The args group is used only in the definitions, to forward those parameters to the
// loader's pointer. When the loader lacks a function the call returns zero<result>(): nothing for
// void, 0 for integer results and a null pointer for GetString, which is why the text helpers in
// GL check for null.
#define CELLARNIX_GL_ENTRY(result, name, params, args) static result name params;
    // Every definition records the call before it checks the loader pointer, so calls to an entry
    // point that the loader did not provide still show up in the counters.
    CELLARNIX_GL_ENTRY_POINTS(CELLARNIX_GL_ENTRY)
#undef CELLARNIX_GL_ENTRY

    // Calls made since the process started (or since the last process-state reset).
    static uint64_t calls();
    // Reads the slot that the entry's enumerator indexes; the total and the entry's slot grow
    // together on every call, and a process-state reset sets all of them back to zero at once, so
    // the total equals the sum of the per-entry counts.
    static uint64_t calls(Entry entry);

    // In checked builds (CELLARNIX_GL_CHECKS) every call is followed by a read of GL's error
    // flags, so an error is reported at the call that raised it; one already pending before a
    // call was raised by GL use outside this layer and is reported as such. The reporter gets
    // the whole message; by default it goes to the log.
    using ErrorReporter = void (*)(const std::string& message);
    // Replaces the one process-wide reporter; a null pointer restores the default that writes to
    // the log instead of being stored, so the reporter is never null when an error is read. It is
    // called only from the checked path, so in unchecked builds setting it changes nothing
    // visible. Each message gives the error's name, its code in hex, whether it was pending before
    // or raised after the call, and the call's name with its gl prefix, as in "GL error <name>
    // (<code>) after glEnable".
    static void set_error_reporter(ErrorReporter reporter);
    // constexpr so that the if constexpr in each definition removes the error-reading branch at
    // compile time in unchecked builds, leaving a counted, presence-checked forward.
    static constexpr bool checked();
};

// The result is fixed at compile time by whether CELLARNIX_GL_CHECKS is defined; as a constexpr
// function it is inline, so every translation unit that includes this header must see the same
// setting or its two bodies would differ.
constexpr bool GLCalls::checked() {
#ifdef CELLARNIX_GL_CHECKS
    // Checked: each call first drains errors left pending by earlier GL use, then reads the flags
    // again from a destructor once it returns, so the read also follows calls that return a value.
    // Each read stops at the first GL_NO_ERROR or after eight errors, so a context that keeps
    // answering with an error costs at most sixteen extra reads per call.
    return true;
#else
    // Unchecked: no error flag is read in this layer, so an error stays pending in GL until some
    // code reads it, and nothing ties it to the call that raised it.
    return false;
#endif
}

}  // namespace opengl
