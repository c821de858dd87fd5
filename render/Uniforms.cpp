#include "render/Uniforms.h"

#include <GL/glew.h>

#include <algorithm>

#include "render/Texture.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using opengl::GLCalls;
using opengl::GLUniformLocation;

namespace {

template <class T>
void record(Uniforms::Map<T>& map, Uniforms::List<T>& dirty, const std::string& name, T value,
            const GLUniformLocation& location) {
    auto& holder = map[name];
    if (holder) {
        holder->value = std::move(value);
    } else {
        holder = std::make_shared<detail::Uniform<T>>(
            detail::Uniform<T>{name, std::move(value), location});
    }
    // Queued once until sent: it is sent with its last value anyway, and the list of a program
    // that nothing draws with (a shared font shader while no text is drawn) would otherwise gain
    // an entry with every write. Each name of the kind is on it at most once, so it stays short.
    if (std::find(dirty.begin(), dirty.end(), holder) != dirty.end()) return;
    dirty.push_back(holder);
}

// A holder without a location handle sends to -1, which GL ignores, rather than to 0, which
// is a real uniform.
int32_t where(const GLUniformLocation& location) {
    return location ? location->id() : -1;
}

bool missing(int32_t) {
    return false;
}
bool missing(double) {
    return false;
}
template <class P>
bool missing(const std::shared_ptr<P>& value) {
    return value == nullptr;
}

// Sends the holders queued last first and empties the list.
template <class T, class Send>
void drain(Uniforms::List<T>& dirty, Send send) {
    while (!dirty.empty()) {
        auto holder = std::move(dirty.back());
        dirty.pop_back();
        if (missing(holder->value)) continue;
        send(where(holder->location), holder->value);
    }
}

float single(double value) {
    return static_cast<float>(value);
}

// GL reads 16 floats per matrix; a run counts only the whole matrices its bytes hold.
void send_matrices(int32_t location, const loom::api::buffers::ArrayBufferView& floats) {
    auto count = static_cast<int32_t>(floats.window().size() / (16 * sizeof(float)));
    GLCalls::UniformMatrix4fv(location, count, GL_FALSE,
                              reinterpret_cast<const float*>(floats.data()));
}

}  // namespace

void Uniforms::destroy() {
    ints = {};
    floats = {};
    vector2s = {};
    vector3s = {};
    vector4s = {};
    matrix4s = {};
    matrix4arrs = {};
    colors = {};
    textures = {};
    dirty_ints = {};
    dirty_floats = {};
    dirty_vector2s = {};
    dirty_vector3s = {};
    dirty_vector4s = {};
    dirty_matrix4s = {};
    dirty_matrix4arrs = {};
    dirty_colors = {};
    dirty_textures = {};
}

void Uniforms::clear() {
    destroy();
}

void Uniforms::set_int(const std::string& name, int32_t value, const GLUniformLocation& location) {
    record(ints, dirty_ints, name, value, location);
}

void Uniforms::set_float(const std::string& name, double value, const GLUniformLocation& location) {
    record(floats, dirty_floats, name, value, location);
}

void Uniforms::set_vector2(const std::string& name, const VectorPtr& value,
                           const GLUniformLocation& location) {
    record(vector2s, dirty_vector2s, name, value, location);
}

void Uniforms::set_vector3(const std::string& name, const VectorPtr& value,
                           const GLUniformLocation& location) {
    record(vector3s, dirty_vector3s, name, value, location);
}

void Uniforms::set_vector4(const std::string& name, const VectorPtr& value,
                           const GLUniformLocation& location) {
    record(vector4s, dirty_vector4s, name, value, location);
}

void Uniforms::set_matrix4(const std::string& name, const MatrixPtr& value,
                           const GLUniformLocation& location) {
    record(matrix4s, dirty_matrix4s, name, value, location);
}

void Uniforms::set_matrix4_arr(const std::string& name, const Float32ArrayPtr& value,
                               const GLUniformLocation& location) {
    record(matrix4arrs, dirty_matrix4arrs, name, value, location);
}

void Uniforms::set_color(const std::string& name, const ColorPtr& value,
                         const GLUniformLocation& location) {
    record(colors, dirty_colors, name, value, location);
}

void Uniforms::set_texture(const std::string& name, const TexturePtr& value,
                           const GLUniformLocation& location) {
    record(textures, dirty_textures, name, value, location);
}

void Uniforms::apply() {
    drain(dirty_ints, [](int32_t at, int32_t v) { GLCalls::Uniform1i(at, v); });
    drain(dirty_floats, [](int32_t at, double v) { GLCalls::Uniform1f(at, single(v)); });
    drain(dirty_vector2s, [](int32_t at, const VectorPtr& v) {
        GLCalls::Uniform2f(at, single(v->x()), single(v->y()));
    });
    drain(dirty_vector3s, [](int32_t at, const VectorPtr& v) {
        GLCalls::Uniform3f(at, single(v->x()), single(v->y()), single(v->z()));
    });
    drain(dirty_vector4s, [](int32_t at, const VectorPtr& v) {
        GLCalls::Uniform4f(at, single(v->x()), single(v->y()), single(v->z()), single(v->w));
    });
    drain(dirty_colors, [](int32_t at, const ColorPtr& c) {
        GLCalls::Uniform4f(at, single(c->r()), single(c->g()), single(c->b()), single(c->a));
    });
    drain(dirty_textures, [](int32_t at, const TexturePtr& texture) {
        GLCalls::Uniform1i(at, texture->slot);
        texture->bind();
    });
    drain(dirty_matrix4s,
          [](int32_t at, const MatrixPtr& m) { send_matrices(at, *m->float32array()); });
    drain(dirty_matrix4arrs,
          [](int32_t at, const Float32ArrayPtr& run) { send_matrices(at, *run); });
}

}  // namespace pigment
