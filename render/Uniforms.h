#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/Color.h"
#include "render/Matrix.h"
#include "render/Vector.h"
#include "render/detail/Uniform.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// A program's uniform values. A write records the value in a holder kept by name, one map per
// kind, and queues the holder unless it is queued already; `apply` sends what was queued to the
// program in use and empties the queues. Values not written since the last `apply` are not sent
// again: GL keeps them.
class Uniforms {
public:
    template <class T>
    using Holder = std::shared_ptr<detail::Uniform<T>>;
    template <class T>
    using Map = std::unordered_map<std::string, Holder<T>>;
    // Used as a stack: the holder queued last is sent first.
    template <class T>
    using List = std::vector<Holder<T>>;

    Uniforms() { clear(); }
    static std::shared_ptr<Uniforms> create() { return std::make_shared<Uniforms>(); }

    Map<int32_t> ints;
    Map<double> floats;
    Map<VectorPtr> vector2s;
    Map<VectorPtr> vector3s;
    Map<VectorPtr> vector4s;
    Map<MatrixPtr> matrix4s;
    // Runs of 4x4 matrices, 16 floats each.
    Map<Float32ArrayPtr> matrix4arrs;
    Map<ColorPtr> colors;
    Map<TexturePtr> textures;

    List<int32_t> dirty_ints;
    List<double> dirty_floats;
    List<VectorPtr> dirty_vector2s;
    List<VectorPtr> dirty_vector3s;
    List<VectorPtr> dirty_vector4s;
    List<MatrixPtr> dirty_matrix4s;
    List<Float32ArrayPtr> dirty_matrix4arrs;
    List<ColorPtr> dirty_colors;
    List<TexturePtr> dirty_textures;

    // Releases every holder and every queued write.
    void destroy();
    // Forgets every holder and every queued write; nothing is sent.
    void clear();

    // Each records the value under the name and queues its holder, also when the value did not
    // change; a holder waiting to be sent keeps its place. A name's first write makes its holder
    // with the location given; later writes keep that location.
    void set_int(const std::string& name, int32_t value, const opengl::GLUniformLocation& location);
    void set_float(const std::string& name, double value,
                   const opengl::GLUniformLocation& location);
    void set_vector2(const std::string& name, const VectorPtr& value,
                     const opengl::GLUniformLocation& location);
    void set_vector3(const std::string& name, const VectorPtr& value,
                     const opengl::GLUniformLocation& location);
    void set_vector4(const std::string& name, const VectorPtr& value,
                     const opengl::GLUniformLocation& location);
    void set_matrix4(const std::string& name, const MatrixPtr& value,
                     const opengl::GLUniformLocation& location);
    void set_matrix4_arr(const std::string& name, const Float32ArrayPtr& value,
                         const opengl::GLUniformLocation& location);
    void set_color(const std::string& name, const ColorPtr& value,
                   const opengl::GLUniformLocation& location);
    void set_texture(const std::string& name, const TexturePtr& value,
                     const opengl::GLUniformLocation& location);

    // Sends every queued holder to the program in use, which the caller made current, and
    // empties the queues: ints, floats, vector2s, vector3s, vector4s, colours, textures,
    // matrices, matrix runs. A texture is sent as its slot and then bound there. A holder
    // without a value object is skipped.
    void apply();
};

}  // namespace pigment
