/*
 * Implements the GL helpers on top of GLCalls. Creation and deletion share two small helpers that
 * hand one name to the matching Gen or Delete entry point. Every query starts from a zero value or
 * a zero-filled buffer, so a call that GL ignores, or an entry point the loader lacks, still
 * returns something defined. getParameter picks its answer by searching two fixed enum tables, the
 * text table first, and makes no GL call for an enum found in neither.
 */
#include "render/opengl/GL.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "render/opengl/GLCalls.h"

namespace opengl {

namespace {

// The integer states that getParameter answers; every other enum but the four texts is null.
constexpr std::array<uint32_t, 65> integer_parameters = {
    GL_LINE_WIDTH,
    GL_CULL_FACE,
    GL_CULL_FACE_MODE,
    GL_FRONT_FACE,
    GL_DEPTH_TEST,
    GL_DEPTH_WRITEMASK,
    GL_DEPTH_CLEAR_VALUE,
    GL_DEPTH_FUNC,
    GL_STENCIL_TEST,
    GL_STENCIL_CLEAR_VALUE,
    GL_STENCIL_FUNC,
    GL_STENCIL_VALUE_MASK,
    GL_STENCIL_FAIL,
    GL_STENCIL_PASS_DEPTH_FAIL,
    GL_STENCIL_PASS_DEPTH_PASS,
    GL_STENCIL_REF,
    GL_STENCIL_WRITEMASK,
    GL_DITHER,
    GL_BLEND,
    GL_SCISSOR_TEST,
    GL_UNPACK_ALIGNMENT,
    GL_PACK_ALIGNMENT,
    GL_MAX_TEXTURE_SIZE,
    GL_SUBPIXEL_BITS,
    GL_RED_BITS,
    GL_GREEN_BITS,
    GL_BLUE_BITS,
    GL_ALPHA_BITS,
    GL_DEPTH_BITS,
    GL_STENCIL_BITS,
    GL_POLYGON_OFFSET_UNITS,
    GL_BLEND_EQUATION,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_FACTOR,
    GL_TEXTURE_BINDING_2D,
    GL_SAMPLE_BUFFERS,
    GL_SAMPLES,
    GL_SAMPLE_COVERAGE_VALUE,
    GL_SAMPLE_COVERAGE_INVERT,
    GL_BLEND_DST_RGB,
    GL_BLEND_SRC_RGB,
    GL_BLEND_DST_ALPHA,
    GL_BLEND_SRC_ALPHA,
    GL_GENERATE_MIPMAP_HINT,
    GL_ACTIVE_TEXTURE,
    GL_TEXTURE_BINDING_CUBE_MAP,
    GL_MAX_CUBE_MAP_TEXTURE_SIZE,
    GL_NUM_COMPRESSED_TEXTURE_FORMATS,
    GL_STENCIL_BACK_FUNC,
    GL_STENCIL_BACK_FAIL,
    GL_STENCIL_BACK_PASS_DEPTH_FAIL,
    GL_STENCIL_BACK_PASS_DEPTH_PASS,
    GL_BLEND_EQUATION_ALPHA,
    GL_MAX_VERTEX_ATTRIBS,
    GL_MAX_TEXTURE_IMAGE_UNITS,
    GL_ARRAY_BUFFER_BINDING,
    GL_ELEMENT_ARRAY_BUFFER_BINDING,
    GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS,
    GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS,
    GL_CURRENT_PROGRAM,
    GL_STENCIL_BACK_REF,
    GL_STENCIL_BACK_VALUE_MASK,
    GL_STENCIL_BACK_WRITEMASK,
    GL_FRAMEBUFFER_BINDING,
    GL_RENDERBUFFER_BINDING,
};

// Searched before the integer table; these four are the only enums for which getParameter yields
// text.
constexpr std::array<uint32_t, 4> text_parameters = {GL_VENDOR, GL_RENDERER, GL_VERSION,
                                                     GL_SHADING_LANGUAGE_VERSION};

constexpr size_t info_log_size = 1024;

// A linear scan; both tables are short and unsorted, so the order of their entries does not
// matter.
bool listed(const auto& list, uint32_t pname) {
    return std::find(list.begin(), list.end(), pname) != list.end();
}

// Asks for exactly one name; starting at 0 means a Gen entry point the loader lacks, which writes
// nothing, yields 0.
int32_t create_one(void (*generate)(int32_t, uint32_t*)) {
    uint32_t name = 0;
    generate(1, &name);
    return static_cast<int32_t>(name);
}

template <class Handle>
void delete_one(const Handle& handle, void (*remove)(int32_t, const uint32_t*)) {
    // toInt gives 0 for a null handle, so the next check covers both a null handle and name 0.
    uint32_t name = static_cast<uint32_t>(Handle::toInt(handle));
    if (name == 0) return;
    remove(1, &name);
    // Marked only after a delete call was made; a handle stopped by the early return keeps its
    // flag as it was.
    handle->set_invalidated(true);
}

const char* text_or_null(uint32_t name) {
    // GetString answers with bytes, and with null when GL gives no string or the entry point is
    // missing; every caller here turns null into text.
    return reinterpret_cast<const char*>(GLCalls::GetString(name));
}

std::string info_log(void (*read)(uint32_t, int32_t, int32_t*, char*), int32_t object) {
    std::array<char, info_log_size> buffer{};
    // The length output is passed as null, so the length comes from the zero-filled buffer
    // instead; a read that writes nothing gives an empty string.
    read(static_cast<uint32_t>(object), static_cast<int32_t>(buffer.size()), nullptr,
         buffer.data());
    // A log that fills the buffer holds its terminator in the last byte; never read past it.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}

}  // namespace

int32_t GL::createBuffer() {
    return create_one(GLCalls::GenBuffers);
}
int32_t GL::createFramebuffer() {
    return create_one(GLCalls::GenFramebuffers);
}
int32_t GL::createRenderbuffer() {
    return create_one(GLCalls::GenRenderbuffers);
}
int32_t GL::createTexture() {
    return create_one(GLCalls::GenTextures);
}

void GL::deleteBuffer(const GLBuffer& buffer) {
    delete_one(buffer, GLCalls::DeleteBuffers);
}
void GL::deleteFramebuffer(const GLFramebuffer& framebuffer) {
    delete_one(framebuffer, GLCalls::DeleteFramebuffers);
}
void GL::deleteRenderbuffer(const GLRenderbuffer& renderbuffer) {
    delete_one(renderbuffer, GLCalls::DeleteRenderbuffers);
}
void GL::deleteTexture(const GLTexture& texture) {
    delete_one(texture, GLCalls::DeleteTextures);
}

GLParameter GL::getParameter(int32_t pname) {
    uint32_t name = static_cast<uint32_t>(pname);
    if (listed(text_parameters, name)) {
        const char* text = text_or_null(name);
        // A null answer becomes an empty text, not null, so the caller still gets the string
        // alternative of the variant.
        return std::string(text ? text : "");
    }
    if (listed(integer_parameters, name)) {
        // States that a profile lacks raise an error and write nothing.
        int32_t value = 0;
        GLCalls::GetIntegerv(name, &value);
        return value;
    }
    return std::monostate{};
}

int32_t GL::getProgramParameter(int32_t program, int32_t pname) {
    int32_t value = 0;
    GLCalls::GetProgramiv(static_cast<uint32_t>(program), static_cast<uint32_t>(pname), &value);
    return value;
}

int32_t GL::getShaderParameter(int32_t shader, int32_t pname) {
    int32_t value = 0;
    GLCalls::GetShaderiv(static_cast<uint32_t>(shader), static_cast<uint32_t>(pname), &value);
    return value;
}

std::string GL::getProgramInfoLog(int32_t program) {
    return info_log(GLCalls::GetProgramInfoLog, program);
}

std::string GL::getShaderInfoLog(int32_t shader) {
    return info_log(GLCalls::GetShaderInfoLog, shader);
}

std::string GL::versionString() {
    constexpr std::array<std::pair<uint32_t, const char*>, 4> parts = {{
        {GL_VERSION, "GL(null)"},
        {GL_SHADING_LANGUAGE_VERSION, "GLSL(null)"},
        {GL_RENDERER, "GLRenderer(null)"},
        {GL_VENDOR, "GLVendor(null)"},
    }};
    // The leading separator plus one after each part give, when GL answers only the version, as V,
    // the text " / V / GLSL(null) / GLRenderer(null) / GLVendor(null) / ".
    std::string out = " / ";
    for (const auto& [name, fallback] : parts) {
        const char* text = text_or_null(name);
        out += text ? text : fallback;
        out += " / ";
    }
    return out;
}

void GL::shaderSource(int32_t shader, const std::string& source) {
    const char* text = source.c_str();
    // One string with a null lengths array makes GL read up to the terminator, so a NUL inside
    // source ends the text GL compiles; the pointer stays valid because source outlives the call.
    GLCalls::ShaderSource(static_cast<uint32_t>(shader), 1, &text, nullptr);
}

}  // namespace opengl
