/*
 * Checks the nine-slice visual, which cuts a texture into corners, edges and a middle and draws
 * them as quads of one quad-pack geometry. With the 128 x 128 texture these tests use, the source
 * insets are 32. Corners therefore keep their 32 x 32 size while the middle row and column stretch
 * to fill the requested size. Geometry is built only by create; set and set_size lay out the
 * slices, and after create they move the existing quads in place. Each case reads the slices and
 * the pack's quads back and compares them with a Piece.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/NineSlice.h"
#include "render/Vector.h"
#include "render/geometry/QuadPackGeometry.h"
#include "render/opengl/GLCalls.h"
#include "tests/engine/VisualHarness.h"
#include "tests/render/geometry/ShapeTables.h"

namespace {

using cellarnix::test::Points;
using cellarnix::test::same_points;
using kiln::NineSlice;
using kiln::NineSliceOptions;
using kiln::NineSlicePtr;
using kiln::Slice;
using pigment::Vector;
using pigment::geometry::QuadPackGeometry;

// What one piece should be: drawn at (x, y) with size (w, h), from the source rectangle s.
struct Piece {
    double x, y, w, h;
    double sx, sy, sw, sh;
};

class NineSliceTest : public cellarnix::test::VisualHarness {
protected:
    // Gives the options a 128 x 128 texture unless one is already set, so every nine-slice built
    // here has a source.
    NineSlicePtr made(NineSliceOptions options = {}) {
        if (!options.visual.texture) options.visual.texture = sized("frame", 128, 128);
        return NineSlice::create(options);
    }
    static void expect_slice(const Slice& s, const Piece& p) {
        EXPECT_EQ(s.pos->x(), p.x);
        EXPECT_EQ(s.pos->y(), p.y);
        EXPECT_EQ(s.width, p.w);
        EXPECT_EQ(s.height, p.h);
        EXPECT_EQ(s.source_x, p.sx);
        EXPECT_EQ(s.source_y, p.sy);
        EXPECT_EQ(s.source_width, p.sw);
        EXPECT_EQ(s.source_height, p.sh);
    }

    // The pack's quad of a slice, as drawn and as mapped onto the 128 x 128 texture.
    static void expect_quad(const NineSlice& nine, const Slice& s, const Piece& p) {
        auto pack = std::dynamic_pointer_cast<QuadPackGeometry>(nine.geometry);
        ASSERT_TRUE(pack && s.geometry_id);
        // Each quad is six vertices, two triangles that share the top-left and bottom-right
        // corners.
        const auto& verts = pack->quads.at(*s.geometry_id).verts;
        Points at, uv;
        for (const auto& v : verts) {
            at.push_back({v->pos->x(), v->pos->y()});
            // UVs run from 0 to 1, so multiplying by the texture size gives texels comparable with
            // the source rectangle.
            uv.push_back({v->uv->uv0->u * 128, v->uv->uv0->v * 128});
        }
        const double r = p.x + p.w, b = p.y + p.h;
        EXPECT_TRUE(same_points(at, {{p.x, p.y}, {r, p.y}, {r, b}, {p.x, b}, {p.x, p.y}, {r, b}}));
        const double sr = p.sx + p.sw, sb = p.sy + p.sh;
        // UVs are compared within 1e-9, while positions must match exactly.
        EXPECT_TRUE(same_points(
            uv, {{p.sx, p.sy}, {sr, p.sy}, {sr, sb}, {p.sx, sb}, {p.sx, p.sy}, {sr, sb}}, 1e-9));
    }
};

TEST_F(NineSliceTest, NinePiecesKeepTheirCornersAndStretchTheRest) {
    NineSliceOptions options{.visual = {.texture = sized("frame", 128, 128)}};
    auto nine = NineSlice::create(options);
    // create(options) writes no_geometry back into the caller's options, and nothing is built
    // until create with a position and size.
    EXPECT_EQ(options.visual.no_geometry, true);
    EXPECT_FALSE(nine->geometry);

    auto at = Vector::create(10, 20);
    nine->create(at, 200, 100);
    ASSERT_EQ(nine->slices.size(), 9u);
    EXPECT_EQ(nine->get_pos(), at);
    EXPECT_EQ(nine->geometry->id.rfind("NineSlice", 0), 0u);
    EXPECT_TRUE(in_default_batcher(nine->geometry));

    // Row by row, left to right. Width 200 minus two 32 corners leaves a middle of 136 and height
    // 100 leaves 36; the source middle is 128 - 64 = 64, and the far column starts at 200 - 32 =
    // 168.
    const Piece pieces[9] = {
        {0, 0, 32, 32, 0, 0, 32, 32},        {32, 0, 136, 32, 32, 0, 64, 32},
        {168, 0, 32, 32, 96, 0, 32, 32},     {0, 32, 32, 36, 0, 32, 32, 64},
        {32, 32, 136, 36, 32, 32, 64, 64},   {168, 32, 32, 36, 96, 32, 32, 64},
        {0, 68, 32, 32, 0, 96, 32, 32},      {32, 68, 136, 32, 32, 96, 64, 32},
        {168, 68, 32, 32, 96, 96, 32, 32},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        expect_slice(nine->slices[i], pieces[i]);
        expect_quad(*nine, nine->slices[i], pieces[i]);
    }
}

TEST_F(NineSliceTest, ASizeBelowTheInsetsPlacesTheFarColumnByTheAbsoluteMiddle) {
    auto nine = made();
    // 40 is below the 64 of both insets: midwidth is 40 - 64 = -24 and stays negative, while the
    // far column sits at 32 + 24 = 56.
    nine->set(40, 100);
    EXPECT_EQ(nine->midwidth, 24);
    EXPECT_EQ(nine->slices[1].width, -24);
    EXPECT_EQ(nine->slices[2].pos->x(), 56);
}

TEST_F(NineSliceTest, WithoutTextureOrSlicesNothingIsBuilt) {
    // A source size alone is not enough: without a texture, create builds neither a pack nor
    // slices.
    auto bare = NineSlice::create(NineSliceOptions{.source_w = 64, .source_h = 64});
    bare->create(Vector::create(), 100, 100);
    EXPECT_FALSE(bare->geometry);
    EXPECT_FALSE(bare->added);
    EXPECT_TRUE(bare->slices.empty());
    // Without a texture or a given source, the source is empty.
    auto empty = NineSlice::create(NineSliceOptions{});
    EXPECT_EQ(empty->source_w, 0);
    EXPECT_EQ(empty->source_h, 0);

    auto nine = made();
    // Before create there is no pack, so lock and dirty build nothing.
    nine->lock();
    nine->dirty();
    EXPECT_FALSE(nine->geometry);
}

TEST_F(NineSliceTest, SetSizeBeforeCreateOnlyStoresAndAfterItResizesInPlace) {
    auto nine = made();
    // Before create the size is only stored; create's own 200 x 100 then wins.
    nine->set_size(Vector::create(300, 300));
    EXPECT_FALSE(nine->is_set);
    nine->create(Vector::create(), 200, 100);
    EXPECT_EQ(nine->width, 200);
    expect_quad(*nine, nine->slices[8], {168, 68, 32, 32, 96, 96, 32, 32});

    auto pack = nine->geometry;
    auto corner_pos = nine->slices[8].pos;
    // After create the same pack and position vectors are moved: 100 x 80 gives a middle of 36 x
    // 16 and the far corner at (68, 48).
    nine->set_size(Vector::create(100, 80));
    EXPECT_EQ(nine->geometry, pack);
    EXPECT_EQ(nine->slices[8].pos, corner_pos);
    expect_slice(nine->slices[4], {32, 32, 36, 16, 32, 32, 64, 64});
    expect_quad(*nine, nine->slices[4], {32, 32, 36, 16, 32, 32, 64, 64});
    expect_quad(*nine, nine->slices[8], {68, 48, 32, 32, 96, 96, 32, 32});

    // Through the size vector's listener as well.
    nine->size->set_x(64);
    // Width 64 leaves a middle of 0 and puts the corner at 64 - 32 = 32.
    expect_quad(*nine, nine->slices[8], {32, 48, 32, 32, 96, 96, 32, 32});
}

TEST_F(NineSliceTest, CreatingAgainReplacesTheQuadPack) {
    auto nine = made();
    nine->create(Vector::create(), 200, 100);
    auto first = nine->geometry;
    // A second create drops the old pack and takes it out of the batcher, but keeps the stored
    // width of 200 unless its last argument is true.
    nine->create(Vector::create(), 64, 64);
    EXPECT_TRUE(first->dropped);
    EXPECT_FALSE(in_default_batcher(first));
    EXPECT_NE(nine->geometry, first);
    EXPECT_EQ(nine->width, 200);

    nine->create(Vector::create(), 64, 64, true);
    EXPECT_EQ(nine->width, 64);
    expect_quad(*nine, nine->slices[8], {32, 32, 32, 32, 96, 96, 32, 32});
    // Only the newest pack stays in the batcher.
    EXPECT_EQ(order(*renderer->batcher).size(), 1u);
}

TEST_F(NineSliceTest, SlicesSetDirectlyResizeWithoutAPack) {
    auto nine = made();
    // set lays out slices with no pack, and set_size then moves them: corner x is 100 - 32 = 68.
    nine->set(200, 100);
    nine->set_size(Vector::create(100, 80));
    EXPECT_EQ(nine->slices[8].pos->x(), 68);
    EXPECT_FALSE(nine->geometry);
    // A later set drops nothing twice, and the visual's setters leave a dropped pack alone.
    nine->create(Vector::create(), 100, 80);
    nine->set(120, 80);
    nine->set_depth(2);
    nine->set_visible(false);
    nine->lock();
    EXPECT_TRUE(nine->geometry->dropped);
}

// A pack the nine-slice no longer holds (taken away by `destroy`, or replaced by another
// geometry) is left alone: locking, marking and resizing neither move its quads nor make GL
// buffers on it that nothing would delete.
TEST_F(NineSliceTest, APackItNoLongerHoldsIsLeftAlone) {
    struct Case {
        const char* name;
        void (*let_go)(NineSlice& nine);
    };
    const Case cases[] = {
        {"destroyed", [](NineSlice& nine) { nine.destroy(); }},
        {"another geometry", [](NineSlice& nine) {
             nine.set_geometry(pigment::geometry::Geometry::create({}));
         }},
    };
    using opengl::GLCalls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nine = made();
        nine->create(Vector::create(), 200, 100);
        auto pack = std::dynamic_pointer_cast<QuadPackGeometry>(nine->geometry);
        ASSERT_TRUE(pack);
        // The corner's position is read before letting go, to check afterwards that it did not
        // move.
        const double corner_x = pack->quads.at(*nine->slices[8].geometry_id).verts[0]->pos->x();
        c.let_go(*nine);
        ASSERT_TRUE(pack->dropped);
        // The dirty flag is cleared so that any later marking would show.
        pack->set_dirty(false);
        // The GenBuffers count is taken before the calls, to show that none of them makes GL
        // buffers.
        const uint64_t buffers = GLCalls::calls(GLCalls::Entry::GenBuffers);
        nine->lock();
        nine->dirty();
        nine->set_size(Vector::create(64, 64));
        EXPECT_EQ(GLCalls::calls(GLCalls::Entry::GenBuffers), buffers);
        EXPECT_FALSE(pack->vb_pos);
        EXPECT_FALSE(pack->get_dirty());
        EXPECT_EQ(pack->quads.at(*nine->slices[8].geometry_id).verts[0]->pos->x(), corner_x);
        // Built again, the nine-slice drops nothing twice and acts on its new pack.
        if (nine->destroyed) continue;
        nine->create(Vector::create(), 100, 80, true);
        EXPECT_NE(nine->geometry, pack);
        nine->lock();
        EXPECT_TRUE(nine->geometry->get_locked());
    }
}

TEST_F(NineSliceTest, TheColourOfTheOptionsGoesToEveryQuadBeforeTheVisualsOwn) {
    auto tint = pigment::Color::create(1, 0, 0, 1);
    // The colour and depth come through the visual options.
    auto nine = made({.visual = {.color = tint, .depth = 3}});
    nine->create(Vector::create(), 100, 100);
    EXPECT_EQ(nine->geometry->get_depth(), 3);
    // Every vertex holds the options' colour object itself, since the shared pointers compare
    // equal.
    for (const auto& v : nine->geometry->vertices) EXPECT_EQ(v->color, tint);
}

}  // namespace
