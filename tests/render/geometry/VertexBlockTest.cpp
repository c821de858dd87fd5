#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/buffers/Float32Array.h"
#include "platform/types/Json.h"
#include "render/Color.h"
#include "render/ColorHSL.h"
#include "render/Vector.h"
#include "render/VectorValues.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/Vertex.h"
#include "tests/render/BatcherHarness.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/actuators/GenericActuator.h"

namespace {

using loom::api::buffers::Float32Array;
using loom::types::Json;
using pigment::Color;
using pigment::ColorHSL;
using pigment::ColorPtr;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::VectorValues;
using pigment::geometry::GeometryPtr;
using pigment::geometry::TextureCoordPtr;
using pigment::geometry::Vertex;
using pigment::geometry::VertexPtr;

// A geometry's vertices move into its block once nobody but the list holds them; these tests
// check that nobody can tell, and that nothing is lost or kept too long.
class VertexBlockTest : public cellarnix::test::BatcherHarness {
protected:
    // The three streams of a walk in object space, in one list per stream.
    struct Streams {
        std::vector<double> pos, tcoords, colors;
        bool operator==(const Streams&) const = default;
    };
    static Streams walk(const GeometryPtr& g) {
        const auto n = static_cast<int32_t>(g->vertices.size() * 4);
        auto pos = Float32Array::create(n), tcoords = Float32Array::create(n),
             colors = Float32Array::create(n);
        g->batch_object_space(0, 0, 0, 0, *pos, *tcoords, *colors);
        Streams out;
        for (int32_t i = 0; i < n; ++i) {
            out.pos.push_back(Float32Array::get(*pos, i));
            out.tcoords.push_back(Float32Array::get(*tcoords, i));
            out.colors.push_back(Float32Array::get(*colors, i));
        }
        return out;
    }
    static VertexPtr loose(double x, double y, double u = 0) {
        VertexPtr v = Vertex::create(Vector::create(x, y, 0, 1), Color::create(x / 10, 0, 0, 1));
        v->uv->uv0->set_uv(u, 1 - u);
        return v;
    }
};

TEST_F(VertexBlockTest, TakingVerticesInChangesNoValueAndNoIdentityAnyoneHolds) {
    GeometryPtr g = geometry();
    VertexPtr held = loose(1, 2, 0.25);
    VectorPtr shared = Vector::create(3, 4);
    g->add(loose(5, 6, 0.5));
    g->add(held);
    g->add(Vertex::create(shared));
    g->add(Vertex::create(shared));
    // A tween holds its vector weakly; the vector stays the one the tween writes.
    VectorPtr tweened = Vector::create(7, 8);
    auto adapter = VectorValues::of(tweened);
    const Vector* tweened_at = tweened.get();
    g->add(Vertex::create(std::move(tweened)));

    Streams before = walk(g);
    EXPECT_EQ(walk(g), before);
    EXPECT_NE(g->vertices[0]->block(), nullptr);
    EXPECT_EQ(g->vertices[1], held);
    EXPECT_EQ(held->block(), nullptr);
    EXPECT_EQ(g->vertices[2]->pos, shared);
    EXPECT_EQ(g->vertices[3]->pos, shared);
    EXPECT_EQ(g->vertices[4]->pos.get(), tweened_at);
    adapter->set_property("x", 9);
    EXPECT_EQ(walk(g).pos[16], 9);

    // Reads hand out the same objects every time, and writes through them are drawn.
    EXPECT_EQ(g->vertices[0], g->vertices[0]);
    VectorPtr p = g->vertices[0]->pos;
    EXPECT_EQ(p, g->vertices[0]->pos);
    EXPECT_EQ(g->vertices[0]->uv->uv0, g->vertices[0]->uv->uv0);
    p->set_xy(-1, -2);
    p->w = 3;
    g->vertices[0]->uv->uv0->set(0.1, 0.2, 0.3, 0.4);
    g->vertices[0]->color->a = 0.5;
    Streams now = walk(g);
    EXPECT_EQ(std::vector<double>(now.pos.begin(), now.pos.begin() + 4),
              (std::vector<double>{-1, -2, 0, 3}));
    EXPECT_EQ(std::vector<double>(now.tcoords.begin(), now.tcoords.begin() + 4),
              (std::vector<double>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(now.colors[3], 0.5);

    // Once the caller lets go, the held vertex moves in too, with its values.
    const Streams kept = walk(g);
    held = nullptr;
    EXPECT_EQ(walk(g), kept);
    EXPECT_NE(g->vertices[1]->block(), nullptr);
}

TEST_F(VertexBlockTest, ObjectsHeldOutsideOutliveRemovalDropAndTheGeometry) {
    GeometryPtr g = geometry();
    for (int i = 0; i < 8; ++i) g->add(loose(i, i + 1, 0.125 * i));
    walk(g);
    VertexPtr removed = g->vertices[0];
    VectorPtr pos = g->vertices[1]->pos;
    TextureCoordPtr uv0 = g->vertices[2]->uv->uv0;
    VertexPtr last = g->vertices[7];
    g->remove(removed);
    // New vertices take slots while others are held: none may take a held one's.
    for (int i = 0; i < 20; ++i) g->add(loose(100 + i, 0));
    walk(g);
    g->drop();
    std::weak_ptr<Vertex> watch = last;
    g = nullptr;

    EXPECT_EQ(removed->pos->x(), 0);
    EXPECT_EQ(removed->uv->uv0->u, 0);
    EXPECT_EQ(pos->y(), 2);
    EXPECT_EQ(uv0->u, 0.25);
    EXPECT_EQ(last->pos->x(), 7);
    EXPECT_EQ(last->color, nullptr);  // drop takes the colours
    removed->pos->set_x(5);
    EXPECT_EQ(removed->pos->x(), 5);
    last = nullptr;
    removed = nullptr;
    EXPECT_FALSE(watch.expired());  // the position and coordinate still hold the block
    pos = nullptr;
    uv0 = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST_F(VertexBlockTest, ObjectsSharedInsideOneBlockKeepNothingAlive) {
    GeometryPtr g = geometry();
    for (int i = 0; i < 3; ++i) g->add(loose(i, 0));
    walk(g);
    g->vertices[1]->pos = g->vertices[0]->pos;
    g->vertices[2]->uv = g->vertices[0]->uv;
    g->vertices[2]->uv->uv0 = g->vertices[1]->uv->uv0;
    EXPECT_EQ(g->vertices[1]->pos, g->vertices[0]->pos);
    g->vertices[0]->pos->set_x(4);
    g->vertices[1]->uv->uv0->set_uv(0.5, 0.5);
    Streams s = walk(g);
    EXPECT_EQ(s.pos[4], 4);
    EXPECT_EQ(s.tcoords[8], 0.5);

    std::weak_ptr<Vertex> watch = g->vertices[0];
    g = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST_F(VertexBlockTest, SlotsNobodyHoldsServeAgain) {
    GeometryPtr g = geometry();
    for (int i = 0; i < 6; ++i) g->add(loose(i, 0));
    walk(g);
    std::set<const Vertex*> seen;
    for (int round = 0; round < 200; ++round) {
        g->remove(g->vertices[0]);
        g->add(loose(round, 1));
        walk(g);
        seen.insert(g->vertices.get(5));
    }
    // Six slots, one of which each round gives back and takes again.
    EXPECT_LE(seen.size(), 6u);
    EXPECT_EQ(walk(g).pos[20], 199);
}

// A colour only its vertex holds moves into the block; nobody may be able to tell.
TEST_F(VertexBlockTest, AColourOnlyItsVertexHoldsMovesInAndStaysOneObject) {
    GeometryPtr g = geometry();
    ColorPtr held = Color::create(0, 1, 0, 1);
    auto hue = ColorHSL::create(120, 1, 0.5);
    const Color* hue_at = hue.get();
    g->add(loose(1, 0));
    g->add(Vertex::create(Vector::create(2, 0), held));
    g->add(Vertex::create(Vector::create(3, 0), std::move(hue)));
    const Streams before = walk(g);
    EXPECT_EQ(walk(g), before);
    EXPECT_EQ(g->vertices[1]->color, held);
    EXPECT_EQ(g->vertices[2]->color.get(), hue_at);

    ColorPtr own = g->vertices[0]->color;
    EXPECT_EQ(own, g->vertices[0]->color);
    own->set_g(0.5);
    EXPECT_EQ(walk(g).colors[1], 0.5);
    // A tween takes the same object as its target.
    auto tween = own->tween(1.0, Json{{"r", 0.0}});
    EXPECT_EQ(tween->target().get(), static_cast<kiln::tween::NamedValues*>(own.get()));
    kiln::tween::Animate::stop(tween);
    tween = nullptr;

    // The colour outlives the geometry for whoever holds it.
    g = nullptr;
    EXPECT_EQ(own->r(), 0.1);
    EXPECT_EQ(own->g(), 0.5);
}

// Another vertex may stand on an object of a slot whose vertex left the list: the slot must not
// serve a new vertex then.
TEST_F(VertexBlockTest, ASlotWhoseObjectsAnotherVertexUsesDoesNotServeAgain) {
    GeometryPtr g = geometry();
    for (int i = 0; i < 3; ++i) g->add(loose(i + 1, 0));
    walk(g);
    g->vertices[1]->color = g->vertices[0]->color;
    g->vertices[2]->pos = g->vertices[0]->pos;
    g->remove(g->vertices[0]);
    for (int i = 0; i < 3; ++i) g->add(loose(10 + i, 5));
    const Streams s = walk(g);
    EXPECT_EQ(s.colors[0], 0.1f);  // the first vertex's colour
    EXPECT_EQ(s.pos[4], 1);        // and position
    EXPECT_EQ(s.pos[5], 0);
}

// A caller building geometry after geometry holds each one's last vertex while adding it.
TEST_F(VertexBlockTest, AGeometrysLastVertexMovesInOnceTheNextGeometryIsBuilt) {
    GeometryPtr first = geometry();
    VertexPtr last;
    for (int i = 0; i < 3; ++i) {
        last = loose(i, 0, 0.5);
        first->add(last);
    }
    // Coordinates beyond the first go along with the vertex, as the same objects.
    const TextureCoordPtr extra = last->uv->uv3;
    extra->set(1, 2, 3, 4);
    const Streams before = walk(first);
    EXPECT_EQ(first->vertices.get(2)->block(), nullptr);
    last = nullptr;

    GeometryPtr second = geometry();
    VertexPtr still_held = loose(9, 9);
    second->add(still_held);
    EXPECT_NE(first->vertices.get(2)->block(), nullptr);
    EXPECT_EQ(first->vertices[2]->uv->uv3, extra);
    EXPECT_EQ(extra->t, 4);
    EXPECT_EQ(walk(first), before);

    // A vertex its caller still holds stays the caller's.
    geometry()->add(loose(0, 0));
    EXPECT_EQ(second->vertices[0], still_held);
    EXPECT_EQ(still_held->block(), nullptr);
}

}  // namespace
