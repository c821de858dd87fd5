/*
 * Checks the three default shader programs on both GL dialects. Each program is built through the
 * Shader class from the embedded vertex and fragment sources, chosen by dialect suffix. The tests
 * check the fixed attribute locations and uniforms the programs share. They then draw one quad
 * over an 8 x 8 render target and compare the middle row of the read-back pixels with values
 * worked out by hand, each within one step of rounding. Textures come from `page`, one row of
 * texels whose alpha carries the distance field for the bitmapfont program.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embedded/Embedded.h"
#include "render/Color.h"
#include "render/Matrix.h"
#include "render/RenderTexture.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::bytes;
using cellarnix::test::pixel;
using cellarnix::test::RGBA;
using cellarnix::test::zeros;
using opengl::GLUniformLocation;
using pigment::Color;
using pigment::RenderTexture;
using pigment::Shader;
using pigment::ShaderOptions;
using pigment::ShaderPtr;
using pigment::Texture;
using pigment::TextureOptions;

// The width and height of the render target. Its middle row is y = 4.
constexpr int32_t size = 8;

struct Program {
    const char* name;
    const char* fragment;
};
constexpr Program plain{"plain", "default.frag"};
constexpr Program textured{"textured", "default.frag.textured"};
constexpr Program bitmapfont{"bitmapfont", "default.frag.bitmapfont"};

// The three default programs, built by the shader class from the embedded sources of the
// context's dialect as the renderer builds them, drawing one quad over an 8 x 8 target.
class DefaultShaders : public cellarnix::test::RenderTest {
protected:
    std::string source(const std::string& stem) const {
        // Core contexts use the ".gl3.glsl" variant. Each source must start with "#version 330
        // core" exactly when the context is core, because rfind with position 0 only checks for
        // that prefix.
        std::string name = stem + (core() ? ".gl3.glsl" : ".glsl");
        auto text = loom::embedded::text(name);
        EXPECT_TRUE(text) << name;
        EXPECT_EQ(text.value_or("").rfind("#version 330 core\n", 0) == 0, core()) << name;
        return text.value_or("");
    }

    // Fails the test if compilation fails or leaves any log text. Both matrix uniforms every
    // program declares are set here, so each draw finds them already set.
    ShaderPtr build(const Program& program) {
        auto shader = Shader::create(ShaderOptions{.id = program.name});
        EXPECT_TRUE(shader->from_string(source("default.vert"), source(program.fragment)))
            << shader->log;
        EXPECT_EQ(shader->log, "");
        shader->set_matrix4("projectionMatrix", pigment::Matrix::create());
        shader->set_matrix4("modelViewMatrix", pigment::Matrix::create());
        return shader;
    }

    static bool declares(const ShaderPtr& shader, const std::string& uniform) {
        // A location of -1 means the program has no active uniform of that name.
        return GLUniformLocation::toInt(shader->location(uniform)) != -1;
    }

    // A one-row page texture, white unless told otherwise, with the given alpha values;
    // filtered linearly, so that two texels give a ramp across the quad.
    static pigment::TexturePtr page(const std::vector<int>& alphas,
                                    std::array<int, 3> rgb = {255, 255, 255}) {
        std::vector<int> texels;
        // Each alpha value becomes one RGBA texel. Two alphas give a 2 x 1 texture, which linear
        // filtering turns into a ramp across the quad.
        for (int alpha : alphas) texels.insert(texels.end(), {rgb[0], rgb[1], rgb[2], alpha});
        return Texture::create(TextureOptions{.id = "page",
                                              .pixels = bytes(texels),
                                              .width = static_cast<int32_t>(alphas.size()),
                                              .height = 1});
    }

    // One quad over the whole target in one colour, texture coordinates 0 to 1 left to right;
    // the middle row as read back.
    std::vector<RGBA> draw(const ShaderPtr& shader, std::array<float, 4> color,
                           const pigment::TexturePtr& texture = nullptr) {
        auto rt =
            RenderTexture::create(TextureOptions{.id = "target", .width = size, .height = size});
        if (texture) shader->set_texture("tex0", texture);
        // Clearing to transparent black means any alpha in the result comes from the shader's
        // output.
        target(rt, {0, 0, 0, 0});
        shader->activate();
        draw_quad({-1, -1, 1, 1}, {0, 0, 1, 1}, color);
        auto back = rt->fetch(zeros(size * size * 4));
        std::vector<RGBA> row;
        // Reads row size / 2 = 4 from the fetched bytes.
        for (int32_t x = 0; x < size; ++x) row.push_back(pixel(back, size, x, size / 2));
        rt->destroy();
        return row;
    }

    static void expect_near(const RGBA& actual, const RGBA& expected, const std::string& what) {
        // Allows one step either way on each channel for rounding between float and byte.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1) << what << ", channel " << i;
    }
};

TEST_P(DefaultShaders, EveryProgramBuildsWithTheSharedInterface) {
    for (const Program& program : {plain, textured, bitmapfont}) {
        SCOPED_TRACE(program.name);
        auto shader = build(program);
        const auto name = static_cast<GLuint>(opengl::GLProgram::toInt(shader->program));
        // All three programs share the same attribute slots: position at 0, colour at 2 and, in
        // the textured programs, texture coordinates at 1.
        EXPECT_EQ(glGetAttribLocation(name, "vertexPosition"), 0);
        EXPECT_EQ(glGetAttribLocation(name, "vertexColor"), 2);
        EXPECT_TRUE(declares(shader, "projectionMatrix"));
        EXPECT_TRUE(declares(shader, "modelViewMatrix"));
        // Only the plain program has no texture input, so it lacks vertexTCoord and tex0.
        if (std::string_view(program.name) != plain.name) {
            EXPECT_EQ(glGetAttribLocation(name, "vertexTCoord"), 1);
            EXPECT_TRUE(declares(shader, "tex0"));
        }
    }
    auto shader = build(bitmapfont);
    for (const char* name : {"smoothness", "thickness", "outline", "outline_color",
                             "glow_threshold", "glow_amount", "glow_color"})
        EXPECT_TRUE(declares(shader, name)) << name;
}

TEST_P(DefaultShaders, PlainDrawsTheVertexColour) {
    // 0.5 × 255 = 127.5 rounds to 128, and 0.25 × 255 = 63.75 rounds to 64.
    auto row = draw(build(plain), {1, 0.5f, 0.25f, 1});
    expect_near(row.front(), {255, 128, 64, 255}, "left");
    expect_near(row.back(), {255, 128, 64, 255}, "right");
}

TEST_P(DefaultShaders, TexturedMultipliesColourAndTexel) {
    auto row = draw(build(textured), {1, 0.5f, 1, 0.5f}, page({204}, {128, 255, 64}));
    // The vertex colour times the texel gives (255×1, 255×0.5, 64×1, 204×0.5) with red 128 × 1 =
    // 128, i.e. 128, 127.5 → 128, 64, 102. With a single texel, every pixel is the same, and
    // row[3] is one from the middle.
    expect_near(row[3], {128, 128, 64, 102}, "middle");
}

// The same curve as GLSL smoothstep. It is 0 up to e0 and 1 from e1, with t²(3 − 2t) in between.
double step_smooth(double e0, double e1, double v) {
    if (v <= e0) return 0;
    if (v >= e1) return 1;
    double t = (v - e0) / (e1 - e0);
    return t * t * (3 - 2 * t);
}

// The distance-field steps on a field without slope, where every derivative is 0, so that the
// smoothed edges become hard steps.
TEST_P(DefaultShaders, BitmapfontOnAFlatField) {
    struct Case {
        const char* what;
        int distance;
        double outline;
        double glow_amount;
        RGBA expected;
    };
    // Thickness 0.5 puts the edge at 0.5; an outline of 0.5 starts at 0.45; a glow of 0.5 with
    // threshold 0.5 rises from 0.25 to 0.75.
    const double glow = step_smooth(0.25, 0.75, 96 / 255.0);
    // The distance bytes divided by 255 are compared with the edges: 200 ≈ 0.78 and 128 ≈ 0.502
    // fall inside 0.5, 100 ≈ 0.39 falls outside, 120 ≈ 0.47 falls inside the outline that starts
    // at 0.45, and 110 ≈ 0.43 falls beyond it. Inside, the result is the vertex colour 0.2, 0.4,
    // 0.6, 0.8 times 255.
    const Case cases[] = {
        {"inside", 200, 0, 0, {51, 102, 153, 204}},
        {"outside", 100, 0, 0, {51, 102, 153, 0}},
        {"on the edge", 128, 0, 0, {51, 102, 153, 204}},
        {"in the outline", 120, 0.5, 0, {255, 0, 0, 255}},
        {"beyond the outline", 110, 0.5, 0, {255, 0, 0, 0}},
        {"inside, outlined", 200, 0.5, 0, {51, 102, 153, 204}},
        {"in the glow", 96, 0, 0.5, {0, 255, 0, static_cast<int>(std::lround(255 * 0.5 * glow))}},
    };
    auto shader = build(bitmapfont);
    for (const Case& c : cases) {
        // All uniforms are set again on every pass, so no case inherits settings from the one
        // before.
        shader->set_float("smoothness", 0.75);
        shader->set_float("thickness", 0.5);
        shader->set_float("outline", c.outline);
        shader->set_color("outline_color", Color::create(1, 0, 0, 1));
        shader->set_float("glow_threshold", 0.5);
        shader->set_float("glow_amount", c.glow_amount);
        shader->set_color("glow_color", Color::create(0, 1, 0, 0.5));
        // Every pixel is the same on a flat field, and index 4 is one from the middle.
        expect_near(draw(shader, {0.2f, 0.4f, 0.6f, 0.8f}, page({c.distance}))[4], c.expected,
                    c.what);
    }
}

TEST_P(DefaultShaders, BitmapfontInkRisesAcrossAnEdge) {
    auto shader = build(bitmapfont);
    shader->set_float("smoothness", 0.75);
    shader->set_float("thickness", 0.5);
    // The field rises from outside to inside across the quad.
    auto row = draw(shader, {1, 1, 1, 1}, page({0, 255}));
    // Ink alpha must never fall from left to right as the filtered field rises from 0 to 255.
    for (int32_t x = 1; x < size; ++x) EXPECT_GE(row[x][3], row[x - 1][3]) << "x " << x;
    // The ends must come close to empty and to full ink, within 16 steps of 0 and 255.
    EXPECT_LT(row.front()[3], 16);
    EXPECT_GT(row.back()[3], 239);
}

CELLARNIX_GL_PROFILES(DefaultShaders);

}  // namespace
