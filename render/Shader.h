#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utilities/base/resource/Resource.h"
#include "render/Color.h"
#include "render/Matrix.h"
#include "render/ShaderOptions.h"
#include "render/Uniforms.h"
#include "render/Vector.h"
#include "render/opengl/GLHandle.h"

namespace pigment {

class RenderState;
class Shader;
using ShaderPtr = std::shared_ptr<Shader>;

// One GLSL program of a vertex and a fragment stage: a cached resource that compiles the two
// sources as they are, binds the fixed attribute locations, links, sets the default samplers
// and keeps its uniform values in a store that `activate` flushes. Compiler and linker
// messages collect in `log`. Its GL objects are released only by `clear`.
class Shader : public kiln::resource::Resource {
public:
    // No GL work; the defaults go back into `options`.
    static ShaderPtr create(ShaderOptions& options);
    static ShaderPtr create(ShaderOptions&& options) { return create(options); }

    // Compile and link messages, appended to and never emptied.
    std::string log;
    std::optional<std::string> vert_source;
    std::optional<std::string> frag_source;
    std::optional<std::string> vert_id;
    std::optional<std::string> frag_id;
    // Null when the stage did not compile, or once cleared.
    opengl::GLShader vert_shader;
    opengl::GLShader frag_shader;
    // Null after a failed link, or once cleared.
    opengl::GLProgram program;
    bool no_default_uniforms = false;
    // Locations of "projectionMatrix" and "modelViewMatrix" from the last successful link.
    opengl::GLUniformLocation proj_attribute;
    opengl::GLUniformLocation view_attribute;
    Uniforms uniforms;

    // Builds the program from the two texts at once; true when it linked. A failure traces
    // the whole log.
    bool from_string(const std::string& vert, const std::string& frag);
    // A compiled stage of GL_VERTEX_SHADER or GL_FRAGMENT_SHADER; null, with the report in
    // `log`, when it does not compile.
    opengl::GLShader compile(int32_t type, const std::string& source);
    // Links the two stages into a new program, made current; false, with the report in `log`,
    // when it does not link.
    bool link();

    // Deletes the GL objects at once; once its executor runs, takes the built-in sources
    // ("default", "textured") from the renderer and loads the others as text assets, then
    // builds. Settles with this shader once it is linked; a failed load or build leaves it
    // failed and rejects with the reason and the log. Sources that arrive for a load that a
    // newer reload, `invalidate` or teardown overtook are not built.
    std::shared_ptr<loom::api::Promise> reload() override;
    // Deletes the GL objects, forgets both sources and clears the uniform store.
    void clear() override;

    // Makes the program current through the state cache, when there is one.
    void use();
    // `use`, then sends the queued uniforms, then leaves texture unit 0 active.
    void activate();
    // The same through the state cache of a given renderer (a batcher's own).
    void use(RenderState& state);
    void activate(RenderState& state);
    // Makes program 0 current.
    void deactivate();
    // A new handle on the program's location of the uniform; -1 without a program.
    opengl::GLUniformLocation location(const std::string& name) const;

    // Record a value for the next `activate`.
    void set_int(const std::string& name, int32_t value);
    void set_float(const std::string& name, double value);
    void set_vector2(const std::string& name, const VectorPtr& value);
    void set_vector3(const std::string& name, const VectorPtr& value);
    void set_vector4(const std::string& name, const VectorPtr& value);
    void set_matrix4(const std::string& name, const MatrixPtr& value);
    void set_matrix4_arr(const std::string& name, const Float32ArrayPtr& value);
    void set_color(const std::string& name, const ColorPtr& value);
    void set_texture(const std::string& name, const TexturePtr& value);

    // A new shader with the same ids, built from this one's sources; not cached.
    ShaderPtr clone(const std::string& id) const;

    void add_log(const std::string& text);
    // Each non-blank line trimmed and indented by two tabs; blank lines dropped.
    static std::string format_log(const std::string& text);

    // "Shader(<id>) vert:<vert_id> / frag: <frag_id>"
    std::string toString() const;

private:
    Shader() = default;

    bool built_in_vert() const;
    bool built_in_frag() const;
    // The sources that the renderer's default-shader record holds for the built-in ids.
    void take_default_sources();
};

}  // namespace pigment
