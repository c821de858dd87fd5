/*
 * Builds GL programs from a vertex and a fragment source and records uniform values to apply when
 * a program is activated. `from_string` releases anything held, compiles both stages and links
 * them with fixed attribute locations. Unless default uniforms are off, it then points the
 * samplers tex0 to tex7 at units 0 to 7. Errors collect in `log`. `reload` takes the sources from
 * the renderer's defaults for built-in ids or from the asset system otherwise, and runs the same
 * build when they arrive, if its load is still current.
 */
#include "render/Shader.h"

#include <GL/glew.h>

#include <array>
#include <string_view>

#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/types/Error.h"
#include "render/DefaultShaders.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using kiln::resource::ResourceState;
using loom::api::Promise;
using opengl::GL;
using opengl::GLCalls;
using opengl::GLProgram;
using opengl::GLShader;
using opengl::GLUniformLocation;

namespace {

// Vertex streams at fixed locations, bound before linking; nothing feeds the normal.
constexpr std::array<const char*, 4> attributes = {"vertexPosition", "vertexTCoord", "vertexColor",
                                                   "vertexNormal"};
// The number of sampler uniforms, tex0 up to tex7, that `link` assigns to texture units.
constexpr int32_t samplers = 8;

// The GL name behind a handle, as the unsigned value GL calls take.
template <class Handle>
uint32_t name_of(const Handle& handle) {
    return static_cast<uint32_t>(Handle::toInt(handle));
}

// Deletes the handle's object once and empties the handle; the name is zeroed first, so that
// whoever shares the handle (the state cache) never reaches an object that GL gives the same
// name later.
template <class Handle>
void release(Handle& handle, void (*remove)(uint32_t)) {
    if (handle && handle->id() != 0) {
        remove(name_of(handle));
        handle->set_invalidated(true);
    }
    handle = Handle();
}

// Example: "  x y \n" becomes "x y"; text made only of blanks becomes empty.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Gives the literal "null" for an absent id, so messages always have text there.
std::string text_or_null(const std::optional<std::string>& text) {
    return text.value_or("null");
}

}  // namespace

// Writes defaults back into `options`: the resource type is forced to shader, and an unset
// `no_default_uniforms` becomes false, which the dereference below needs.
ShaderPtr Shader::create(ShaderOptions& options) {
    options.resource_type = kiln::resource::ResourceType::shader;
    if (!options.no_default_uniforms) options.no_default_uniforms = false;
    ShaderPtr shader(new Shader());
    shader->construct_resource(options, Services::resources);
    shader->vert_id = options.vert_id;
    shader->frag_id = options.frag_id;
    shader->no_default_uniforms = *options.no_default_uniforms;
    return shader;
}

// Example: "  ERROR: a\n\n  WARN: b  " becomes "\t\tERROR: a\n\t\tWARN: b": each line is trimmed,
// blank lines are dropped, and there is no trailing newline.
std::string Shader::format_log(const std::string& text) {
    std::string out;
    std::string_view rest = text;
    while (true) {
        auto end = rest.find('\n');
        auto line = trim(rest.substr(0, end));
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += "\t\t";
            out += line;
        }
        // The last piece has no newline after it; the loop stops once it has been added.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

void Shader::add_log(const std::string& text) {
    log += text;
}

// Returns the compiled shader, or an empty handle when compilation fails, so the caller can test
// it as a bool.
GLShader Shader::compile(int32_t type, const std::string& source) {
    GLShader shader =
        GLShader::create(static_cast<int32_t>(GLCalls::CreateShader(static_cast<uint32_t>(type))));
    const auto name = GLShader::toInt(shader);
    GL::shaderSource(name, source);
    GLCalls::CompileShader(name_of(shader));
    // The info log is read before the status check, but only a failure writes it to `log`.
    const std::string info = GL::getShaderInfoLog(name);
    if (GL::getShaderParameter(name, GL_COMPILE_STATUS) != 0) return shader;

    add_log("\tFailed to compile shader `" + id + "`:\n");
    if (!info.empty()) {
        // Names the stage and its id ("null" when absent), so the log says which source failed.
        const bool fragment = type == GL_FRAGMENT_SHADER;
        add_log("\n\t// start -- (" + std::string(fragment ? "frag" : "vert") + " / " +
                text_or_null(fragment ? frag_id : vert_id) + ") compile log --\n" +
                format_log(info) + "\n\t// end --\n");
    }
    // The failed object is deleted here, so the empty handle returned holds nothing to release
    // later.
    release(shader, GLCalls::DeleteShader);
    return shader;
}

bool Shader::link() {
    program = GLProgram::create(static_cast<int32_t>(GLCalls::CreateProgram()));
    const uint32_t name = name_of(program);
    GLCalls::AttachShader(name, name_of(vert_shader));
    GLCalls::AttachShader(name, name_of(frag_shader));
    // Locations 0 to 3 follow the array order and must be bound before `LinkProgram`, since GL
    // applies attribute bindings only at link time.
    for (uint32_t index = 0; index < attributes.size(); ++index) {
        GLCalls::BindAttribLocation(name, index, attributes[index]);
    }
    GLCalls::LinkProgram(name);

    // On failure the program is deleted and `program` is left empty, so `use` afterwards binds
    // nothing.
    if (GL::getProgramParameter(GLProgram::toInt(program), GL_LINK_STATUS) == 0) {
        add_log("\tFailed to link shader program:" +
                format_log(GL::getProgramInfoLog(GLProgram::toInt(program))));
        release(program, GLCalls::DeleteProgram);
        return false;
    }

    // Current now, so that the sampler units below land in this program.
    use();
    // With default uniforms off, no matrix or sampler locations are looked up.
    if (no_default_uniforms) return true;
    proj_attribute = location("projectionMatrix");
    view_attribute = location("modelViewMatrix");
    std::array<GLUniformLocation, samplers> units;
    // All locations are looked up first, then each tex<n> is set to unit n; a sampler absent from
    // the source has location -1, which GL ignores.
    for (int32_t unit = 0; unit < samplers; ++unit) {
        units[unit] = location("tex" + std::to_string(unit));
    }
    for (int32_t unit = 0; unit < samplers; ++unit) {
        GLCalls::Uniform1i(units[unit]->id(), unit);
    }
    return true;
}

bool Shader::from_string(const std::string& vert, const std::string& frag) {
    // Releases the previous GL objects and uniform values first; `log` is not cleared here.
    clear();
    frag_source = frag;
    vert_source = vert;
    // Both stages are compiled, so that one build reports the errors of both.
    vert_shader = compile(GL_VERTEX_SHADER, vert);
    frag_shader = compile(GL_FRAGMENT_SHADER, frag);
    // A failed compile leaves an empty handle, so `link` runs only when both stages built.
    if (vert_shader && frag_shader && link()) return true;
    // The gathered log is printed only on failure.
    if (!log.empty()) loom::api::Debug::log("Shader", "shader", log);
    return false;
}

// "default" is the only vertex id the renderer supplies a source for.
bool Shader::built_in_vert() const {
    return vert_id == "default";
}

// The two fragment ids whose sources the renderer keeps; the default bitmap font's id is not among
// them, so it loads as an asset.
bool Shader::built_in_frag() const {
    return frag_id == "default" || frag_id == "textured";
}

// Overwrites the held source of each built-in stage with the renderer's stored one, leaving a
// non-built-in stage untouched; the vertex source comes from the plain entry.
void Shader::take_default_sources() {
    if (!built_in_vert() && !built_in_frag()) return;
    const DefaultShaders& defaults = *Services::renderer->shaders;
    if (frag_id == "default") frag_source = defaults.plain.source.frag;
    if (frag_id == "textured") frag_source = defaults.textured.source.frag;
    if (built_in_vert()) vert_source = defaults.plain.source.vert;
}

std::shared_ptr<Promise> Shader::reload() {
    check_not_destroyed();
    // What the build needs is checked before anything is given up.
    const char* ids = "Shader reload requires the ids of both sources";
    kiln::DebugError::assert_not_null(vert_id, "vert_id", ids);
    kiln::DebugError::assert_not_null(frag_id, "frag_id", ids);
    if (built_in_vert() || built_in_frag()) {
        const char* built_in = "Shader reload takes the built-in sources from the renderer";
        kiln::DebugError::assert_not_null(Services::renderer, "Kiln.renderer", built_in);
        kiln::DebugError::assert_not_null(Services::renderer->shaders, "Kiln.renderer.shaders",
                                          built_in);
    }
    // The load callbacks hold `self`, keeping the shader alive until they finish.
    auto self = std::static_pointer_cast<Shader>(shared_from_this());
    return start_load<Shader>([self](const std::shared_ptr<Load>& load) {
        self->take_default_sources();
        // The sources of this load; they reach the shader only while the load is current.
        struct Sources {
            std::optional<std::string> vert, frag;
        };
        // Copies taken now; a source already present is used as it is and not fetched.
        auto sources = std::make_shared<Sources>(Sources{self->vert_source, self->frag_source});
        auto fail = [self, load](const std::string& why) {
            load->fail(loom::types::Error::error("`" + self->id + "` failed to create :" + why));
        };

        // Both loads are asked for before either of them completes.
        std::vector<std::shared_ptr<Promise>> loads = {Promise::resolve()};
        // Runs only inside this callback; `source` refers into the shared `sources`, which the
        // `then` callback also holds, so the later write lands in live memory.
        auto fetch = [&](std::optional<std::string>& source, const std::optional<std::string>& id) {
            if (source) return;
            loads.push_back(loom::systems::assets::AssetText::load(Services::assets, id)
                                ->then([&source, sources](const std::any& loaded) {
                                    using loom::systems::assets::AssetText;
                                    source =
                                        std::any_cast<std::shared_ptr<AssetText>>(loaded)->text;
                                }));
        };
        fetch(sources->frag, self->frag_id);
        fetch(sources->vert, self->vert_id);

        Promise::all(loads)->then(
            [self, load, sources, fail](const std::any&) {
                // A newer load has taken over, so this load's sources are dropped without touching
                // the shader.
                if (!load->current()) return;
                // A failed build fails the load with the whole accumulated log.
                if (self->from_string(sources->vert.value_or(""), sources->frag.value_or(""))) {
                    load->succeed();
                } else {
                    fail("\n\n" + self->log);
                }
            },
            [fail](const std::any& error) {
                // An error from either fetch fails the load with its text.
                fail("\n\t\t" + loom::api::value_text(error) + "\n");
            });
    });
}

// `release` deletes only a live object and then empties the handle, so calling this twice deletes
// nothing twice.
void Shader::clear() {
    release(vert_shader, GLCalls::DeleteShader);
    release(frag_shader, GLCalls::DeleteShader);
    release(program, GLCalls::DeleteProgram);
    vert_source.reset();
    frag_source.reset();
    uniforms.clear();
}

// The overload without a state binds through the engine renderer's state cache.
void Shader::use() {
    use(Renderer::engine_state());
}

void Shader::use(RenderState& state) {
    // An empty program binds nothing and leaves the previous program current.
    if (program) state.useProgram(program);
}

void Shader::activate() {
    activate(Renderer::engine_state());
}

// The program must be current before `apply`, so the stored uniform values land in it; texture
// unit 0 is then made active.
void Shader::activate(RenderState& state) {
    use(state);
    uniforms.apply();
    state.activeTexture(GL_TEXTURE0);
}

void Shader::deactivate() {
    // Binds an empty program in the engine's state cache, whichever shader was current.
    Renderer::engine_state().useProgram(GLProgram());
}

// Looked up afresh at each call; nothing is cached here.
GLUniformLocation Shader::location(const std::string& name) const {
    // Without a program there is nothing to ask; -1 is what GL would answer.
    if (!program) return GLUniformLocation::create(-1);
    return GLUniformLocation::create(GLCalls::GetUniformLocation(name_of(program), name.c_str()));
}

// Each setter hands the name, the value and the location as of now to `uniforms`, whose `apply`
// runs in `activate`.
void Shader::set_int(const std::string& name, int32_t value) {
    uniforms.set_int(name, value, location(name));
}

void Shader::set_float(const std::string& name, double value) {
    uniforms.set_float(name, value, location(name));
}

void Shader::set_vector2(const std::string& name, const VectorPtr& value) {
    uniforms.set_vector2(name, value, location(name));
}

void Shader::set_vector3(const std::string& name, const VectorPtr& value) {
    uniforms.set_vector3(name, value, location(name));
}

void Shader::set_vector4(const std::string& name, const VectorPtr& value) {
    uniforms.set_vector4(name, value, location(name));
}

void Shader::set_matrix4(const std::string& name, const MatrixPtr& value) {
    uniforms.set_matrix4(name, value, location(name));
}

void Shader::set_matrix4_arr(const std::string& name, const Float32ArrayPtr& value) {
    uniforms.set_matrix4_arr(name, value, location(name));
}

void Shader::set_color(const std::string& name, const ColorPtr& value) {
    uniforms.set_color(name, value, location(name));
}

void Shader::set_texture(const std::string& name, const TexturePtr& value) {
    uniforms.set_texture(name, value, location(name));
}

ShaderPtr Shader::clone(const std::string& new_id) const {
    // A new shader with the same ids, built now from this one's held sources; an absent source is
    // passed as an empty string.
    ShaderPtr copy = create(ShaderOptions{.id = new_id, .vert_id = vert_id, .frag_id = frag_id});
    copy->from_string(vert_source.value_or(""), frag_source.value_or(""));
    return copy;
}

// Example: "Shader(s) vert:default / frag: null" when the fragment id is absent.
std::string Shader::toString() const {
    return "Shader(" + id + ") vert:" + text_or_null(vert_id) + " / frag: " + text_or_null(frag_id);
}

}  // namespace pigment
