#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/Debug.h"
#include "render/BatchState.h"
#include "render/Rectangle.h"
#include "render/RendererStats.h"
#include "render/Shader.h"
#include "render/geometry/Vertex.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RendererFixture.h"

namespace {

using cellarnix::test::GLContext;
using cellarnix::test::near;
using cellarnix::test::Pixels;
using cellarnix::test::RGBA;
using opengl::GLCalls;
using pigment::BatcherOptions;
using pigment::BatcherPtr;
using pigment::Color;
using pigment::geometry::GeometryPtr;

class BatchWalk : public cellarnix::test::RendererTest {
protected:
    // A plain quad whose position does not matter.
    GeometryPtr any_quad(const BatcherPtr& b, const pigment::TexturePtr& tex = nullptr) {
        return quad(0, 0, 4, 4, Color::create(), b, tex);
    }
    // A strip of n vertices.
    static GeometryPtr strip(const BatcherPtr& b, int32_t primitive, int32_t n) {
        auto g = pigment::geometry::Geometry::create(
            pigment::geometry::GeometryOptions{.primitive_type = primitive, .batcher = b});
        for (int32_t i = 0; i < n; ++i) {
            g->add(pigment::geometry::Vertex::create(pigment::Vector::create(i % 64, i / 64)));
        }
        return g;
    }
    const pigment::RendererStats& stats() { return *renderer().stats; }
    // Draws a frame into `rt` (the whole window's size) and reads it back.
    Pixels frame_in(const pigment::RenderTexturePtr& rt) {
        renderer().process();
        return rt->fetch(cellarnix::test::zeros(64 * 64 * 4));
    }
    static std::vector<uint8_t> bytes(const Pixels& pixels) {
        return {pixels->data(), pixels->data() + pixels->byteLength};
    }
};

struct CountCase {
    const char* what;
    // The quads' textures: "" for none, else a name; geometry types other than quads below.
    std::vector<std::string> textures;
    int32_t line_strips;
    int32_t draw_calls;
    int32_t vert_count;
    int32_t dynamic;
};

TEST_P(BatchWalk, JoinsGeometryOfOneStateIntoFewDrawCalls) {
    const CountCase cases[] = {
        {"three quads, one texture", {"a", "a", "a"}, 0, 1, 18, 3},
        {"two textures", {"a", "a", "b"}, 0, 2, 18, 3},
        {"two line strips of one state", {}, 2, 2, 8, 0},
        {"nothing", {}, 0, 0, 0, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        renderer().batcher->empty();
        std::map<std::string, pigment::TexturePtr> textures;
        for (const std::string& name : c.textures) {
            if (!textures.count(name)) textures[name] = texture(name, 1, {255, 255, 255, 255});
            any_quad(renderer().batcher, textures[name]);
        }
        for (int32_t i = 0; i < c.line_strips; ++i) strip(renderer().batcher, GL_LINE_STRIP, 4);
        uint64_t draws = GLCalls::calls(GLCalls::Entry::DrawArrays);
        renderer().process();
        EXPECT_EQ(stats().draw_calls, c.draw_calls);
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::DrawArrays) - draws,
                  static_cast<uint64_t>(c.draw_calls));
        EXPECT_EQ(stats().vert_count, c.vert_count);
        EXPECT_EQ(stats().dynamic_batched_count, c.dynamic);
        EXPECT_EQ(stats().visible_count,
                  static_cast<int32_t>(c.textures.size()) + c.line_strips);
    }
}

TEST_P(BatchWalk, FlushesWhenTheNextQuadWouldOverflowTheStreams) {
    auto& b = renderer().batcher;
    for (int i = 0; i < 2731; ++i) any_quad(b);
    renderer().process();
    EXPECT_EQ(stats().draw_calls, 2);
    EXPECT_EQ(stats().vert_count, 16386);
    EXPECT_EQ(stats().dynamic_batched_count, 2731);

    // The split: 2730 quads fill 16380 of the 16384 vertices; the next one goes alone.
    auto other = renderer().create_batcher(BatcherOptions{.no_add = true});
    std::vector<GeometryPtr> quads;
    for (int i = 0; i < 2731; ++i) quads.push_back(any_quad(other));
    for (int i = 0; i < 2730; ++i) other->geometry_batch(quads[i]);
    EXPECT_EQ(other->pos_floats, 16380 * 4);
    EXPECT_EQ(other->draw_calls, 0);
    other->geometry_batch(quads[2730]);
    EXPECT_EQ(other->draw_calls, 1);
    EXPECT_EQ(other->pos_floats, 6 * 4);
    EXPECT_TRUE(other->submit_current_vertex_list(GL_TRIANGLES));
    EXPECT_EQ(other->draw_calls, 2);

    // Nothing pending: no GL call at all.
    uint64_t calls = GLCalls::calls();
    EXPECT_FALSE(other->submit_current_vertex_list(GL_TRIANGLES));
    EXPECT_EQ(GLCalls::calls(), calls);
}

TEST_P(BatchWalk, LocksGeometryLargerThanABatchAndDrawsItFromItsOwnBuffers) {
    std::vector<std::string> lines;
    loom::api::Debug::set_trace(
        [&lines](const std::string& message, const auto&) { lines.push_back(message); });
    auto b = renderer().create_batcher(BatcherOptions{.name = "small", .max_verts = 8});
    auto big = strip(b, GL_TRIANGLES, 9);
    big->id = "big";

    b->draw();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "  i / batcher / WARNING batcher `small` trying to batch a geometry `big` that has "
              "more verts than the batcher has preallocated, (9 vs max of 8)");
    EXPECT_EQ(lines[1],
              "  i / batcher / WARNING geometry has been marked as direct submit, and will be "
              "submitted independently!");
    EXPECT_EQ(b->draw_calls, 0);
    EXPECT_EQ(b->vert_count, 9);
    EXPECT_TRUE(big->get_locked());

    for (int walk = 0; walk < 2; ++walk) {
        uint64_t uploads = GLCalls::calls(GLCalls::Entry::BufferData);
        b->draw();
        EXPECT_EQ(b->draw_calls, 1);
        EXPECT_EQ(b->static_batched_count, 1);
        EXPECT_EQ(b->dynamic_batched_count, 0);
        // Refilled and uploaded at every draw.
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::BufferData) - uploads, 3u);
    }
    EXPECT_EQ(lines.size(), 2u);
    loom::api::Debug::reset_trace();
}

// A trace handler runs inside the walk; a geometry it takes out of the batcher before the walk
// reaches it is not drawn.
TEST_P(BatchWalk, GeometryRemovedDuringTheWalkIsNotDrawn) {
    auto b = renderer().create_batcher(BatcherOptions{.name = "small", .max_verts = 8});
    auto big = strip(b, GL_TRIANGLES, 9);
    GeometryPtr later = any_quad(b);
    loom::api::Debug::set_trace([&b, &later](const std::string&, const auto&) {
        if (later) b->remove(later);
        later = nullptr;
    });
    b->draw();
    loom::api::Debug::reset_trace();
    // The large strip alone, counted as the walk counts it when it locks it.
    EXPECT_EQ(b->vert_count, 9);
    EXPECT_EQ(b->dynamic_batched_count, 1);
    EXPECT_EQ(b->geometry->size(), 1);
}

TEST_P(BatchWalk, DrawsLockedGeometryFromItsBuffersAndSkipsItWithoutThem) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto locked = quad(0, 0, 8, 8, Color::create(0, 0, 1, 1), renderer().batcher);
    locked->set_locked(true);
    renderer().process();
    EXPECT_TRUE(near(at(rt, 4, 4), {0, 0, 255, 255}));
    EXPECT_EQ(stats().static_batched_count, 1);
    EXPECT_EQ(stats().draw_calls, 1);

    // With its buffers gone the geometry is not drawn from client memory.
    locked->destroy_vbos();
    renderer().process();
    EXPECT_TRUE(near(at(rt, 4, 4), {26, 26, 26, 255}));
    EXPECT_EQ(stats().draw_calls, 0);
    EXPECT_EQ(stats().visible_count, 1);

    // A locked geometry without vertices draws nothing but counts as visible.
    renderer().batcher->empty();
    auto hollow = pigment::geometry::Geometry::create(
        pigment::geometry::GeometryOptions{.batcher = renderer().batcher});
    hollow->set_locked(true);
    renderer().process();
    EXPECT_EQ(stats().visible_count, 1);
    EXPECT_EQ(stats().draw_calls, 0);
}

TEST_P(BatchWalk, InvisibleGeometryOfAnotherStateStillSplitsTheRun) {
    auto tex = texture("t", 1, {255, 255, 255, 255});
    auto first = any_quad(renderer().batcher);
    auto hidden = any_quad(renderer().batcher, tex);
    hidden->set_visible(false);
    hidden->set_depth(1);
    any_quad(renderer().batcher)->set_depth(2);
    renderer().process();
    EXPECT_EQ(stats().draw_calls, 2);
    EXPECT_EQ(stats().visible_count, 2);
    EXPECT_EQ(stats().vert_count, 12);
}

TEST_P(BatchWalk, ImmediateGeometryIsDrawnOnceUnlessKept) {
    auto b = renderer().create_batcher(BatcherOptions{.no_add = true});
    auto once = any_quad(b);
    once->immediate = true;
    b->draw(true);
    EXPECT_EQ(b->draw_calls, 1);
    EXPECT_EQ(b->geometry->size(), 1);
    b->draw();
    EXPECT_EQ(b->draw_calls, 1);
    EXPECT_TRUE(once->dropped);
    EXPECT_EQ(b->geometry->size(), 0);
    b->draw();
    EXPECT_EQ(b->draw_calls, 0);
}

// The walk follows the batcher's membership and keys from one frame to the next, and keeps
// nothing alive that has left the batcher, during a walk (immediate geometry) or between walks.
TEST_P(BatchWalk, FollowsMembershipAndKeysAndHoldsNothingThatLeft) {
    auto b = renderer().create_batcher(BatcherOptions{.no_add = true});
    auto a = texture("a", 1, {255, 255, 255, 255});
    auto c = texture("c", 1, {255, 255, 255, 255});
    GeometryPtr first = any_quad(b, a);
    GeometryPtr second = any_quad(b, c);
    GeometryPtr third = any_quad(b, a);
    b->draw();
    EXPECT_EQ(b->draw_calls, 2);

    second->set_texture(a);
    b->draw();
    EXPECT_EQ(b->draw_calls, 1);
    EXPECT_EQ(b->vert_count, 18);

    std::weak_ptr<pigment::geometry::Geometry> removed = third;
    b->remove(third);
    third = nullptr;
    EXPECT_TRUE(removed.expired());
    b->draw();
    EXPECT_EQ(b->vert_count, 12);

    std::weak_ptr<pigment::geometry::Geometry> once = any_quad(b, c);
    once.lock()->immediate = true;
    b->draw();
    EXPECT_EQ(b->draw_calls, 2);
    EXPECT_TRUE(once.expired());
    b->draw();
    EXPECT_EQ(b->draw_calls, 1);
    EXPECT_EQ(b->vert_count, 12);
}

TEST_P(BatchWalk, BufferBasedGeometryIsOnlyDrawnBySubmission) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto& b = renderer().batcher;
    auto direct = quad(8, 8, 8, 8, Color::create(1, 0, 1, 1), b);
    direct->buffer_based = true;
    direct->create_vbos();
    direct->set_dirty(true);
    renderer().process();
    EXPECT_EQ(stats().draw_calls, 0);
    EXPECT_EQ(stats().visible_count, 0);
    EXPECT_EQ(stats().geometry_count, 1);

    // No shader anywhere: the default plain program draws it.
    b->submit_geometry(direct);
    EXPECT_TRUE(near(at(rt, 12, 12), {255, 0, 255, 255}));
    EXPECT_EQ(stats().geometry_count, 2);
    EXPECT_EQ(stats().visible_count, 1);
    EXPECT_EQ(stats().draw_calls, 1);
    EXPECT_EQ(stats().vert_count, 6);

    // Invisible: nothing happens.
    direct->set_visible(false);
    uint64_t calls = GLCalls::calls();
    b->submit_geometry(direct);
    EXPECT_EQ(GLCalls::calls(), calls);
    EXPECT_EQ(stats().draw_calls, 1);

    // Without its buffers it is skipped rather than read from client memory.
    direct->set_visible(true);
    direct->destroy_vbos();
    uint64_t draws = GLCalls::calls(GLCalls::Entry::DrawArrays);
    b->submit_geometry(direct);
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::DrawArrays), draws);
    EXPECT_EQ(stats().draw_calls, 1);

    auto plain = any_quad(b);
    EXPECT_EQ(cellarnix::test::thrown_text([&] { b->submit_geometry(plain); }),
              "assertion(_geom.buffer_based ( Only buffer based geometry can be submitted "
              "directly ))");
}

TEST_P(BatchWalk, GeometryWithoutAShaderDrawsWithTheDefaultForItsTexturing) {
    auto rt = screen_target();
    renderer().set_target(rt);
    auto tex = texture("green", 1, {0, 255, 0, 255});
    quad(0, 0, 8, 8, Color::create(1, 1, 1, 1), renderer().batcher, tex);
    quad(8, 0, 8, 8, Color::create(1, 0, 0, 1), renderer().batcher);
    renderer().process();
    EXPECT_TRUE(near(at(rt, 4, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(rt, 12, 4), {255, 0, 0, 255}));
}

// A locked geometry marked opaque is drawn with blending off only while the renderer's
// blending would give back its colours anyway, and the picture is the same either way;
// what is drawn after it blends again.
TEST_P(BatchWalk, AnOpaqueLockedGeometrySkipsBlendingOnlyWhereThePictureStaysTheSame) {
    struct Case {
        const char* what;
        int32_t src, dst;
        bool unblended;
        RGBA window;  // the opaque quad over the red background
    };
    const Case cases[] = {
        {"the usual blending", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, {51, 102, 153, 255}},
        {"the source taken whole", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, true, {51, 102, 153, 255}},
        // Clear colour, red and the window added up.
        {"adding", GL_ONE, GL_ONE, false, {255, 128, 179, 255}},
    };
    auto rt = screen_target();
    renderer().set_target(rt);
    quad(0, 0, 64, 64, Color::create(1, 0, 0, 1), renderer().batcher);
    auto window = quad(0, 0, 32, 64, Color::create(0.2, 0.4, 0.6, 1), renderer().batcher);
    window->set_depth(1);
    window->set_locked(true);
    // Half white over the window's right half and the background.
    quad(16, 0, 32, 64, Color::create(1, 1, 1, 0.5), renderer().batcher)->set_depth(2);
    const auto frame = [&](bool opaque) {
        window->opaque = opaque;
        const uint64_t disables = GLCalls::calls(GLCalls::Entry::Disable);
        const Pixels pixels = frame_in(rt);
        const bool skipped = GLCalls::calls(GLCalls::Entry::Disable) != disables;
        return std::pair{skipped, bytes(pixels)};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer().blend_mode(c.src, c.dst);
        const auto [skipped_plain, plain] = frame(false);
        const auto [skipped, marked] = frame(true);
        EXPECT_FALSE(skipped_plain);
        EXPECT_EQ(skipped, c.unblended);
        EXPECT_TRUE(GLContext::enabled(GL_BLEND));
        EXPECT_EQ(marked, plain);
        EXPECT_TRUE(near(at(rt, 8, 8), c.window));
    }
    renderer().blend_mode();
    // Drawn in the dynamic batch, the mark changes nothing.
    window->set_locked(false);
    EXPECT_FALSE(frame(true).first);
}

// A locked geometry told that a rectangle of it is covered fills only the pixels around that
// rectangle, rounded inwards, in one counted draw call; with the cover drawn over it the picture
// is the one drawn without the hint.
TEST_P(BatchWalk, ALockedGeometryFillsOnlyAroundItsCoveredRectangle) {
    struct Case {
        const char* what;
        double x, y, w, h;
        int32_t draws;
        int32_t left, top, right, bottom;  // the pixels left unfilled: [left, right) x [top, bottom)
    };
    const Case cases[] = {
        {"inside, between pixels", 10.5, 20.2, 30, 25, 4, 11, 21, 40, 45},
        {"at the top-left corner", 0, 0, 30, 25, 2, 0, 0, 30, 25},
        {"past every edge", -5, -5, 80, 80, 0, 0, 0, 64, 64},
        {"thinner than a pixel", 3.2, 3.2, 0.5, 10, 1, 0, 0, 0, 0},
    };
    auto rt = screen_target();
    renderer().set_target(rt);
    auto shade = quad(0, 0, 64, 64, Color::create(0, 1, 0, 1), renderer().batcher);
    shade->set_locked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shade->covered = pigment::Rectangle::create(c.x, c.y, c.w, c.h);
        const uint64_t draws = GLCalls::calls(GLCalls::Entry::DrawArrays);
        const Pixels pixels = frame_in(rt);
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::DrawArrays) - draws, static_cast<uint64_t>(c.draws));
        EXPECT_EQ(stats().draw_calls, 1);
        EXPECT_FALSE(GLContext::enabled(GL_SCISSOR_TEST));
        int wrong = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const bool hole = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                const RGBA p = cellarnix::test::pixel(pixels, 64, x, 63 - y);
                wrong += p != (hole ? RGBA{26, 26, 26, 255} : RGBA{0, 255, 0, 255}) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    auto cover = quad(10.5, 20.2, 30, 25, Color::create(0, 0, 1, 1), renderer().batcher);
    cover->set_depth(1);
    shade->covered = nullptr;
    const auto whole = bytes(frame_in(rt));
    shade->covered = pigment::Rectangle::create(10.5, 20.2, 30, 25);
    EXPECT_EQ(bytes(frame_in(rt)), whole);
}

CELLARNIX_GL_PROFILES(BatchWalk);

}  // namespace
