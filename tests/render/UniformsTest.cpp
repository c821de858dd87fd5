#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/buffers/Float32Array.h"
#include "render/Color.h"
#include "render/Matrix.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/Uniforms.h"
#include "render/Vector.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GLErrors.h"

namespace {

using cellarnix::test::GLContext;
using opengl::GLCalls;
using opengl::GLProgram;
using opengl::GLUniformLocation;
using pigment::Color;
using pigment::Matrix;
using pigment::Shader;
using pigment::Texture;
using pigment::TextureOptions;
using pigment::Vector;
using Entry = GLCalls::Entry;

// A program that uses one uniform of every kind, so that none is optimised away.
std::string fragment(bool core) {
    const std::string uniforms =
        "uniform int i;\nuniform float f;\nuniform vec2 v2;\nuniform vec3 v3;\nuniform vec4 v4;\n"
        "uniform vec4 c;\nuniform mat4 m;\nuniform mat4 ms[2];\n"
        "uniform sampler2D tex0;\nuniform sampler2D tex1;\n";
    const std::string sum =
        "vec4(float(i) + f + v2.y + v3.z + v4.w + c.x, 0.0, 0.0, 1.0) + m[3] + ms[0][1] + "
        "ms[1][2]";
    if (core) {
        return "#version 330 core\n" + uniforms + "out vec4 frag;\nvoid main() { frag = " + sum +
               " + texture(tex0, vec2(0.0)) + texture(tex1, vec2(0.0)); }\n";
    }
    return uniforms + "void main() { gl_FragColor = " + sum +
           " + texture2D(tex0, vec2(0.0)) + texture2D(tex1, vec2(0.0)); }\n";
}

class UniformsTest : public cellarnix::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        shader = Shader::create(pigment::ShaderOptions{.id = "u", .no_default_uniforms = true});
        ASSERT_TRUE(shader->from_string(sources().vert, fragment(core()))) << shader->log;
        program = static_cast<GLuint>(GLProgram::toInt(shader->program));
    }

    std::vector<float> floats(const char* name, size_t count) const {
        std::vector<float> values(count, -1);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }
    int integer(const char* name) const {
        GLint value = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &value);
        return value;
    }
    // GL calls made by `step`.
    static uint64_t calls_of(const std::function<void()>& step) {
        uint64_t before = GLCalls::calls();
        step();
        return GLCalls::calls() - before;
    }

    pigment::ShaderPtr shader;
    GLuint program = 0;
};

TEST_P(UniformsTest, EachKindReachesItsUniformWithTheValueAtSendingTime) {
    auto v2 = Vector::create(1, 2);
    auto v3 = Vector::create(1, 2, 3);
    auto v4 = Vector::create(1, 2, 3, 4);
    auto color = Color::create(0.25, 0.5, 0.75, 1);
    auto matrix = Matrix::create(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    shader->set_int("i", 7);
    shader->set_float("f", 0.1);
    shader->set_vector2("v2", v2);
    shader->set_vector3("v3", v3);
    shader->set_vector4("v4", v4);
    shader->set_color("c", color);
    shader->set_matrix4("m", matrix);
    // Objects are read when sent, not when written.
    v3->set_xyz(-1, -2, -3);
    color->a = 0.5;
    matrix->set_M44(99);
    shader->activate();

    EXPECT_EQ(integer("i"), 7);
    EXPECT_EQ(floats("f", 1), std::vector<float>{0.1f});
    EXPECT_EQ(floats("v2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(floats("v3", 3), (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(floats("v4", 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(floats("c", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    // Column by column: the first column holds the first entry of every row.
    EXPECT_EQ(floats("m", 16),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 99}));
    EXPECT_EQ(state().active_texture(), GL_TEXTURE0);

    // Nothing is sent again until it is written again.
    v2->set_xy(5, 6);
    EXPECT_EQ(calls_of([&] { shader->activate(); }), 0u);
    EXPECT_EQ(floats("v2", 2), (std::vector<float>{1, 2}));
    shader->set_vector2("v2", v2);
    shader->activate();
    EXPECT_EQ(floats("v2", 2), (std::vector<float>{5, 6}));
}

// A holder waits on its list once however often its name is written (a store whose program is not
// drawn with would otherwise grow with every write), and is sent with the last value.
TEST_P(UniformsTest, AWrittenHolderIsQueuedOnceAndSentWithTheLastValue) {
    shader->set_float("f", 1.0);
    shader->set_float("f", 2.0);
    shader->set_int("f", 3);
    auto& store = shader->uniforms;
    EXPECT_EQ(store.floats.size(), 1u);
    EXPECT_EQ(store.dirty_floats.size(), 1u);
    for (int k = 0; k < 1000; ++k) shader->set_color("c", Color::create(0.25, 0.5, 0.75, 0.5));
    EXPECT_EQ(store.dirty_colors.size(), 1u);
    // The same name as an int keeps a holder of its own.
    EXPECT_EQ(store.ints.size(), 1u);

    const uint64_t floats_sent = GLCalls::calls(Entry::Uniform1f);
    const uint64_t ints_sent = GLCalls::calls(Entry::Uniform1i);
    {
        // The int holder is sent too, and GL refuses an int for a float uniform.
        cellarnix::test::ExpectGLError refused(
            "GL error GL_INVALID_OPERATION (0x0502) after glUniform1i");
        shader->activate();
    }
    EXPECT_EQ(GLCalls::calls(Entry::Uniform1f), floats_sent + 1);
    EXPECT_EQ(GLCalls::calls(Entry::Uniform1i), ints_sent + 1);
    EXPECT_EQ(floats("f", 1), std::vector<float>{2.0f});
    EXPECT_EQ(floats("c", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_TRUE(store.dirty_floats.empty());
    EXPECT_TRUE(store.dirty_ints.empty());
    EXPECT_TRUE(store.dirty_colors.empty());

    // Sent, it is queued again by the next write.
    shader->set_float("f", 5.0);
    EXPECT_EQ(store.dirty_floats.size(), 1u);
    shader->activate();
    EXPECT_EQ(floats("f", 1), std::vector<float>{5.0f});

    // A name's holder keeps the location of its first write.
    GLUniformLocation first = store.floats.at("f")->location;
    shader->set_float("f", 4.0);
    EXPECT_EQ(store.floats.at("f")->location, first);
}

TEST_P(UniformsTest, MatricesAndMatrixRunsSendWholeMatrices) {
    // A short element list is sent with zeros in the missing places.
    auto matrix = Matrix::create();
    matrix->elements = pigment::DoubleArray{1, 2, 3};
    shader->set_matrix4("m", matrix);
    shader->activate();
    std::vector<float> expected(16, 0);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    EXPECT_EQ(floats("m", 16), expected);

    struct Case {
        int32_t length;
        bool first_sent;
        bool second_sent;
    };
    for (auto [length, first_sent, second_sent] :
         std::vector<Case>{{32, true, true}, {20, true, false}, {10, false, false}}) {
        SCOPED_TRACE(length);
        // Mark both matrices, then send a run of `length` floats holding `length`.
        std::vector<double> marks(32, -1);
        shader->set_matrix4_arr("ms", loom::api::buffers::Float32Array::fromArray(marks));
        shader->activate();
        std::vector<double> values(static_cast<size_t>(length), length);
        shader->set_matrix4_arr("ms", loom::api::buffers::Float32Array::fromArray(values));
        shader->activate();
        auto first = floats("ms[0]", 16);
        auto second = floats("ms[1]", 16);
        EXPECT_EQ(first[0], first_sent ? length : -1);
        EXPECT_EQ(second[0], second_sent ? length : -1);
    }
}

TEST_P(UniformsTest, TexturesAreSentAsTheirSlotAndBoundThere) {
    auto first = Texture::create(TextureOptions{.id = "first"});
    auto second = Texture::create(TextureOptions{.id = "second"});
    first->slot = 1;
    second->slot = 1;
    shader->set_texture("tex1", first);
    shader->set_texture("tex0", second);
    shader->set_texture("tex1", first);
    shader->uniforms.apply();
    // Written last, sent first: the texture written first ends up on the shared unit, also when
    // it was written again after the other.
    EXPECT_EQ(integer("tex0"), 1);
    EXPECT_EQ(integer("tex1"), 1);
    EXPECT_EQ(GLContext::texture_binding(GL_TEXTURE_BINDING_2D, 1), first->texture->id());
    EXPECT_EQ(state().active_texture(), GL_TEXTURE0 + 1);
    // Activation leaves unit 0 active.
    shader->activate();
    EXPECT_EQ(GLContext::integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_P(UniformsTest, MissingValuesAndClearedWritesAreNeverSent) {
    auto& store = shader->uniforms;
    EXPECT_EQ(calls_of([&] { store.apply(); }), 0u);

    // A holder without its value object is skipped; the others are sent.
    shader->set_vector3("v3", nullptr);
    shader->set_color("c", nullptr);
    shader->set_matrix4("m", nullptr);
    shader->set_matrix4_arr("ms", nullptr);
    shader->set_texture("tex0", nullptr);
    shader->set_vector2("v2", Vector::create(8, 9));
    EXPECT_EQ(calls_of([&] { store.apply(); }), 1u);
    EXPECT_EQ(floats("v2", 2), (std::vector<float>{8, 9}));

    // A holder without a location sends nowhere, not to location 0.
    store.set_float("f", 5.0, GLUniformLocation());
    store.apply();
    EXPECT_EQ(floats("f", 1), std::vector<float>{0});

    shader->set_float("f", 6.0);
    store.clear();
    EXPECT_EQ(calls_of([&] { store.apply(); }), 0u);
    EXPECT_EQ(floats("f", 1), std::vector<float>{0});
}

CELLARNIX_GL_PROFILES(UniformsTest);

}  // namespace
