/*
 * Draws a geometry from its own GL buffers into an 8 × 1 render texture and reads the row back,
 * once for each GL profile the fixture supplies. A locked geometry keeps its uploaded buffers
 * until it is marked dirty, object-space buffers skip the transform, and drop deletes the GL
 * buffers.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "render/Color.h"
#include "render/RenderTexture.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/Vertex.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"

namespace {

using cellarnix::test::pixel;
using cellarnix::test::RGBA;
using cellarnix::test::zeros;
using pigment::Color;
using pigment::Vector;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryPtr;
using pigment::geometry::Vertex;

// A locked geometry drawn from its own buffers into an 8 x 1 target, read back.
class GeometryBuffersTest : public cellarnix::test::RenderTest {
protected:
    // Two green triangles over the left half of clip space.
    GeometryPtr left_half() {
        // Running x from -1 to 0 covers the left half of clip space, which is pixels 0 to 3 of the
        // row.
        GeometryPtr g = Geometry::create({.color = Color::create(0, 1, 0, 1), .primitive_type = 4});
        const double corners[6][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}};
        for (const auto& [x, y] : corners) g->add(Vertex::create(Vector::create(x, y), g->color));
        return g;
    }

    std::vector<RGBA> draw_row(Geometry& g) {
        auto rt = pigment::RenderTexture::create({.id = "row", .width = 8, .height = 1});
        target(rt, {0, 0, 0, 1});
        build_shader("plain", false)->activate();
        // The three attribute streams are enabled so that the bound buffers feed the shader.
        for (uint32_t stream = 0; stream < 3; ++stream) {
            opengl::GLCalls::EnableVertexAttribArray(stream);
        }
        // update_buffers reports whether new data must be uploaded; when it reports none, the
        // existing buffers are only bound.
        if (g.update_buffers()) {
            g.bind_and_upload();
        } else {
            g.bind();
        }
        g.draw();
        g.unbind();
        auto back = rt->fetch(zeros(8 * 4));
        std::vector<RGBA> row;
        for (int32_t x = 0; x < 8; ++x) row.push_back(pixel(back, 8, x, 0));
        rt->destroy();
        return row;
    }

    static std::vector<RGBA> row_of(int green_from, int green_to) {
        std::vector<RGBA> row;
        for (int x = 0; x < 8; ++x) {
            bool green = x >= green_from && x < green_to;
            row.push_back(green ? RGBA{0, 255, 0, 255} : RGBA{0, 0, 0, 255});
        }
        return row;
    }
};

TEST_P(GeometryBuffersTest, ALockedGeometryDrawsFromItsOwnBuffersInWorldSpace) {
    GeometryPtr g = left_half();
    g->set_locked(true);
    EXPECT_EQ(draw_row(*g), row_of(0, 4));

    // Moving the transform needs the dirty flag to reach the buffers.
    g->translate(*Vector::create(1, 0, 0));
    EXPECT_EQ(draw_row(*g), row_of(0, 4));
    g->set_dirty(true);
    // Shifted one unit to the right, the triangles now cover pixels 4 to 7.
    EXPECT_EQ(draw_row(*g), row_of(4, 8));
}

TEST_P(GeometryBuffersTest, ObjectSpaceBuffersIgnoreTheTransform) {
    GeometryPtr g = left_half();
    g->object_space = true;
    g->translate(*Vector::create(1, 0, 0));
    g->set_locked(true);
    EXPECT_EQ(draw_row(*g), row_of(0, 4));
}

TEST_P(GeometryBuffersTest, DestroyingTheBuffersDeletesThemInGL) {
    GeometryPtr g = left_half();
    g->create_vbos();
    auto pos = static_cast<uint32_t>(opengl::GLBuffer::toInt(g->vb_pos));
    // glIsBuffer only reports a GL name as a buffer once it has been bound, so the draw must come
    // before the check.
    draw_row(*g);
    ASSERT_TRUE(glIsBuffer(pos));
    g->drop();
    EXPECT_FALSE(glIsBuffer(pos));
    EXPECT_FALSE(g->vb_pos);
}

// TEST_P cases run only through an instantiation, and this macro is used here to provide it.
CELLARNIX_GL_PROFILES(GeometryBuffersTest);

}  // namespace
