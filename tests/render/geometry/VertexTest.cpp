/*
 * Unit tests for vertices, texture coordinates and coordinate sets, run without a renderer. They
 * check that a vertex made from a position gets a white colour, a zero normal and eight coordinate
 * objects of its own, and that it shares only the objects it was given. They also check that a
 * null position throws, that clone copies every part deeply, and that destroy empties every field.
 * The two helpers before the tests gather a set's eight fields and compare a coordinate's four
 * components.
 */
#include <gtest/gtest.h>

#include <set>

#include "utilities/base/DebugError.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"

namespace {

using pigment::Color;
using pigment::Vector;
using pigment::geometry::TextureCoord;
using pigment::geometry::TextureCoordPtr;
using pigment::geometry::TextureCoordSet;
using pigment::geometry::Vertex;

// Reading every field in order uv0 to uv7 makes any extra coordinate not yet made, so the returned
// list never holds an unread field.
std::vector<TextureCoordPtr> coords(const TextureCoordSet& set) {
    return {set.uv0, set.uv1, set.uv2, set.uv3, set.uv4, set.uv5, set.uv6, set.uv7};
}

// On failure the fatal assertion returns from this helper only, so the calling test still runs its
// later checks.
void expect_coord(const TextureCoordPtr& uv, double u, double v, double w, double t) {
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->u, u);
    EXPECT_EQ(uv->v, v);
    EXPECT_EQ(uv->w, w);
    EXPECT_EQ(uv->t, t);
}

TEST(Vertex, APositionAloneGetsItsOwnWhiteColourZeroNormalAndEightCoordinates) {
    auto pos = Vector::create(1, 2, 3, 4);
    auto vertex = Vertex::create(pos);
    EXPECT_EQ(vertex->pos, pos);
    pos->set_x(9);
    EXPECT_EQ(vertex->pos->x(), 9);

    ASSERT_NE(vertex->color, nullptr);
    EXPECT_EQ(vertex->color->r(), 1);
    EXPECT_EQ(vertex->color->a, 1);
    // A vertex made with no colour gets a fresh white colour, so two such vertices must hold
    // different objects.
    EXPECT_NE(vertex->color, Vertex::create(Vector::create())->color);
    EXPECT_TRUE(vertex->normal->equals(*Vector::create(0, 0, 0, 0)));
    EXPECT_EQ(vertex->normal->w, 0);
    auto all = coords(*vertex->uv);
    for (size_t i = 0; i < all.size(); ++i) {
        expect_coord(all[i], 0, 0, 0, 0);
        // Each coordinate is compared with every earlier one, which is 28 pairs for eight, so all
        // eight are distinct objects.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(all[i], all[j]);
    }
}

TEST(Vertex, VerticesMadeWithOneColourShareIt) {
    auto color = Color::create(0.2, 0.4, 0.6, 0.8);
    auto a = Vertex::create(Vector::create(), color);
    auto b = Vertex::create(Vector::create(), color);
    color->set_r(0.5);
    EXPECT_EQ(a->color->r(), 0.5);
    EXPECT_EQ(b->color->r(), 0.5);
}

TEST(Vertex, AVertexNeedsAPosition) {
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees a
    // DebugError. Without the rethrow the expectation would fail.
    EXPECT_THROW(
        {
            try {
                Vertex::create(nullptr);
            } catch (const kiln::DebugError& e) {
                EXPECT_STREQ(e.what(), "null_assertion(pos was null)");
                throw;
            }
        },
        kiln::DebugError);
}

TEST(Vertex, ACloneSharesNothing) {
    auto color = Color::create(0.1, 0.2, 0.3, 0.4);
    auto vertex = Vertex::create(Vector::create(1, 2, 3, 4), color, Vector::create(5, 6, 7, 8));
    // uv3 is set before cloning, so the clone must copy the extra coordinates and not only uv0.
    vertex->uv->uv3->set(1, 2, 3, 4);
    auto copy = vertex->clone();

    EXPECT_NE(copy->pos, vertex->pos);
    EXPECT_NE(copy->color, color);
    EXPECT_NE(copy->normal, vertex->normal);
    EXPECT_NE(copy->uv, vertex->uv);
    EXPECT_TRUE(copy->pos->equals(*vertex->pos));
    EXPECT_EQ(copy->pos->w, 4);
    EXPECT_EQ(copy->color->b(), 0.3);
    EXPECT_EQ(copy->color->a, 0.4);
    EXPECT_EQ(copy->normal->w, 8);
    expect_coord(copy->uv->uv3, 1, 2, 3, 4);

    // The originals change after cloning. The copy keeps the old values only if clone made objects
    // of its own.
    vertex->pos->set_x(100);
    color->set_r(1);
    vertex->uv->uv3->set_uv(9, 9);
    EXPECT_EQ(copy->pos->x(), 1);
    EXPECT_EQ(copy->color->r(), 0.1);
    expect_coord(copy->uv->uv3, 1, 2, 3, 4);
}

TEST(Vertex, DestroyLetsGoButLeavesTheSharedObjectsAlone) {
    auto pos = Vector::create(1, 2);
    auto vertex = Vertex::create(pos);
    auto set = vertex->uv;
    // The test still holds the set after destroy, so the loop below can see that destroy also
    // empties the set's coordinates.
    vertex->destroy();
    EXPECT_EQ(vertex->pos, nullptr);
    EXPECT_EQ(vertex->color, nullptr);
    EXPECT_EQ(vertex->normal, nullptr);
    EXPECT_EQ(vertex->uv, nullptr);
    for (const auto& uv : coords(*set)) EXPECT_EQ(uv, nullptr);
    // The caller's position keeps its values after destroy.
    EXPECT_EQ(pos->x(), 1);
}

// The normal and coordinates 1 to 7 are made when first read: a read must hand out the same
// object every time, keep what was written to it, and a given or null one stays as given.
TEST(Vertex, TheNormalAndExtraCoordinatesMadeOnFirstReadStayTheSameObjects) {
    auto vertex = Vertex::create(Vector::create());
    pigment::VectorPtr normal = vertex->normal;
    vertex->normal->set_xyz(0, 0, 1);
    EXPECT_EQ(vertex->normal, normal);
    EXPECT_EQ(normal->z(), 1);
    TextureCoordPtr uv5 = vertex->uv->uv5;
    vertex->uv->uv5->set(1, 2, 3, 4);
    EXPECT_EQ(vertex->uv->uv5, uv5);
    expect_coord(uv5, 1, 2, 3, 4);
    EXPECT_NE(vertex->uv->uv5, vertex->uv->uv6);

    auto given = Vector::create(1, 0, 0);
    auto with_normal = Vertex::create(Vector::create(), nullptr, given);
    EXPECT_EQ(with_normal->normal, given);
    with_normal->normal = nullptr;
    EXPECT_EQ(with_normal->normal, nullptr);
    EXPECT_FALSE(with_normal->normal);

    // Like the pointer it stands for, a copy of an unread field refers to the field's object.
    auto other = Vertex::create(Vector::create());
    auto field = other->normal;
    field->set_x(2);
    EXPECT_EQ(other->normal->x(), 2);

    // A copy of a vertex whose extras were never read still gets zero ones of its own.
    auto fresh = Vertex::create(Vector::create());
    auto copy = fresh->clone();
    EXPECT_TRUE(copy->normal->equals(*Vector::create()));
    EXPECT_NE(copy->normal, fresh->normal);
    expect_coord(copy->uv->uv7, 0, 0, 0, 0);
    EXPECT_NE(copy->uv->uv7, fresh->uv->uv7);
}

// Coordinates 1 to 7 share one box per set: each field must still read as a pointer of its own.
TEST(Vertex, ExtraCoordinateFieldsAreSevenIndependentPointers) {
    auto set = Vertex::create(Vector::create())->uv;
    auto given = TextureCoord::create(1, 2, 3, 4);
    set->uv2 = given;
    set->uv4 = nullptr;
    auto copy = set->uv3;
    copy->set_uv(5, 6);
    EXPECT_EQ(set->uv2, given);
    EXPECT_EQ(set->uv4, nullptr);
    EXPECT_EQ(set->uv3, copy);
    EXPECT_EQ(set->uv3->u, 5);
    std::set<const TextureCoord*> distinct;
    for (const auto& uv : coords(*set)) distinct.insert(uv.get());
    EXPECT_EQ(distinct.size(), 8u);  // seven objects and the null uv4

    // A copied field keeps its object after the set lets go of it, and after the set's end.
    set->destroy();
    EXPECT_EQ(set->uv3, nullptr);
    EXPECT_EQ(copy->u, 5);
    auto copy_of_copy = copy;
    set = nullptr;
    EXPECT_EQ(copy_of_copy->v, 6);
    EXPECT_EQ(copy_of_copy, copy);
}

TEST(TextureCoord, MissingComponentsAreZero) {
    expect_coord(TextureCoord::create(), 0, 0, 0, 0);
    expect_coord(TextureCoord::create(0.5, 0.25), 0.5, 0.25, 0, 0);
    expect_coord(TextureCoord::create(1, 2, 3, 4)->clone(), 1, 2, 3, 4);
}

TEST(TextureCoord, SetUvKeepsWAndT) {
    auto uv = TextureCoord::create(1, 2, 3, 4);
    // Both setters return the coordinate itself, which is checked by address, so calls can be
    // chained.
    EXPECT_EQ(&uv->set_uv(0.5, 0.25), uv.get());
    expect_coord(uv, 0.5, 0.25, 3, 4);
    EXPECT_EQ(&uv->set(5, 6, 7, 8), uv.get());
    expect_coord(uv, 5, 6, 7, 8);
}

TEST(TextureCoord, TextShowsUAndVOnly) {
    EXPECT_EQ(TextureCoord::create(0.5, 0.25, 3, 4)->toString(), "{ u:0.5, v:0.25 }");
    // A negative zero keeps its sign when printed, and w and t never appear in the text.
    EXPECT_EQ(TextureCoord::create(1, -0.0)->toString(), "{ u:1, v:-0 }");
}

TEST(TextureCoordSet, ACloneCopiesEveryCoordinate) {
    auto set = TextureCoordSet::create();
    auto all = coords(*set);
    // Coordinate i gets i to i+3, so uv2 holds (2, 3, 4, 5). Each coordinate holds different
    // values, and a clone that mixed them up would fail.
    for (size_t i = 0; i < all.size(); ++i) all[i]->set(i, i + 1, i + 2, i + 3);
    auto copy = coords(*set->clone());
    for (size_t i = 0; i < copy.size(); ++i) {
        // Each copied coordinate must be a new object that holds the same four values.
        EXPECT_NE(copy[i], all[i]);
        expect_coord(copy[i], i, i + 1, i + 2, i + 3);
    }
}

}  // namespace
