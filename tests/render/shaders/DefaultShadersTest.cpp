#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/embedded/Embedded.h"
#include "tests/support/GLContext.h"

namespace {

using Rgba = std::array<int, 4>;

constexpr int size = 8;

struct Program {
    const char* name;
    const char* fragment;
};
constexpr Program plain{"plain", "default.frag"};
constexpr Program textured{"textured", "default.frag.textured"};
constexpr Program bitmapfont{"bitmapfont", "default.frag.bitmapfont"};

// The three default programs built with raw GL from the embedded sources of the context's
// dialect, as the renderer binds them, drawing one quad over an 8x8 render target.
class DefaultShaders : public cellarnix::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, size, size);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(3, buffers_.data());
    }

    void TearDown() override {
        glDeleteBuffers(3, buffers_.data());
        glDeleteVertexArrays(1, &vao_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &target_);
        if (page_) glDeleteTextures(1, &page_);
        if (program_) glDeleteProgram(program_);
        GLTest::TearDown();
    }

    std::string source(const std::string& stem) const {
        std::string name = stem + (core() ? ".gl3.glsl" : ".glsl");
        auto text = loom::embedded::text(name);
        EXPECT_TRUE(text) << name;
        return text.value_or("");
    }

    static GLuint compile(GLenum type, const std::string& text, const std::string& what) {
        GLuint shader = glCreateShader(type);
        const char* pointer = text.c_str();
        glShaderSource(shader, 1, &pointer, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            ADD_FAILURE() << what << " does not compile:\n" << log;
        }
        return shader;
    }

    // Compiles, binds the attribute locations and links; the program is left in use.
    GLuint build(const Program& program) {
        std::string vert = source("default.vert");
        std::string frag = source(program.fragment);
        EXPECT_EQ(vert.rfind("#version 330 core\n", 0) == 0, core());
        EXPECT_EQ(frag.rfind("#version 330 core\n", 0) == 0, core());
        GLuint vs = compile(GL_VERTEX_SHADER, vert, "vertex stage");
        GLuint fs = compile(GL_FRAGMENT_SHADER, frag, program.name);
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        const char* attributes[] = {"vertexPosition", "vertexTCoord", "vertexColor",
                                    "vertexNormal"};
        for (GLuint i = 0; i < 4; ++i) glBindAttribLocation(program_, i, attributes[i]);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program_, sizeof log, nullptr, log);
            ADD_FAILURE() << program.name << " does not link:\n" << log;
        }
        glUseProgram(program_);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(uniform("projectionMatrix"), 1, GL_FALSE, identity);
        glUniformMatrix4fv(uniform("modelViewMatrix"), 1, GL_FALSE, identity);
        glUniform1i(uniform("tex0"), 0);
        return program_;
    }

    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

    // A page texture on unit 0, white with the given alpha values in one row, filtered
    // linearly so that two texels give a ramp across the quad.
    void page(std::vector<uint8_t> alphas, std::array<uint8_t, 3> rgb = {255, 255, 255}) {
        std::vector<uint8_t> texels;
        for (uint8_t alpha : alphas) texels.insert(texels.end(), {rgb[0], rgb[1], rgb[2], alpha});
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &page_);
        glBindTexture(GL_TEXTURE_2D, page_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(alphas.size()), 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.data());
    }

    // One quad over the whole target in one colour, texture coordinates 0 to 1 left to right.
    void draw(std::array<float, 4> color) {
        const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
        const float tcoords[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        std::vector<float> colors;
        for (int i = 0; i < 6; ++i) colors.insert(colors.end(), color.begin(), color.end());
        const std::pair<const float*, size_t> streams[] = {
            {positions, sizeof positions},
            {tcoords, sizeof tcoords},
            {colors.data(), colors.size() * sizeof(float)}};
        const GLint widths[] = {3, 2, 4};
        for (GLuint i = 0; i < 3; ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers_[i]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streams[i].second), streams[i].first,
                         GL_STREAM_DRAW);
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, widths[i], GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Rgba pixel(int x, int y) const {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void expect_near(const Rgba& actual, const Rgba& expected, const std::string& what) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1) << what << ", channel " << i;
    }

    GLuint program_ = 0;
    GLuint page_ = 0;

private:
    GLuint target_ = 0;
    GLuint fbo_ = 0;
    GLuint vao_ = 0;
    std::array<GLuint, 3> buffers_{};
};

TEST_P(DefaultShaders, EveryProgramLinksWithTheSharedInterface) {
    for (const Program& program : {plain, textured, bitmapfont}) {
        SCOPED_TRACE(program.name);
        build(program);
        EXPECT_EQ(glGetAttribLocation(program_, "vertexPosition"), 0);
        EXPECT_EQ(glGetAttribLocation(program_, "vertexColor"), 2);
        EXPECT_NE(uniform("projectionMatrix"), -1);
        EXPECT_NE(uniform("modelViewMatrix"), -1);
        if (std::string_view(program.name) != plain.name) {
            EXPECT_EQ(glGetAttribLocation(program_, "vertexTCoord"), 1);
            EXPECT_NE(uniform("tex0"), -1);
        }
        glDeleteProgram(program_);
        program_ = 0;
    }
    build(bitmapfont);
    for (const char* name : {"smoothness", "thickness", "outline", "outline_color",
                             "glow_threshold", "glow_amount", "glow_color"})
        EXPECT_NE(uniform(name), -1) << name;
}

TEST_P(DefaultShaders, PlainDrawsTheVertexColour) {
    build(plain);
    draw({1, 0.5f, 0.25f, 1});
    expect_near(pixel(0, 0), {255, 128, 64, 255}, "corner");
    expect_near(pixel(size - 1, size - 1), {255, 128, 64, 255}, "opposite corner");
}

TEST_P(DefaultShaders, TexturedMultipliesColourAndTexel) {
    build(textured);
    page({204}, {128, 255, 64});
    draw({1, 0.5f, 1, 0.5f});
    expect_near(pixel(3, 3), {128, 128, 64, 102}, "centre");
}

// The distance-field steps for a field without slope, where every derivative is 0: the
// smoothed edges become hard steps.
struct FlatCase {
    const char* what;
    uint8_t distance;
    float outline;
    float glow_amount;
    Rgba expected;
};

double step_smooth(double e0, double e1, double v) {
    if (v <= e0) return 0;
    if (v >= e1) return 1;
    double t = (v - e0) / (e1 - e0);
    return t * t * (3 - 2 * t);
}

TEST_P(DefaultShaders, BitmapfontOnAFlatField) {
    // Thickness 0.5 puts the edge at 0.5; the outline at 0.5 starts at 0.45; a glow of 0.5
    // with threshold 0.5 rises from 0.25 to 0.75.
    const double glow = step_smooth(0.25, 0.75, 96 / 255.0);
    const FlatCase cases[] = {
        {"inside", 200, 0, 0, {51, 102, 153, 204}},
        {"outside", 100, 0, 0, {51, 102, 153, 0}},
        {"on the edge", 128, 0, 0, {51, 102, 153, 204}},
        {"in the outline", 120, 0.5f, 0, {255, 0, 0, 255}},
        {"beyond the outline", 110, 0.5f, 0, {255, 0, 0, 0}},
        {"inside, outlined", 200, 0.5f, 0, {51, 102, 153, 204}},
        {"in the glow", 96, 0, 0.5f, {0, 255, 0, int(std::lround(255 * 0.5 * glow))}},
    };
    build(bitmapfont);
    for (const FlatCase& c : cases) {
        glUniform1f(uniform("smoothness"), 0.75f);
        glUniform1f(uniform("thickness"), 0.5f);
        glUniform1f(uniform("outline"), c.outline);
        glUniform4f(uniform("outline_color"), 1, 0, 0, 1);
        glUniform1f(uniform("glow_threshold"), 0.5f);
        glUniform1f(uniform("glow_amount"), c.glow_amount);
        glUniform4f(uniform("glow_color"), 0, 1, 0, 0.5f);
        page({c.distance});
        draw({0.2f, 0.4f, 0.6f, 0.8f});
        expect_near(pixel(4, 4), c.expected, c.what);
        GLuint texture = 0;
        std::swap(texture, page_);
        glDeleteTextures(1, &texture);
    }
}

TEST_P(DefaultShaders, BitmapfontInkRisesAcrossAnEdge) {
    build(bitmapfont);
    glUniform1f(uniform("smoothness"), 0.75f);
    glUniform1f(uniform("thickness"), 0.5f);
    // The field rises from outside to inside across the quad.
    page({0, 255});
    draw({1, 1, 1, 1});
    int previous = -1;
    for (int x = 0; x < size; ++x) {
        int alpha = pixel(x, 4)[3];
        EXPECT_GE(alpha, previous) << "x " << x;
        previous = alpha;
    }
    EXPECT_LT(pixel(0, 4)[3], 16);
    EXPECT_GT(pixel(size - 1, 4)[3], 239);
}

CELLARNIX_GL_PROFILES(DefaultShaders);

}  // namespace
