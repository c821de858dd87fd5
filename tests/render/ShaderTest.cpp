/*
 * Tests the shader wrapper against a live GL context in each profile the fixture registers: log
 * formatting, option defaults, building from source strings, compile and link failures, clearing,
 * activation without a program, and cloning. The parameterised fixture routes every debug trace
 * into `traced`, so tests can count and compare the reports a failed build emits. Several tests
 * read `GLCalls` counters before and after an operation to show whether a GL entry point was
 * reached. `core()` picks between 330 core sources and the legacy dialect, which has no version
 * line.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "platform/api/Debug.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::GLContext;
using opengl::GLCalls;
using opengl::GLProgram;
using opengl::GLShader;
using opengl::GLUniformLocation;
using pigment::Shader;
using pigment::ShaderOptions;

// Each case pairs a raw driver log with its expected form. Blank and whitespace-only lines are
// dropped, and each kept line is trimmed at both ends and prefixed with two tabs. Kept lines are
// joined by single newlines with no trailing one. For example, "a  \n\n  b\t\r\n\n" keeps "a" and
// "b" and gives "\t\ta\n\t\tb".
TEST(ShaderLog, FormatsEachLineIndentedWithoutBlankLines) {
    struct Case {
        std::string given;
        std::string expected;
    };
    for (const auto& [given, expected] : std::vector<Case>{
             {"", ""},
             {" \n\t\n\r\n", ""},
             {"0:1(2): error: x", "\t\t0:1(2): error: x"},
             {"a  \n\n  b\t\r\n\n", "\t\ta\n\t\tb"},
             {"\n\nonly\n", "\t\tonly"},
         }) {
        // Most inputs are pure whitespace, so the printed input labels which case failed.
        EXPECT_EQ(Shader::format_log(given), expected) << testing::PrintToString(given);
    }
}

TEST(ShaderOptionsRecord, TakesDefaultsAndTextForm) {
    // A fresh registry, shared with the render services, lets `options.system` be compared by
    // pointer, and this test does not depend on registry state left by others.
    kiln::Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = kiln::Kiln::resources;
    ShaderOptions options{
        .id = "s", .vert_id = "default", .resource_type = kiln::resource::ResourceType::text};
    auto shader = Shader::create(options);
    // The defaults go back into the caller's record; the kind is always a shader.
    EXPECT_EQ(options.no_default_uniforms, false);
    EXPECT_EQ(options.resource_type, kiln::resource::ResourceType::shader);
    EXPECT_EQ(options.system, kiln::Kiln::resources);
    EXPECT_EQ(shader->resource_type, kiln::resource::ResourceType::shader);
    // A created shader is not loaded yet, holds exactly one reference, and is not registered under
    // its id.
    EXPECT_EQ(shader->state, kiln::resource::ResourceState::unknown);
    EXPECT_EQ(shader->ref, 1);
    EXPECT_FALSE(kiln::Kiln::resources->has("s"));
    // The absent fragment id prints as "null".
    EXPECT_EQ(shader->toString(), "Shader(s) vert:default / frag: null");

    // An options record without an id fails an assertion; `thrown_text` captures its message.
    EXPECT_EQ(cellarnix::test::thrown_text([] { Shader::create(ShaderOptions{}); }),
              "null_assertion(_options.id was null)");
}

class ShaderTest : public cellarnix::test::RenderTest {
protected:
    // The base setup runs first so the context exists. The trace hook then collects every message
    // in arrival order.
    void SetUp() override {
        RenderTest::SetUp();
        loom::api::Debug::set_trace(
            [this](const std::string& message, const loom::api::TracePosition&) {
                traced.push_back(message);
            });
    }

    // A vertex stage that compiles in the context's dialect but that no program can link.
    std::string vertex_without_main() const {
        // The stage has no `main`, so it compiles, but any link that uses it fails.
        return core() ? "#version 330 core\nvoid helper() {}\n" : "void helper() {}\n";
    }
    // Assigning an undeclared name makes the compile itself fail in both dialects.
    std::string broken_vertex() const {
        return core() ? "#version 330 core\nvoid main() { undefined_name = 1.0; }\n"
                      : "void main() { undefined_name = 1.0; }\n";
    }

    // The info log GL gives for compiling `source` as a vertex stage.
    static std::string raw_compile_log(const std::string& source) {
        // Compiling directly through GL, bypassing the wrapper, gives the exact text this driver
        // produces. Expected reports are built from it rather than hard-coded.
        GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        // The zero-filled 1024-byte buffer stays terminated even if GL writes nothing. Longer logs
        // are cut at 1023 characters.
        std::vector<char> buffer(1024, 0);
        glGetShaderInfoLog(shader, 1024, nullptr, buffer.data());
        glDeleteShader(shader);
        return buffer.data();
    }

    // Fresh for each test, since gtest builds a new fixture per test.
    std::vector<std::string> traced;
};

TEST_P(ShaderTest, BuildsInTheContextsDialect) {
    auto shader = Shader::create(ShaderOptions{.id = "s"});
    // A successful build leaves the log empty and traces nothing.
    ASSERT_TRUE(shader->from_string(sources().vert, sources().textured));
    EXPECT_EQ(shader->log, "");
    EXPECT_TRUE(traced.empty());

    // `toInt` yields a signed value, while GL query functions take unsigned names.
    const auto program = static_cast<GLuint>(GLProgram::toInt(shader->program));
    EXPECT_NE(program, 0u);
    EXPECT_NE(GLShader::toInt(shader->vert_shader), 0);
    EXPECT_NE(GLShader::toInt(shader->frag_shader), 0);
    // Linked and made current through the state cache.
    EXPECT_EQ(state().used_program(), shader->program);
    EXPECT_EQ(GLContext::integer(GL_CURRENT_PROGRAM), static_cast<int32_t>(program));
    // The test expects the three attributes at fixed locations 0, 1 and 2.
    EXPECT_EQ(glGetAttribLocation(program, "vertexPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(program, "vertexTCoord"), 1);
    EXPECT_EQ(glGetAttribLocation(program, "vertexColor"), 2);
    // tex0 is on unit 0; the program has neither matrix nor any other sampler.
    EXPECT_EQ(shader->proj_attribute->id(), -1);
    EXPECT_EQ(shader->view_attribute->id(), -1);
    EXPECT_EQ(shader->vert_source, sources().vert);
    EXPECT_EQ(shader->frag_source, sources().textured);
}

TEST_P(ShaderTest, LinkGivesSamplersTheirUnitsUnlessAskedNotTo) {
    // Both samplers and the matrix feed the output, so none of them is optimised away and each has
    // a location.
    const std::string fragment =
        core() ? "#version 330 core\nuniform sampler2D tex0;\nuniform sampler2D tex3;\n"
                 "uniform mat4 projectionMatrix;\nout vec4 frag;\n"
                 "void main() { frag = texture(tex0, vec2(0.0)) + texture(tex3, vec2(0.0))"
                 " + projectionMatrix[0]; }\n"
               : "uniform sampler2D tex0;\nuniform sampler2D tex3;\n"
                 "uniform mat4 projectionMatrix;\n"
                 "void main() { gl_FragColor = texture2D(tex0, vec2(0.0)) + "
                 "texture2D(tex3, vec2(0.0)) + projectionMatrix[0]; }\n";
    // The same source is built twice: once with default uniforms and once with them turned off.
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "no default uniforms" : "default uniforms");
        auto shader = Shader::create(ShaderOptions{.id = "s", .no_default_uniforms = plain});
        ASSERT_TRUE(shader->from_string(sources().vert, fragment)) << shader->log;
        const auto program = static_cast<GLuint>(GLProgram::toInt(shader->program));
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, "tex3"), &unit);
        // With defaults on, `tex3` is set to unit 3, matching the digit in its name. Turned off,
        // it keeps GL's initial uniform value of 0.
        EXPECT_EQ(unit, plain ? 0 : 3);
        if (plain) {
            // Turned off, no matrix handles are made at all, so the pointers are empty rather than
            // holding -1.
            EXPECT_FALSE(shader->proj_attribute);
            EXPECT_FALSE(shader->view_attribute);
        } else {
            // The projection handle carries the location GL reports. The view handle is -1 because
            // the program declares no other matrix.
            EXPECT_EQ(shader->proj_attribute->id(),
                      glGetUniformLocation(program, "projectionMatrix"));
            EXPECT_EQ(shader->view_attribute->id(), -1);
        }
    }
}

TEST_P(ShaderTest, AFailedStageLeavesItsReportAndTheOtherStageCompiled) {
    auto shader = Shader::create(ShaderOptions{.id = "broken", .vert_id = "broken.vert"});
    // The counter is read after `create`, so only calls made by `from_string` are compared.
    const uint64_t programs = GLCalls::calls(GLCalls::Entry::CreateProgram);
    EXPECT_FALSE(shader->from_string(broken_vertex(), sources().plain));

    const std::string driver_log = raw_compile_log(broken_vertex());
    ASSERT_FALSE(driver_log.empty());
    // The report is a header naming the shader id, then a block tagged with the stage and the
    // `vert_id` ("broken.vert"), which wraps the formatted driver log.
    const std::string expected =
        "\tFailed to compile shader `broken`:\n"
        "\n\t// start -- (vert / broken.vert) compile log --\n" +
        Shader::format_log(driver_log) + "\n\t// end --\n";
    EXPECT_EQ(shader->log, expected);
    // The failed vertex stage is left empty, but the fragment stage compiled and is kept. No
    // program is made.
    EXPECT_FALSE(shader->vert_shader);
    EXPECT_TRUE(shader->frag_shader);
    EXPECT_FALSE(shader->program);
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::CreateProgram), programs) << "link was tried";
    // The trace is the whole log behind the prefix "   i / shader / ".
    EXPECT_EQ(traced, std::vector<std::string>{"   i / shader / " + expected});

    // The log is never emptied: a second failure traces both reports.
    EXPECT_FALSE(shader->from_string(broken_vertex(), sources().plain));
    EXPECT_EQ(shader->log, expected + expected);
    ASSERT_EQ(traced.size(), 2u);
    // The second trace carries both reports, because the log accumulated.
    EXPECT_EQ(traced[1], "   i / shader / " + expected + expected);
}

TEST_P(ShaderTest, AFailedLinkDeletesTheProgram) {
    auto shader = Shader::create(ShaderOptions{.id = "s"});
    // The previously current program is recorded to show that a failed link leaves it current.
    const GLProgram before = state().used_program();
    EXPECT_FALSE(shader->from_string(vertex_without_main(), sources().plain));

    const std::string prefix = "\tFailed to link shader program:";
    // `rfind(prefix, 0) == 0` is a starts-with test.
    ASSERT_EQ(shader->log.rfind(prefix, 0), 0u) << shader->log;
    const std::string report = shader->log.substr(prefix.size());
    EXPECT_FALSE(report.empty()) << "the driver gave no link log";
    // `format_log` trims each line before indenting it, so a report that is already formatted
    // comes back unchanged. Equality therefore shows the link report was formatted.
    EXPECT_EQ(Shader::format_log(report), report) << "the report is not formatted";
    EXPECT_FALSE(shader->program);
    // Both stages compiled and stay until the next clear.
    EXPECT_TRUE(shader->vert_shader);
    EXPECT_TRUE(shader->frag_shader);
    EXPECT_EQ(state().used_program(), before);
    // A failed link traces exactly once.
    EXPECT_EQ(traced.size(), 1u);
}

TEST_P(ShaderTest, ClearDeletesOnceAndEmptiesTheHandles) {
    auto shader = build_shader("s", false);
    const GLShader vert = shader->vert_shader;
    const GLProgram program = shader->program;
    // GL names are taken before `clear`, which zeroes them in the shared handles.
    const auto vert_name = static_cast<GLuint>(vert->id());
    const auto program_name = static_cast<GLuint>(program->id());
    // A stored uniform gives `clear` something to empty.
    shader->set_float("x", 1);

    shader->clear();
    // The program is still current, so GL deletes both once it is no longer current.
    GLint deleting = 0;
    // `GL_DELETE_STATUS` reports the deletion flag rather than removal, so the still-current
    // program can be queried after `clear`.
    glGetProgramiv(program_name, GL_DELETE_STATUS, &deleting);
    EXPECT_EQ(deleting, GL_TRUE);
    glGetShaderiv(vert_name, GL_DELETE_STATUS, &deleting);
    EXPECT_EQ(deleting, GL_TRUE);
    // The names are zeroed where the handles are shared (the state cache holds the program).
    EXPECT_EQ(vert->id(), 0);
    EXPECT_EQ(GLProgram::toInt(state().used_program()), 0);
    EXPECT_FALSE(shader->vert_shader);
    EXPECT_FALSE(shader->frag_shader);
    EXPECT_FALSE(shader->program);
    EXPECT_FALSE(shader->vert_source);
    EXPECT_FALSE(shader->frag_source);
    EXPECT_TRUE(shader->uniforms.floats.empty());
    EXPECT_TRUE(shader->uniforms.dirty_floats.empty());

    // A second `clear` with no handles left must issue no GL deletes.
    const uint64_t deletes = GLCalls::calls(GLCalls::Entry::DeleteShader) +
                             GLCalls::calls(GLCalls::Entry::DeleteProgram);
    shader->clear();
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::DeleteShader) +
                  GLCalls::calls(GLCalls::Entry::DeleteProgram),
              deletes);
}

TEST_P(ShaderTest, AShaderWithoutAProgramChangesNothingWhenActivated) {
    auto working = build_shader("working", false);
    auto broken = Shader::create(ShaderOptions{.id = "broken"});
    EXPECT_FALSE(broken->from_string(broken_vertex(), sources().plain));

    broken->set_float("f", 2.0);
    // Without a program, a uniform set still gets an entry, but its location is -1.
    ASSERT_EQ(broken->uniforms.floats.at("f")->location->id(), -1);
    const uint64_t before = GLCalls::calls(GLCalls::Entry::UseProgram);
    // Activating a shader with no program skips `glUseProgram` and leaves `working` current. It
    // still drains the pending values and leaves unit 0 active.
    broken->activate();
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::UseProgram), before);
    EXPECT_EQ(state().used_program(), working->program);
    EXPECT_TRUE(broken->uniforms.dirty_floats.empty()) << "the store was not drained";
    EXPECT_EQ(state().active_texture(), GL_TEXTURE0);

    // Deactivating the current shader sets GL's current program back to 0.
    working->deactivate();
    EXPECT_EQ(GLContext::integer(GL_CURRENT_PROGRAM), 0);
}

TEST_P(ShaderTest, ValuesWrittenBeforeABuildAreDropped) {
    auto shader = Shader::create(ShaderOptions{.id = "s"});
    // A value written before any build is queued as pending.
    shader->set_int("tex0", 5);
    ASSERT_EQ(shader->uniforms.dirty_ints.size(), 1u);
    ASSERT_TRUE(shader->from_string(sources().vert, sources().textured));
    // Building empties the stored ints, so the 5 never reaches GL.
    EXPECT_TRUE(shader->uniforms.ints.empty());
    shader->activate();
    GLint unit = -1;
    const auto program = static_cast<GLuint>(GLProgram::toInt(shader->program));
    glGetUniformiv(program, glGetUniformLocation(program, "tex0"), &unit);
    // `tex0` reads 0, the unit set by the build, not the dropped 5.
    EXPECT_EQ(unit, 0);
}

TEST_P(ShaderTest, CloneBuildsAFreshProgramFromTheSameSources) {
    auto shader = Shader::create(ShaderOptions{
        .id = "s", .vert_id = "v.glsl", .frag_id = "f.glsl", .no_default_uniforms = true});
    ASSERT_TRUE(shader->from_string(sources().vert, sources().plain));
    shader->set_float("x", 1);

    // The clone gets its own id, while the stage ids and sources are carried over.
    auto copy = shader->clone("copy");
    EXPECT_EQ(copy->id, "copy");
    EXPECT_EQ(copy->vert_id, "v.glsl");
    EXPECT_EQ(copy->frag_id, "f.glsl");
    EXPECT_FALSE(copy->no_default_uniforms);
    EXPECT_EQ(copy->vert_source, shader->vert_source);
    EXPECT_EQ(copy->frag_source, shader->frag_source);
    ASSERT_TRUE(copy->program);
    // The clone links a program of its own rather than sharing the original's.
    EXPECT_NE(copy->program->id(), shader->program->id());
    // Uniform values are not copied into the clone.
    EXPECT_TRUE(copy->uniforms.floats.empty());
    EXPECT_EQ(copy->state, kiln::resource::ResourceState::unknown);
    // Like `create`, cloning leaves the copy unloaded and unregistered.
    EXPECT_FALSE(kiln::Kiln::resources->has("copy"));
}

CELLARNIX_GL_PROFILES(ShaderTest);

}  // namespace
