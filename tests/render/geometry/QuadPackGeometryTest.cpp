/*
 * Tests a geometry that packs many quads into one vertex list, six vertices per quad, each quad
 * recorded in `quads` under an integer id returned by quad_add. Every test creates a pack, adds
 * quads, then checks the flat `vertices` list and the per-quad records after moving, resizing,
 * recolouring, texturing, flipping, hiding, removing or clearing. The fixture builds on
 * BatcherHarness. Its TearDown resets the random source and the debug trace, which some tests
 * replace. The two helpers read the whole list or the first texture coordinate of one quad's own
 * vertices.
 */
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "utilities/GeneralRandom.h"
#include "platform/api/Debug.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Services.h"
#include "render/Vector.h"
#include "render/geometry/QuadPackGeometry.h"
#include "render/geometry/Vertex.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::Points;
using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::state_texture;
using cellarnix::test::uvs;
using pigment::Color;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::GeometryOptions;
using pigment::geometry::PackedQuadOptions;
using pigment::geometry::QuadPackGeometry;
using pigment::geometry::QuadPackGeometryPtr;
using pigment::geometry::VertexPtr;

class QuadPackGeometryTest : public cellarnix::test::BatcherHarness {
protected:
    // Runs after every test, so a test that fed fixed random draws or captured trace lines cannot
    // affect the next one.
    void TearDown() override {
        kiln::utils::GeneralRandom::set_source({});
        loom::api::Debug::reset_trace();
    }

    // The six vertices of a quad, the pack's list as it is.
    static std::vector<VertexPtr> list(const QuadPackGeometry& pack) { return pack.vertices; }
    // Reads through quads.at, which throws for an id the pack does not hold, so call it only with
    // a live id.
    static Points quad_uvs(const QuadPackGeometry& pack, int32_t uid) {
        Points out;
        for (const auto& v : pack.quads.at(uid).verts) out.push_back({v->uv->uv0->u, v->uv->uv0->v});
        return out;
    }
};

// create overwrites the asked primitive type 1 with 4 and writes that back into the caller's
// options, so the later check on `options` holds.
TEST_F(QuadPackGeometryTest, QuadsAreSixVerticesEachAtTheirOwnPlace) {
    GeometryOptions options{.primitive_type = 1};
    auto pack = QuadPackGeometry::create(options);
    EXPECT_EQ(options.primitive_type, 4);
    EXPECT_EQ(pack->get_primitive_type(), 4);
    EXPECT_TRUE(pack->vertices.empty());

    // quad_add also fills the unset fields of the caller's struct: visible true, flipx and flipy
    // false.
    PackedQuadOptions first{.x = 0, .w = 10};
    const int32_t a = pack->quad_add(first);
    EXPECT_EQ(first.visible, true);
    EXPECT_EQ(first.flipx, false);
    EXPECT_EQ(first.flipy, false);
    // The corner order is (x,y), (x+w,y), (x+w,y+h), (x,y+h), (x,y), (x+w,y+h). For x 20, y 5, w
    // 10, h 4 that gives 20,5 / 30,5 / 30,9 / 20,9 / 20,5 / 30,9. The first quad has no h, so all
    // its y values are 0.
    const int32_t b = pack->quad_add({.x = 20, .y = 5, .w = 10, .h = 4});
    ASSERT_EQ(pack->vertices.size(), 12u);
    EXPECT_TRUE(same_points(positions(*pack), {{0, 0}, {10, 0}, {10, 0}, {0, 0}, {0, 0}, {10, 0},
                                               {20, 5}, {30, 5}, {30, 9}, {20, 9}, {20, 5}, {30, 9}}));
    // No "uv": zero coordinates until a uv or flip operation runs.
    EXPECT_TRUE(same_points(quad_uvs(*pack, a), Points(6, {0, 0})));
    EXPECT_EQ(pack->quads.at(a).uid, a);
    // The uv cache starts as the unit rectangle, even though the vertex coordinates themselves
    // stay zero.
    EXPECT_TRUE(pack->quads.at(a).uv_cache->equal(Rectangle::create(0, 0, 1, 1)));
    // Without a colour every vertex is its own white.
    EXPECT_NE(pack->vertices[0]->color, pack->vertices[1]->color);

    // Removing a takes out exactly its six vertices, leaving b's six in their order.
    pack->quad_remove(a);
    EXPECT_EQ(list(*pack), pack->quads.at(b).verts);
    EXPECT_FALSE(pack->quads.contains(a));
}

TEST_F(QuadPackGeometryTest, MovingResizingAndRecolouring) {
    auto pack = QuadPackGeometry::create();
    const int32_t uid = pack->quad_add({.x = 10, .y = 20, .w = 30, .h = 40});
    // Kept to show that quad_pos moves the existing position objects in place while quad_resize
    // replaces them.
    auto first = pack->vertices[0]->pos;
    // The quad keeps its 30 x 40 size, so its far corner lands at 130,90.
    pack->quad_pos(uid, *Vector::create(100, 50));
    // The same object as before the move, now holding the new coordinates.
    EXPECT_EQ(pack->vertices[0]->pos, first);
    EXPECT_TRUE(same_points(positions(*pack), {{100, 50}, {130, 50}, {130, 90}, {100, 90},
                                               {100, 50}, {130, 90}}));

    // Resizing gives fresh position objects, so `first` keeps its old x of 100.
    pack->quad_resize(uid, *Rectangle::create(1, 2, 3, 4));
    EXPECT_NE(pack->vertices[0]->pos, first);
    EXPECT_EQ(first->x(), 100);
    EXPECT_TRUE(same_points(positions(*pack), {{1, 2}, {4, 2}, {4, 6}, {1, 6}, {1, 2}, {4, 6}}));

    // One Color object is handed to two quads, so a change made through one quad shows in the
    // other.
    auto shared = Color::create(1, 0, 0, 1);
    const int32_t other = pack->quad_add({.color = shared});
    pack->quad_color(uid, shared);
    pack->set_dirty(false);
    // Alpha is written into the shared Color object, so quad uid sees 0.25 too; the pack stays not
    // dirty afterwards.
    pack->quad_alpha(other, 0.25);
    EXPECT_EQ(pack->quads.at(uid).verts[3]->color->a, 0.25);
    EXPECT_FALSE(pack->get_dirty());
}

TEST_F(QuadPackGeometryTest, TextureRectanglesAndFlips) {
    // A 128 x 64 page, so pixel rectangles become uv fractions by dividing x and w by 128 and y
    // and h by 64.
    auto texture = state_texture("page");
    texture->width_actual = 128;
    texture->height_actual = 64;
    auto pack = QuadPackGeometry::create({.texture = texture});
    const int32_t uid = pack->quad_add({.w = 1, .h = 1});

    // Flipping x swaps u between the left and right corners; flipping back restores the order, so
    // the flips do not compound.
    pack->quad_flipx(uid, true);
    EXPECT_TRUE(same_points(quad_uvs(*pack, uid), {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}}));
    pack->quad_flipx(uid, false);
    pack->quad_flipy(uid, true);
    EXPECT_TRUE(same_points(quad_uvs(*pack, uid), {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 0}}));
    pack->quad_flipy(uid, false);

    // 32 / 128 = 0.25 and 32 / 64 = 0.5, so the quad spans u 0..0.25 and v 0..0.5.
    pack->quad_uv(uid, *Rectangle::create(0, 0, 32, 32));
    EXPECT_TRUE(pack->quads.at(uid).uv_cache->equal(Rectangle::create(0, 0, 0.25, 0.5)));
    EXPECT_TRUE(same_points(quad_uvs(*pack, uid),
                            {{0, 0}, {0.25, 0}, {0.25, 0.5}, {0, 0.5}, {0, 0}, {0.25, 0.5}}));

    // A uv in the add options is applied at once: 64 / 128, 32 / 64, 64 / 128 and 32 / 64 give 0.5
    // for every field.
    const int32_t with_uv = pack->quad_add({.uv = Rectangle::create(64, 32, 64, 32)});
    EXPECT_TRUE(pack->quads.at(with_uv).uv_cache->equal(Rectangle::create(0.5, 0.5, 0.5, 0.5)));
}

TEST_F(QuadPackGeometryTest, UVWithoutATextureWarnsAndChangesNothing) {
    std::vector<std::string> lines;
    // Captures each warning as its text plus " @" and the class and method that raised it.
    loom::api::Debug::set_trace([&lines](const std::string& line, const loom::api::TracePosition& at) {
        lines.push_back(line + " @" + at.class_name + "." + at.method);
    });
    auto pack = QuadPackGeometry::create();
    // A uv on add without a texture logs the warning and leaves the coordinates at zero.
    const int32_t uid = pack->quad_add({.uv = Rectangle::create(0, 0, 32, 32)});
    // Id 12345 is not in the pack, yet this still logs, so the texture check runs before the id
    // lookup: two identical lines in all.
    pack->quad_uv(12345, *Rectangle::create(0, 0, 1, 1));
    EXPECT_EQ(lines, std::vector<std::string>(
                         2, "Warning : calling UV on a PackedQuad Geometry with null texture. "
                            "@pigment.geometry.QuadPackGeometry.quad_uv"));
    EXPECT_TRUE(same_points(quad_uvs(*pack, uid), Points(6, {0, 0})));
}

TEST_F(QuadPackGeometryTest, HidingTakesTheVerticesOutAndShowingAppendsThemOnce) {
    auto pack = QuadPackGeometry::create();
    const int32_t a = pack->quad_add({.w = 1});
    const int32_t b = pack->quad_add({.w = 2});
    // Hiding takes a's vertices out of the list while a's record stays in `quads`.
    pack->quad_visible(a, false);
    EXPECT_EQ(list(*pack), pack->quads.at(b).verts);
    // Showing appends the vertices at the end, after b's, rather than at a's old place.
    pack->quad_visible(a, true);
    ASSERT_EQ(pack->vertices.size(), 12u);
    EXPECT_EQ(std::vector<VertexPtr>(pack->vertices.begin() + 6, pack->vertices.end()),
              pack->quads.at(a).verts);

    pack->set_dirty(false);
    // Showing a quad that is already visible adds nothing, but it still marks the pack dirty.
    pack->quad_visible(a, true);
    EXPECT_EQ(pack->vertices.size(), 12u);
    EXPECT_TRUE(pack->get_dirty());
}

// A quad added hidden is not drawn: its vertices join the list only when it is shown, and
// only once.
TEST_F(QuadPackGeometryTest, AQuadAddedHiddenIsNotDrawnUntilShown) {
    auto pack = QuadPackGeometry::create();
    const int32_t shown = pack->quad_add({.w = 1});
    const int32_t hidden = pack->quad_add({.w = 2, .visible = false});
    EXPECT_FALSE(pack->quads.at(hidden).visible);
    EXPECT_EQ(list(*pack), pack->quads.at(shown).verts);

    // Hiding a quad that is already hidden changes nothing.
    pack->quad_visible(hidden, false);
    EXPECT_EQ(pack->vertices.size(), 6u);
    pack->quad_visible(hidden, true);
    // The second show is a no-op, so the list grows from 6 to 12 and no further.
    pack->quad_visible(hidden, true);
    ASSERT_EQ(pack->vertices.size(), 12u);
    pack->quad_visible(hidden, false);
    EXPECT_EQ(list(*pack), pack->quads.at(shown).verts);

    // Removing works for a quad whether it is hidden or shown.
    pack->quad_remove(hidden);
    pack->quad_remove(shown);
    EXPECT_TRUE(pack->vertices.empty());
}

// Ids are hashes of random ids; one that the pack already holds is drawn again, so no quad
// is lost out of reach of its id.
TEST_F(QuadPackGeometryTest, AnIdInUseIsDrawnAgain) {
    std::deque<double> draws{0.1, 0.5, 0.5, 0.7};
    // Returns the queued draws in order, then 0.9 for every later call.
    kiln::utils::GeneralRandom::set_source([&draws] {
        double value = draws.empty() ? 0.9 : draws.front();
        if (!draws.empty()) draws.pop_front();
        return value;
    });
    auto pack = QuadPackGeometry::create();
    const int32_t a = pack->quad_add({.w = 1});
    const int32_t b = pack->quad_add({.w = 2});
    // The two adds must use up all four queued draws.
    EXPECT_TRUE(draws.empty());
    EXPECT_NE(a, b);
    // The id is the hash of the utilities' uniqueid for that argument.
    EXPECT_EQ(a, pigment::Services::utils->hash(pigment::Services::utils->uniqueid(1073741823)));
    EXPECT_EQ(pack->quads.size(), 2u);
    pack->clear();
    EXPECT_TRUE(pack->vertices.empty());
}

// Removing, hiding and clearing take out exactly the quads' vertices and keep every other
// vertex of the list (the pack's and any added to the geometry by hand) in its order.
TEST_F(QuadPackGeometryTest, RemovalKeepsTheSurvivorsInTheirOrder) {
    auto pack = QuadPackGeometry::create();
    // Each call makes a vertex object that belongs to no quad, standing in for vertices added by
    // hand.
    const auto own = [] { return pigment::geometry::Vertex::create(Vector::create(7, 7)); };
    const VertexPtr first = own();
    pack->add(first);
    const int32_t a = pack->quad_add({.w = 1});
    const VertexPtr middle = own();
    pack->add(middle);
    const int32_t b = pack->quad_add({.w = 2});
    const int32_t c = pack->quad_add({.w = 3});
    const VertexPtr last = own();
    pack->add(last);
    const auto verts = [&](int32_t uid) { return pack->quads.at(uid).verts; };
    const auto joined = [](std::initializer_list<std::vector<VertexPtr>> parts) {
        std::vector<VertexPtr> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };

    // Removing the middle quad keeps the vertices around it in their places.
    pack->quad_remove(b);
    EXPECT_EQ(list(*pack), joined({{first}, verts(a), {middle}, verts(c), {last}}));
    pack->quad_visible(a, false);
    EXPECT_EQ(list(*pack), joined({{first, middle}, verts(c), {last}}));
    // Shown again, a's vertices go to the very end, after the hand-added `last`.
    pack->quad_visible(a, true);
    EXPECT_EQ(list(*pack), joined({{first, middle}, verts(c), {last}, verts(a)}));

    pack->set_dirty(false);
    // Clear removes only quad vertices and keeps the hand-added ones in their order. It marks the
    // pack dirty because something was removed.
    pack->clear();
    EXPECT_EQ(list(*pack), (std::vector<VertexPtr>{first, middle, last}));
    EXPECT_TRUE(pack->get_dirty());
    pack->set_dirty(false);
    // With no quads left there is nothing to remove, so the dirty flag stays false.
    pack->clear();
    EXPECT_FALSE(pack->get_dirty()) << "clearing an empty pack changes nothing";
}

TEST_F(QuadPackGeometryTest, ClearEmptiesThePackAndUnknownIdsChangeNothing) {
    auto pack = QuadPackGeometry::create();
    pack->quad_add({.w = 1});
    // A hidden quad is cleared as well, though its vertices are not in the list.
    pack->quad_add({.w = 2, .visible = false});
    pack->clear();
    EXPECT_TRUE(pack->quads.empty());
    EXPECT_TRUE(pack->vertices.empty());
    const int32_t uid = pack->quad_add({.x = 1, .w = 1, .h = 1});
    EXPECT_EQ(pack->vertices.size(), 6u);

    const Points where = positions(*pack);
    const Points uv = uvs(*pack);
    const auto colour = pack->vertices[0]->color;
    pack->set_dirty(false);
    // The pack holds only `uid`, so uid + 1 is an id it does not know.
    const int32_t unknown = uid + 1;
    pack->quad_remove(unknown);
    pack->quad_visible(unknown, false);
    pack->quad_resize(unknown, *Rectangle::create(9, 9, 9, 9));
    pack->quad_pos(unknown, *Vector::create(9, 9));
    pack->quad_color(unknown, Color::create(0, 0, 0, 0));
    pack->quad_alpha(unknown, 0);
    pack->quad_uv_space(unknown, *Rectangle::create(9, 9, 9, 9));
    pack->quad_flipx(unknown, true);
    pack->quad_flipy(unknown, true);
    // None of the nine calls on the unknown id moved, re-textured or recoloured anything, and none
    // marked the pack dirty.
    EXPECT_TRUE(same_points(positions(*pack), where));
    EXPECT_TRUE(same_points(uvs(*pack), uv));
    EXPECT_EQ(pack->vertices[0]->color, colour);
    EXPECT_EQ(colour->a, 1);
    EXPECT_FALSE(pack->get_dirty());
}

}  // namespace
