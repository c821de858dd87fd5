/*
 * Tests the base geometry type through the batcher fixture. Construction writes its defaults back
 * into the options record. A state change renews the sort key and re-enters every batcher that
 * holds the geometry. The batch methods copy each vertex's position, texture coordinates and
 * colour into float streams at given offsets. Tests build objects with the fixture's geometry()
 * and batcher() helpers and call clock.set before a change, so a key's timestamp shows whether
 * that change restamped it. Later tests cover buffer refills, locking, drop, id draws, the key
 * string and the traced dump.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "utilities/GeneralRandom.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "platform/buffers/TAError.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/Vertex.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::state_shader;
using cellarnix::test::state_texture;
using loom::api::buffers::Float32Array;
using loom::api::buffers::TAError;
using loom::types::Json;
using pigment::Color;
using pigment::Quaternion;
using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryOptions;
using pigment::geometry::GeometryPtr;
using pigment::geometry::Vertex;

// Extends the batcher fixture with two helpers: a geometry with one vertex per position, and a way
// to read a float view back as doubles so a whole range compares in one EXPECT_EQ.
class GeometryTest : public cellarnix::test::BatcherHarness {
protected:
    // A geometry with vertices at the given local positions.
    GeometryPtr with_vertices(const std::vector<VectorPtr>& positions,
                              GeometryOptions options = {}) {
        // Vertices are added in the order given, so positions[i] becomes vertices[i] and fills the
        // i-th four-float slot of each stream.
        GeometryPtr g = geometry(std::move(options));
        for (const VectorPtr& p : positions) g->add(Vertex::create(p));
        return g;
    }

    // Reads count floats starting at index from. Each value widens from float to double, so an
    // expected value such as 100.1 must first be cast to float to compare equal.
    static std::vector<double> floats(const Geometry::Floats& view, int32_t from, int32_t count) {
        std::vector<double> out;
        for (int32_t i = from; i < from + count; ++i) out.push_back(Float32Array::get(view, i));
        return out;
    }
};

// Calls Geometry::create directly rather than the fixture helper, so the options record it filled
// in can be inspected afterwards.
TEST_F(GeometryTest, AnEmptyRecordTakesEveryDefault) {
    GeometryOptions options;
    GeometryPtr g = Geometry::create(options);

    EXPECT_FALSE(g->uuid.empty());
    // With no id option, id falls back to the generated uuid, and the transform takes that value
    // as its id and its name.
    EXPECT_EQ(g->id, g->uuid);
    EXPECT_EQ(g->transform->id, g->uuid);
    EXPECT_EQ(g->transform->name, g->id);
    EXPECT_EQ(g->color->r(), 1);
    EXPECT_EQ(g->color->a, 1);
    EXPECT_TRUE(g->visible);
    EXPECT_FALSE(g->immediate);
    EXPECT_FALSE(g->buffer_based);
    EXPECT_FALSE(g->object_space);
    EXPECT_EQ(g->get_primitive_type(), 0);
    EXPECT_EQ(g->get_texture(), nullptr);
    EXPECT_EQ(g->get_shader(), nullptr);
    EXPECT_EQ(g->get_depth(), 0);
    EXPECT_FALSE(g->get_clip());
    EXPECT_EQ(g->get_clip_rect(), nullptr);
    EXPECT_FALSE(g->added);
    EXPECT_TRUE(g->batchers.empty());
    EXPECT_NE(g->uniforms, nullptr);
    EXPECT_EQ(g->key->uuid, g->uuid);
    // No clock.set has run in this test, and the new key carries timestamp 1.
    EXPECT_EQ(g->key->timestamp, 1);
    EXPECT_FALSE(g->vb_pos);

    // The defaults were written back, the transform's own objects among them.
    EXPECT_EQ(options.id, g->uuid);
    EXPECT_EQ(options.color, g->color);
    EXPECT_EQ(options.visible, true);
    EXPECT_EQ(options.immediate, false);
    EXPECT_EQ(options.buffer_based, false);
    EXPECT_EQ(options.object_space, false);
    EXPECT_EQ(options.depth, 0);
    EXPECT_EQ(options.primitive_type, 0);
    EXPECT_EQ(options.pos, g->transform->get_pos());
    EXPECT_EQ(options.rotation, g->transform->get_rotation());
    EXPECT_EQ(options.scale, g->transform->get_scale());
    EXPECT_EQ(options.origin, g->transform->get_origin());
    EXPECT_EQ(options.clip_rect, nullptr);
    EXPECT_FALSE(options.no_batcher_add.has_value());
}

// An explicit id replaces only the display id and the transform name; a separate uuid is still
// generated, as the next check shows.
TEST_F(GeometryTest, OptionsReachTheStateAndTheKey) {
    auto texture = state_texture("t");
    auto shader = state_shader("s");
    GeometryPtr g = geometry({.id = "named",
                              .visible = false,
                              .immediate = true,
                              .depth = 2.5,
                              .texture = texture,
                              .primitive_type = 4,
                              .shader = shader});
    EXPECT_EQ(g->id, "named");
    EXPECT_NE(g->uuid, "named");
    EXPECT_EQ(g->transform->name, "named");
    EXPECT_FALSE(g->visible);
    EXPECT_TRUE(g->immediate);
    EXPECT_EQ(g->key->depth, 2.5);
    EXPECT_EQ(g->key->texture, texture);
    EXPECT_EQ(g->key->shader, shader);
    EXPECT_EQ(g->key->primitive_type, 4);
    // A newly built geometry's state starts dirty.
    EXPECT_TRUE(g->state->dirty);
}

TEST_F(GeometryTest, SequencesCountGeometryFromZero) {
    // Within one test, successive geometries take sequence numbers 0 and then 1.
    GeometryPtr first = geometry();
    GeometryPtr second = geometry();
    EXPECT_EQ(first->key->sequence, 0);
    EXPECT_EQ(second->key->sequence, 1);
}

// Passing the same record twice means the second create reads back the position, rotation, scale,
// origin and colour objects written by the first, so both geometries share them.
TEST_F(GeometryTest, AReusedRecordHandsOnTheTransformObjects) {
    GeometryOptions options;
    GeometryPtr a = Geometry::create(options);
    GeometryPtr b = Geometry::create(options);
    EXPECT_EQ(b->transform->get_pos(), a->transform->get_pos());
    EXPECT_EQ(b->transform->get_rotation(), a->transform->get_rotation());
    EXPECT_EQ(b->transform->get_scale(), a->transform->get_scale());
    EXPECT_EQ(b->transform->get_origin(), a->transform->get_origin());
    EXPECT_EQ(b->color, a->color);
    // The id was written back too, so both carry the first one's name.
    EXPECT_EQ(b->id, a->uuid);
    EXPECT_NE(b->uuid, a->uuid);

    // Translating a moves the shared position object, so b's world matrix shows the x offset of 5
    // at element 12 without b being touched.
    a->translate(*Vector::create(5, 0, 0));
    EXPECT_EQ(b->transform->get_world()->get_matrix()->elements.get(12), 5);
}

// The Json option is compared against boolean true only: false, 1, the string "true" and null all
// still add the geometry to its batcher.
TEST_F(GeometryTest, OnlyTheBooleanTrueKeepsAGeometryOutOfItsBatcher) {
    struct Case {
        Json no_batcher_add;
        bool added;
    };
    const Case cases[] = {{true, false}, {false, true}, {1, true}, {"true", true}, {nullptr, true}};
    for (const Case& c : cases) {
        auto b = batcher();
        GeometryPtr g = geometry({.no_batcher_add = c.no_batcher_add, .batcher = b});
        EXPECT_EQ(g->added, c.added) << c.no_batcher_add.dump();
        EXPECT_EQ(b->geometry->size(), c.added ? 1 : 0) << c.no_batcher_add.dump();
    }
}

// A clip_rect option copies its x, y, w and h into the state, yet get_clip stays false and
// get_clip_rect returns null until set_clip_rect is called.
TEST_F(GeometryTest, AClipRectOptionFillsTheStateButDoesNotClip) {
    auto rect = Rectangle::create(1, 2, 3, 4);
    auto b = batcher();
    GeometryPtr g = geometry({.clip_rect = rect, .batcher = b});
    EXPECT_FALSE(g->get_clip());
    EXPECT_EQ(g->get_clip_rect(), nullptr);
    EXPECT_EQ(g->state->clip_x(), 1);
    EXPECT_EQ(g->state->clip_h(), 4);

    // The clock is set before the change so that timestamp 2 proves the key was renewed; the
    // batcher still finds g under the new key.
    clock.set(2);
    EXPECT_EQ(g->set_clip_rect(rect), rect);
    EXPECT_TRUE(g->get_clip());
    EXPECT_TRUE(g->key->clip);
    EXPECT_EQ(g->key->timestamp, 2);
    EXPECT_EQ(g->get_clip_rect(), rect);
    EXPECT_EQ(b->geometry->find(g->key), g);
}

// Clearing returns null and turns clipping off, but the state keeps the last clip values 5 and 8.
TEST_F(GeometryTest, ClearingTheClipRectKeepsItsValuesInTheState) {
    GeometryPtr g = geometry();
    g->set_clip_rect(Rectangle::create(5, 6, 7, 8));
    EXPECT_EQ(g->set_clip_rect(nullptr), nullptr);
    EXPECT_FALSE(g->get_clip());
    EXPECT_EQ(g->get_clip_rect(), nullptr);
    EXPECT_EQ(g->state->clip_x(), 5);
    EXPECT_EQ(g->state->clip_h(), 8);
}

TEST_F(GeometryTest, AnUnchangedValueDoesNotResort) {
    auto texture = state_texture("t");
    auto shader = state_shader("s");
    GeometryPtr g =
        geometry({.depth = 1, .texture = texture, .primitive_type = 4, .shader = shader});
    // The clock moves to 5, yet the timestamp stays 1, because setting a value equal to the
    // current one does not renew the key or resort.
    clock.set(5);
    EXPECT_EQ(g->set_texture(texture), texture);
    EXPECT_EQ(g->set_shader(shader), shader);
    EXPECT_EQ(g->set_depth(1), 1);
    EXPECT_EQ(g->set_primitive_type(4), 4);
    EXPECT_EQ(g->set_clip(false), false);
    EXPECT_EQ(g->key->timestamp, 1);
}

TEST_F(GeometryTest, AChangedStateRenewsTheKeyAndSortsAfterOlderGeometry) {
    auto b = batcher();
    auto texture = state_texture("t");
    GeometryPtr first = geometry({.texture = texture, .batcher = b});
    GeometryPtr second = geometry({.batcher = b});
    // No texture sorts before a texture.
    EXPECT_EQ(order(*b), (std::vector<GeometryPtr>{second, first}));

    // Both now hold the same texture, so the older timestamp wins: first (1) sorts before second
    // (3), and second keeps its sequence of 1.
    clock.set(3);
    second->set_texture(texture);
    EXPECT_EQ(second->key->timestamp, 3);
    EXPECT_EQ(second->key->sequence, 1);
    EXPECT_EQ(second->key->texture, texture);
    EXPECT_EQ(order(*b), (std::vector<GeometryPtr>{first, second}));

    // Another object of the same resource still counts as a change.
    clock.set(4);
    // The texture is compared by object, so a second object with the same name is a change, and
    // first is restamped at 4.
    first->set_texture(state_texture("t"));
    EXPECT_EQ(first->key->timestamp, 4);
    EXPECT_EQ(order(*b), (std::vector<GeometryPtr>{second, first}));
}

// Keys sort by ascending depth, so deeper (1) comes before g once g moves to 2.
TEST_F(GeometryTest, ADepthChangeLeavesTheStateClean) {
    auto b = batcher();
    GeometryPtr g = geometry({.batcher = b});
    GeometryPtr deeper = geometry({.depth = 1, .batcher = b});
    g->state->clean();
    // A depth change updates the state and the key but does not mark the state dirty; the
    // primitive type change below does.
    EXPECT_EQ(g->set_depth(2), 2);
    EXPECT_EQ(g->state->depth(), 2);
    EXPECT_EQ(g->key->depth, 2);
    EXPECT_FALSE(g->state->dirty);
    EXPECT_EQ(order(*b), (std::vector<GeometryPtr>{deeper, g}));

    g->set_primitive_type(1);
    EXPECT_TRUE(g->state->dirty);
}

// g is held by two batchers. A single depth change must re-key it in both, so each tree still
// holds two entries in depth order and can find g under its new key.
TEST_F(GeometryTest, AKeyChangeReentersEveryBatcherThatHoldsIt) {
    auto a = batcher();
    auto b = batcher();
    GeometryPtr g = geometry({.batcher = a});
    GeometryPtr other = geometry({.depth = 1, .batcher = a});
    b->add(g);
    b->add(other);

    g->set_depth(2);
    for (const auto& held : {a, b}) {
        EXPECT_EQ(held->geometry->size(), 2);
        EXPECT_EQ(order(*held), (std::vector<GeometryPtr>{other, g}));
        EXPECT_EQ(held->geometry->find(g->key), g);
    }
    // batchers lists the holders in the order they added g, held as weak references.
    ASSERT_EQ(g->batchers.size(), 2u);
    EXPECT_EQ(g->batchers[0].lock(), a);
    EXPECT_EQ(g->batchers[1].lock(), b);

    // Every key can still be found and taken out.
    a->remove(g);
    b->remove(g);
    // added turns false only once no batcher holds g.
    EXPECT_FALSE(g->added);
    EXPECT_EQ(order(*a), std::vector<GeometryPtr>{other});
    EXPECT_EQ(order(*b), std::vector<GeometryPtr>{other});
}

// translate adds component-wise, so 10 + 1, 20 + 2 and 30 + 3, and it marks the transform dirty.
TEST_F(GeometryTest, TranslateMovesThePosition) {
    GeometryPtr g = geometry({.pos = Vector::create(10, 20, 30)});
    g->translate(*Vector::create(1, 2, 3));
    VectorPtr p = g->transform->get_pos();
    EXPECT_EQ(p->x(), 11);
    EXPECT_EQ(p->y(), 22);
    EXPECT_EQ(p->z(), 33);
    EXPECT_TRUE(g->transform->dirty());
}

TEST_F(GeometryTest, BatchWritesWorldPositionsWithTheirOwnW) {
    // Positions start at float 8, texture coordinates at 4 and colours at 0; each vertex fills
    // four floats per stream. World positions add pos (100, 200, 0) to x, y and z and keep the
    // vertex's own w, for example (1, 2, 0, 7) becomes (101, 202, 0, 7).
    GeometryPtr g = with_vertices(
        {Vector::create(1, 2, 0, 7), Vector::create(3, 4, 5, -1), Vector::create(0.1, 0, 0, 0)},
        {.pos = Vector::create(100, 200, 0)});
    g->vertices[1]->uv->uv0->set(0.25, 0.5, 2, 3);
    g->vertices[2]->color = Color::create(0.5, 0.25, 0.125, 0);
    // Only uv0 reaches the stream; the nines in uv1 never appear.
    g->vertices[1]->uv->uv1->set(9, 9, 9, 9);

    auto pos = Float32Array::create(24);
    auto tcoords = Float32Array::create(16);
    auto colors = Float32Array::create(16);
    g->batch(8, 4, 0, 0, *pos, *tcoords, *colors);

    // Floats before the start offset and after the last vertex stay zero.
    EXPECT_EQ(floats(*pos, 0, 8), std::vector<double>(8, 0));
    EXPECT_EQ(floats(*pos, 8, 12), (std::vector<double>{101, 202, 0, 7, 103, 204, 5, -1,
                                                        static_cast<float>(100.1), 200, 0, 0}));
    EXPECT_EQ(floats(*pos, 20, 4), std::vector<double>(4, 0));
    EXPECT_EQ(floats(*tcoords, 4, 8), (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 2, 3}));
    // Vertices with no colour of their own write 1, 1, 1, 1; vertex 2 writes its set colour from
    // float 8.
    EXPECT_EQ(floats(*colors, 0, 12),
              (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 0.5, 0.25, 0.125, 0}));

    // batch_object_space writes local positions, so vertex 0 appears as (1, 2, 0, 7) at offset 0,
    // without the translation.
    g->batch_object_space(0, 0, 0, 0, *pos, *tcoords, *colors);
    EXPECT_EQ(floats(*pos, 0, 4), (std::vector<double>{1, 2, 0, 7}));

    std::vector<double> p, t, c;
    // batch_into_arrays appends doubles, so 100.1 compares without the float cast, and each of the
    // three vertices adds four texture floats.
    g->batch_into_arrays(p, t, c);
    EXPECT_EQ(p, (std::vector<double>{101, 202, 0, 7, 103, 204, 5, -1, 100.1, 200, 0, 0}));
    EXPECT_EQ(t.size(), 12u);
    EXPECT_EQ(c[8], 0.5);
}

// Each stream one float short in turn, then a view that ends before its buffer does: what fits is
// written in vertex order up to the float that does not, and the range error follows; a view is
// bounded by its buffer only.
TEST_F(GeometryTest, BatchIntoAShortStreamWritesWhatFitsThenFails) {
    GeometryPtr g = with_vertices({Vector::create(1, 2, 3, 4), Vector::create(5, 6, 7, 8)});
    g->vertices[0]->uv->uv0->set(0.5, 0.25, 0, 1);
    g->vertices[1]->uv->uv0->set(0.75, 1, 0, 1);
    struct Case {
        const char* name;
        int32_t pos_floats, tcoord_floats, color_floats;
        std::vector<double> pos, tcoords;
    };
    const Case cases[] = {
        {"positions", 7, 8, 8, {1, 2, 3, 4, 5, 6, 7}, {0.5, 0.25, 0, 1, 0, 0, 0, 0}},
        {"texture coordinates", 8, 7, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {0.5, 0.25, 0, 1, 0.75, 1, 0}},
        {"colours", 8, 8, 7, {1, 2, 3, 4, 5, 6, 7, 8}, {0.5, 0.25, 0, 1, 0.75, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pos = Float32Array::create(c.pos_floats);
        auto tcoords = Float32Array::create(c.tcoord_floats);
        auto colors = Float32Array::create(c.color_floats);
        EXPECT_THROW(g->batch(0, 0, 0, 0, *pos, *tcoords, *colors), TAError);
        EXPECT_EQ(floats(*pos, 0, c.pos_floats), c.pos);
        EXPECT_EQ(floats(*tcoords, 0, c.tcoord_floats), c.tcoords);
        // Only vertex 0's colours are checked, because in the colour row the short stream stops
        // partway through vertex 1.
        EXPECT_EQ(floats(*colors, 0, 4), std::vector<double>(4, 1));
    }

    // The view starts at block float 4. A write from view index 0 fills block floats 4 to 11. From
    // index 1, the eighth float would land at block index 12, past the block's end, so it throws
    // after seven floats.
    auto block = Float32Array::create(12);
    auto window = block->subarray(4, 8);
    auto room = Float32Array::create(8);
    g->batch(0, 0, 0, 0, *window, *room, *room);
    EXPECT_EQ(floats(*block, 4, 8), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_THROW(g->batch(1, 0, 0, 0, *window, *room, *room), TAError);
    EXPECT_EQ(floats(*block, 5, 7), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
}

// batch brings a dirty transform up to date even when there are no vertices and the streams are
// empty.
TEST_F(GeometryTest, BatchBringsTheTransformUpToDateEvenWithoutVertices) {
    GeometryPtr g = geometry();
    g->translate(*Vector::create(1, 0, 0));
    ASSERT_TRUE(g->transform->dirty());
    auto none = Float32Array::create(0);
    g->batch(0, 0, 0, 0, *none, *none, *none);
    EXPECT_FALSE(g->transform->dirty());
}

// Once the world spatial is removed, both batch paths write local positions and the x offset of
// 100 is ignored.
TEST_F(GeometryTest, ATransformWithoutAWorldSpatialWritesUntransformedPositions) {
    GeometryPtr g = with_vertices({Vector::create(1, 2, 3, 4)}, {.pos = Vector::create(100, 0, 0)});
    g->transform->set_world(nullptr);
    auto pos = Float32Array::create(4);
    auto rest = Float32Array::create(4);
    g->batch(0, 0, 0, 0, *pos, *rest, *rest);
    EXPECT_EQ(floats(*pos, 0, 4), (std::vector<double>{1, 2, 3, 4}));
    std::vector<double> p, t, c;
    g->batch_into_arrays(p, t, c);
    EXPECT_EQ(p, (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(GeometryTest, UpdateBuffersRefillsOnlyWhenDirty) {
    GeometryPtr g = with_vertices({Vector::create(1, 2), Vector::create(3, 4)});
    // While clean, update_buffers returns false and makes no copies.
    EXPECT_FALSE(g->update_buffers());
    EXPECT_EQ(g->buffer_pos, nullptr);

    g->set_dirty(true);
    // A dirty refill makes position, texture-coordinate and colour copies of four floats per
    // vertex (2 vertices give 8), makes no normals, and clears dirty.
    EXPECT_TRUE(g->update_buffers());
    EXPECT_FALSE(g->get_dirty());
    ASSERT_NE(g->buffer_pos, nullptr);
    EXPECT_EQ(g->buffer_pos->length, 8);
    EXPECT_EQ(g->buffer_tcoords->length, 8);
    EXPECT_EQ(g->buffer_colors->length, 8);
    EXPECT_EQ(g->buffer_normals, nullptr);
    // Vertex 1's position starts at float 4.
    EXPECT_EQ(floats(*g->buffer_pos, 4, 2), (std::vector<double>{3, 4}));

    auto first = g->buffer_pos;
    g->vertices[1]->pos->set_x(30);
    g->set_dirty(true);
    // With the vertex count unchanged, the refill writes into the same array, so the edited x of
    // 30 shows through the old pointer.
    EXPECT_TRUE(g->update_buffers());
    EXPECT_EQ(g->buffer_pos, first);
    EXPECT_EQ(Float32Array::get(*first, 4), 30);

    // A new vertex count makes new copies.
    g->add(Vertex::create(Vector::create(5, 6)));
    g->set_dirty(true);
    g->update_buffers();
    EXPECT_NE(g->buffer_pos, first);
    EXPECT_EQ(g->buffer_pos->length, 12);

    // Without dirty_based every call refills.
    g->dirty_based = false;
    EXPECT_TRUE(g->update_buffers());
}

// In object space the buffer keeps the local (1, 2) rather than adding pos (10, 10).
TEST_F(GeometryTest, ObjectSpaceBuffersKeepLocalPositions) {
    GeometryPtr g = with_vertices({Vector::create(1, 2)},
                                  {.object_space = true, .pos = Vector::create(10, 10)});
    g->set_dirty(true);
    g->update_buffers();
    EXPECT_EQ(floats(*g->buffer_pos, 0, 2), (std::vector<double>{1, 2}));
}

TEST_F(GeometryTest, LockingMakesBuffersOnce) {
    GeometryPtr g = geometry();
    // Unlocking a geometry that is not locked makes no buffers and keeps dynamic_draw.
    EXPECT_EQ(g->set_locked(false), false);
    EXPECT_FALSE(g->vb_pos);
    EXPECT_EQ(g->buffer_type, Geometry::dynamic_draw);

    // Locking switches to static_draw, marks the geometry dirty and makes the vertex buffers.
    // Locking again keeps those buffers and leaves dirty untouched.
    EXPECT_EQ(g->set_locked(true), true);
    EXPECT_TRUE(g->get_locked());
    EXPECT_EQ(g->buffer_type, Geometry::static_draw);
    EXPECT_TRUE(g->get_dirty());
    auto made = g->vb_pos;
    ASSERT_TRUE(made);
    g->set_dirty(false);
    g->set_locked(true);
    EXPECT_EQ(g->vb_pos, made);
    EXPECT_FALSE(g->get_dirty());

    // Unlocking releases the buffers, so locking again makes new ones.
    g->set_locked(false);
    EXPECT_FALSE(g->vb_pos);
    EXPECT_FALSE(g->vb_colors);
    EXPECT_EQ(g->buffer_type, Geometry::dynamic_draw);
    g->set_locked(true);
    EXPECT_TRUE(g->vb_pos);
    EXPECT_NE(g->vb_pos, made);
}

// buffer_based makes the position, texture-coordinate and colour buffers during construction, but
// not normals.
TEST_F(GeometryTest, BufferBasedGeometryMakesItsBuffersAtOnce) {
    GeometryPtr g = geometry({.buffer_based = true});
    EXPECT_TRUE(g->vb_pos);
    EXPECT_TRUE(g->vb_tcoords);
    EXPECT_TRUE(g->vb_colors);
    EXPECT_FALSE(g->vb_normals);
    EXPECT_TRUE(g->get_dirty());
}

// set_color gives every vertex the same colour object, so a later change to red is seen through
// each vertex.
TEST_F(GeometryTest, SetColorHandsEveryVertexTheSameObject) {
    GeometryPtr g = with_vertices({Vector::create(), Vector::create()});
    auto red = Color::create(1, 0, 0, 1);
    EXPECT_EQ(g->set_color(red), red);
    EXPECT_EQ(g->vertices[0]->color, red);
    EXPECT_EQ(g->vertices[1]->color, red);
    red->set_g(1);
    EXPECT_EQ(g->vertices[1]->color->g(), 1);
}

// The streams read the objects a vertex holds at the time of the write: a replaced position is
// drawn and the old one is not; a vertex taken out, changed while held and put back, or held by
// two geometries at once, draws its current values in each.
TEST_F(GeometryTest, TheStreamsReadTheObjectsTheVerticesHoldNow) {
    auto pos = Float32Array::create(8);
    auto tcoords = Float32Array::create(8);
    auto colors = Float32Array::create(8);
    GeometryPtr g = with_vertices({Vector::create(1, 2)});
    GeometryPtr other = geometry();
    auto vertex = g->vertices[0];
    VectorPtr old = vertex->pos;
    // Replacing the position object means the old object's later change to (9, 9) is not drawn.
    vertex->pos = Vector::create(5, 6);
    old->set_xy(9, 9);
    g->batch_object_space(0, 0, 0, 0, *pos, *tcoords, *colors);
    EXPECT_EQ(floats(*pos, 0, 2), (std::vector<double>{5, 6}));

    g->remove(vertex);
    vertex->pos->set_x(7);
    vertex->uv->uv0->set_uv(0.5, 0.25);
    vertex->color = Color::create(0, 1, 0, 1);
    g->add(vertex);
    // One vertex object is now held by two geometries. other is written at offset 4 in each
    // stream, and both slots show the same current values, including z and w of 0.
    other->add(vertex);
    g->batch_object_space(0, 0, 0, 0, *pos, *tcoords, *colors);
    other->batch_object_space(4, 4, 4, 0, *pos, *tcoords, *colors);
    EXPECT_EQ(floats(*pos, 0, 8), (std::vector<double>{7, 6, 0, 0, 7, 6, 0, 0}));
    EXPECT_EQ(floats(*tcoords, 0, 8), (std::vector<double>{0.5, 0.25, 0, 0, 0.5, 0.25, 0, 0}));
    EXPECT_EQ(floats(*colors, 0, 8), (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1}));
}

// Holding v, X, v and removing v leaves X, v. Removing a vertex that is not held changes nothing.
TEST_F(GeometryTest, RemoveTakesOutTheFirstOccurrence) {
    auto v = Vertex::create(Vector::create());
    GeometryPtr g = geometry();
    g->add(v);
    g->add(Vertex::create(Vector::create()));
    g->add(v);
    g->remove(v);
    ASSERT_EQ(g->vertices.size(), 2u);
    EXPECT_NE(g->vertices[0], v);
    EXPECT_EQ(g->vertices[1], v);
    g->remove(Vertex::create(Vector::create()));
    EXPECT_EQ(g->vertices.size(), 2u);
}

TEST_F(GeometryTest, DropLeavesEveryBatcherAndReleasesEverything) {
    auto a = batcher();
    auto b = batcher();
    GeometryPtr g = with_vertices({Vector::create()}, {.batcher = a});
    b->add(g);
    auto vertex = g->vertices[0];

    // drop leaves both batchers, clears the held vertex's colour, nulls the key, state, transform
    // and uniforms, empties the vertex list and blanks the uuid.
    g->drop();
    EXPECT_TRUE(g->dropped);
    EXPECT_EQ(a->geometry->size(), 0);
    EXPECT_EQ(b->geometry->size(), 0);
    EXPECT_FALSE(g->added);
    EXPECT_EQ(vertex->color, nullptr);
    EXPECT_EQ(g->key, nullptr);
    EXPECT_EQ(g->state, nullptr);
    EXPECT_EQ(g->transform, nullptr);
    EXPECT_EQ(g->uniforms, nullptr);
    EXPECT_TRUE(g->vertices.empty());
    EXPECT_TRUE(g->uuid.empty());

    // A second drop has nothing left to release, and dropped stays true.
    g->drop();
    EXPECT_TRUE(g->dropped);
}

TEST_F(GeometryTest, DropWithoutRemovalLeavesTheTreesAlone) {
    auto a = batcher();
    GeometryPtr g = geometry({.batcher = a});
    // With false, drop leaves g in the batcher's tree; empty(false) still removes it.
    g->drop(false);
    EXPECT_TRUE(g->dropped);
    EXPECT_EQ(order(*a), std::vector<GeometryPtr>{g});
    // The batcher can still empty its tree of it.
    a->empty(false);
    EXPECT_EQ(a->geometry->size(), 0);
}

TEST_F(GeometryTest, ADrawnIdThatIsInUseIsDrawnAgain) {
    // Every id is drawn as "1" (1/2147483647) until the queue runs out.
    auto draws = std::make_shared<std::deque<double>>(std::deque<double>{
        1.5 / 2147483647, 1.5 / 2147483647, 1.5 / 2147483647, 1.5 / 2147483647, 2.5 / 2147483647});
    // The lambda shares ownership of the queue, so a later draws->assign refills the same source.
    // Once the queue is empty, the source returns 0.5.
    kiln::utils::GeneralRandom::set_source([draws] {
        if (draws->empty()) return 0.5;
        double next = draws->front();
        draws->pop_front();
        return next;
    });
    // The first geometry's uuid, then its transform's own id.
    GeometryPtr a = geometry();
    EXPECT_EQ(a->uuid, "1");
    // "1" twice more while it is in use, then "2".
    GeometryPtr b = geometry();
    EXPECT_EQ(b->uuid, "2");

    auto tree = batcher();
    tree->add(a);
    tree->add(b);
    EXPECT_EQ(tree->geometry->size(), 2);

    // Once dropped, its id is free again.
    a->drop();
    // One draw is queued, so the next geometry's uuid draw yields "1", which is free again after
    // the drop.
    draws->assign({1.5 / 2147483647});
    EXPECT_EQ(geometry()->uuid, "1");
}

TEST_F(GeometryTest, KeyStringHasSevenLines) {
    GeometryPtr g =
        geometry({.depth = -0.5, .texture = state_texture("wall"), .primitive_type = 4});
    // set_clip stamps the key at the current clock, so refresh_key is called after the clock moves
    // to 2.5 to restamp it.
    g->set_clip(true);
    clock.set(2.5);
    g->refresh_key();
    // The lines appear in a fixed order. The texture is printed by name, a missing shader as null,
    // and clip as true or false.
    EXPECT_EQ(g->key_string(),
              "ts: 2.5\nsequence: 0\nprimitive_type: 4\ntexture: wall\nshader: null\n"
              "depth: -0.5\nclip: true");
}

TEST_F(GeometryTest, StrTracesOnlyWhileTheStateLogs) {
    std::vector<std::string> lines;
    // The trace hook collects every traced line so the output of str can be counted.
    loom::api::Debug::set_trace([&lines](const std::string& line, const loom::api::TracePosition&) {
        lines.push_back(line);
    });
    GeometryPtr g = geometry({.id = "quad"});
    // While the state's log flag is false, str traces nothing.
    g->str();
    EXPECT_TRUE(lines.empty());

    g->state->log = true;
    g->str();
    // With log on, str traces nine lines, starting with the id and the state header, and then
    // turns log back off.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "\t\tgeometry ; quad");
    EXPECT_EQ(lines[1], "\t+ GEOMETRYSTATE true");
    EXPECT_FALSE(g->state->log);
}

}  // namespace
