/*
 * Checks the vertex layouts of circle, ring and arc geometries built from CircleGeometryOptions.
 * Circles come out as triangle lists of centre-rim-rim fans, while rings and arcs come out as line
 * lists of point pairs; both are compared by position using the harness's positions and
 * same_points helpers. create writes the defaults it picks back into the options it was given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/Vector.h"
#include "render/geometry/ArcGeometry.h"
#include "render/geometry/CircleGeometry.h"
#include "render/geometry/RingGeometry.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/ShapeTables.h"

namespace {

using cellarnix::test::Points;
using cellarnix::test::positions;
using cellarnix::test::same_points;
using pigment::Vector;
using pigment::geometry::ArcGeometry;
using pigment::geometry::CircleGeometry;
using pigment::geometry::CircleGeometryOptions;
using pigment::geometry::RingGeometry;

class CircleGeometryTest : public cellarnix::test::BatcherHarness {};

constexpr double tolerance = 1e-9;

// The point at `degrees` on a circle of radius r, 0 pointing right, y down.
cellarnix::test::Point at(double degrees, double r = 10) {
    // 0.017453292519943278 is π / 180, which turns degrees into radians.
    const double a = degrees * 0.017453292519943278;
    return {std::cos(a) * r, std::sin(a) * r};
}

TEST_F(CircleGeometryTest, CirclesAreFansAroundTheCentre) {
    struct Case {
        const char* what;
        CircleGeometryOptions options;
        Points vertices;
    };
    // Each step adds a triangle made of a new centre and two rim points, and a final degenerate
    // triangle repeats the end point. The number of steps scales with the share of a full turn: 4
    // steps over 180° gives 2, and over 90° gives 1. For a circle, angle 0 lands at (0,-10) and
    // angle 90 at (10,0).
    Case cases[] = {
        {"full turn",
         {.r = 10, .steps = 4},
         {{0, 0}, {0, -10}, {10, 0}, {0, 0}, {10, 0}, {0, 10}, {0, 0}, {0, 10}, {-10, 0},
          {0, 0}, {-10, 0}, {0, -10}, {0, 0}, {0, -10}, {0, -10}}},
        {"half turn uses half the steps",
         {.r = 10, .end_angle = 180, .steps = 4},
         {{0, 0}, {0, -10}, {10, 0}, {0, 0}, {10, 0}, {0, 10}, {0, 0}, {0, 10}, {0, 10}}},
        {"ellipse",
         {.rx = 10, .ry = 5, .steps = 4},
         {{0, 0}, {0, -5}, {10, 0}, {0, 0}, {10, 0}, {0, 5}, {0, 0}, {0, 5}, {-10, 0},
          {0, 0}, {-10, 0}, {0, -5}, {0, 0}, {0, -5}, {0, -5}}},
        {"backwards",
         {.r = 10, .start_angle = 90, .end_angle = 0, .steps = 4},
         {{0, 0}, {10, 0}, {0, -10}, {0, 0}, {0, -10}, {0, -10}}},
        {"no steps", {.r = 10, .steps = 0}, {{0, 0}, {0, -10}, {0, -10}}},
        {"equal angles", {.r = 10, .start_angle = 90, .end_angle = 90, .steps = 8},
         {{0, 0}, {10, 0}, {10, 0}}},
    };
    for (Case& c : cases) {
        auto circle = CircleGeometry::create(c.options);
        // The value 4, GL's triangle-list value, is written back into the options' geometry and
        // also reported by the shape.
        EXPECT_EQ(c.options.geometry.primitive_type, 4) << c.what;
        EXPECT_EQ(circle->get_primitive_type(), 4) << c.what;
        EXPECT_TRUE(same_points(positions(*circle), c.vertices, tolerance)) << c.what;
    }
}

// Neighbouring triangles hold the same rim Vector object, as vertices 2 and 4 do, while each
// triangle gets its own centre.
TEST_F(CircleGeometryTest, RimPointsAreSharedAndCentresAreNot) {
    auto circle = CircleGeometry::create({.r = 10, .steps = 4});
    const auto& v = circle->vertices;
    EXPECT_EQ(v[2]->pos, v[4]->pos);
    EXPECT_EQ(v[13]->pos, v[14]->pos);
    EXPECT_NE(v[0]->pos, v[3]->pos);
    for (const auto& vertex : v) EXPECT_EQ(vertex->color, circle->color);
}

TEST_F(CircleGeometryTest, RingsAndArcsArePairsOfPoints) {
    struct Case {
        const char* what;
        bool arc;
        CircleGeometryOptions options;
        Points vertices;
    };
    // Ring and arc points start from angle 0 on the right and step by the range divided by the
    // steps, so 180° in 4 steps reaches only 135°. An arc joins successive points, making steps -
    // 1 segments. A ring adds a closing pair from the last point back to the first.
    Case cases[] = {
        {"ring, full turn", false, {.r = 10, .steps = 4},
         {{10, 0}, {0, 10}, {0, 10}, {-10, 0}, {-10, 0}, {0, -10}, {0, -10}, {10, 0}}},
        {"ring, half turn closes with a chord", false, {.r = 10, .end_angle = 180, .steps = 4},
         {at(0), at(45), at(45), at(90), at(90), at(135), at(135), at(0)}},
        {"arc, half turn", true, {.r = 10, .end_angle = 180, .steps = 4},
         {at(0), at(45), at(45), at(90), at(90), at(135)}},
        {"ellipse", false, {.rx = 10, .ry = 5, .steps = 2}, {{10, 0}, {-10, 0}, {-10, 0}, {10, 0}}},
        {"ring, no steps", false, {.r = 10, .steps = 0}, {}},
        {"arc, no steps", true, {.r = 10, .steps = 0}, {}},
        {"arc, one step", true, {.r = 10, .steps = 1}, {}},
    };
    for (Case& c : cases) {
        auto ring = c.arc ? ArcGeometry::create(c.options) : RingGeometry::create(c.options);
        EXPECT_EQ(c.options.geometry.primitive_type, 1) << c.what;
        EXPECT_EQ(ring->get_primitive_type(), 1) << c.what;
        EXPECT_TRUE(same_points(positions(*ring), c.vertices, tolerance)) << c.what;
    }
    // Unlike circle rims, the points in ring pairs are separate Vector objects, even where the
    // closing pair returns to the start position.
    auto ring = RingGeometry::create({.r = 10, .steps = 4});
    EXPECT_NE(ring->vertices[1]->pos, ring->vertices[2]->pos);
    EXPECT_NE(ring->vertices[0]->pos, ring->vertices[7]->pos);
}

// Given only a radius of 32, each kind writes 28 steps, a start of 0 and an end of 360 back into
// the options. The centre is a new Vector at (x, y, 0), which is why the pos passed in keeps its
// values.
TEST_F(CircleGeometryTest, DefaultsAreWrittenBackAndTheCentreIsANewPosition) {
    for (int kind = 0; kind < 3; ++kind) {
        auto pos = Vector::create(1, 2, 3);
        CircleGeometryOptions options{.geometry = {.pos = pos}, .x = 40, .y = 50, .r = 32};
        pigment::geometry::GeometryPtr shape;
        if (kind == 0) shape = CircleGeometry::create(options);
        if (kind == 1) shape = RingGeometry::create(options);
        if (kind == 2) shape = ArcGeometry::create(options);
        EXPECT_EQ(options.steps, 28) << kind;
        EXPECT_EQ(options.start_angle, 0) << kind;
        EXPECT_EQ(options.end_angle, 360) << kind;
        const auto centre = shape->transform->get_pos();
        EXPECT_NE(centre, pos) << kind;
        EXPECT_EQ(centre->x(), 40) << kind;
        EXPECT_EQ(centre->y(), 50) << kind;
        EXPECT_EQ(centre->z(), 0) << kind;
        EXPECT_EQ(pos->x(), 1) << kind;
    }
    CircleGeometryOptions smooth{.r = 16, .smooth = 2};
    CircleGeometry::create(smooth);
    EXPECT_EQ(smooth.steps, 8);
    CircleGeometryOptions plain;
    auto circle = RingGeometry::create(plain);
    EXPECT_EQ(plain.steps, 28);
    // The ring has 28 steps with two vertices per step, which gives 56.
    EXPECT_EQ(circle->vertices.size(), 56u);
}

// A negative radius mirrors the shape through the centre along its axis.
TEST_F(CircleGeometryTest, NegativeRadiiLayOutMirroredShapes) {
    auto minus = [](cellarnix::test::Point p) { return cellarnix::test::Point{-p[0], -p[1]}; };
    struct Case {
        const char* what;
        int kind;  // 0 circle, 1 ring, 2 arc
        CircleGeometryOptions options;
        Points vertices;
    };
    Case cases[] = {
        {"circle", 0, {.r = -10, .steps = 4},
         {{0, 0}, {0, 10}, {-10, 0}, {0, 0}, {-10, 0}, {0, -10}, {0, 0}, {0, -10}, {10, 0},
          {0, 0}, {10, 0}, {0, 10}, {0, 0}, {0, 10}, {0, 10}}},
        {"circle, negative vertical radius", 0, {.rx = 10, .ry = -5, .steps = 4},
         {{0, 0}, {0, 5}, {10, 0}, {0, 0}, {10, 0}, {0, -5}, {0, 0}, {0, -5}, {-10, 0},
          {0, 0}, {-10, 0}, {0, 5}, {0, 0}, {0, 5}, {0, 5}}},
        {"ring", 1, {.r = -10, .steps = 4},
         {{-10, 0}, {0, -10}, {0, -10}, {10, 0}, {10, 0}, {0, 10}, {0, 10}, {-10, 0}}},
        {"arc, half turn", 2, {.r = -10, .end_angle = 180, .steps = 4},
         {minus(at(0)), minus(at(45)), minus(at(45)), minus(at(90)), minus(at(90)),
          minus(at(135))}},
        // The count comes from the square root of the larger radius: of a negative one it
        // is no number, which counts as 0 steps.
        {"circle, count from a negative radius", 0, {.r = -10}, {{0, 0}, {0, 10}, {0, 10}}},
        {"ring, count from a negative radius", 1, {.r = -10}, {}},
    };
    for (Case& c : cases) {
        pigment::geometry::GeometryPtr shape;
        if (c.kind == 0) shape = CircleGeometry::create(c.options);
        if (c.kind == 1) shape = RingGeometry::create(c.options);
        if (c.kind == 2) shape = ArcGeometry::create(c.options);
        EXPECT_TRUE(same_points(positions(*shape), c.vertices, tolerance)) << c.what;
    }
    // The larger radius, positive here, gives the count.
    CircleGeometryOptions counted{.rx = 64, .ry = -1};
    // With ry = -1 the y values flip, so the second point is (64 cos s, -sin s) with s = 2π / 40.
    // The count of 40 comes from rx = 64.
    auto ring = RingGeometry::create(counted);
    EXPECT_EQ(counted.steps, 40);
    Points points = positions(*ring);
    ASSERT_EQ(points.size(), 80u);
    const double step = 2 * 3.141592653589793 / 40;
    EXPECT_TRUE(same_points({points[0], points[1]},
                            {{64, 0}, {64 * std::cos(step), -std::sin(step)}}, tolerance));
}

// A NaN radius or a negative count describes no shape: nothing is laid out, while the
// centre still moves.
TEST_F(CircleGeometryTest, NaNRadiiAndNegativeCountsLayOutNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        CircleGeometryOptions options;
    };
    Case cases[] = {
        {"NaN radius", {.r = nan}},
        {"NaN radius with steps", {.r = nan, .steps = 8}},
        {"NaN horizontal radius", {.rx = nan, .steps = 8}},
        {"NaN vertical radius", {.rx = 10, .ry = nan, .steps = 8}},
        {"negative steps", {.r = 10, .steps = -3}},
        {"negative steps and radius", {.r = -10, .steps = -3}},
    };
    // Each case is tried with every kind, with x set to 5 to show that the centre still moves when
    // nothing is laid out.
    for (Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            CircleGeometryOptions options = c.options;
            options.x = 5;
            pigment::geometry::GeometryPtr shape;
            if (kind == 0) shape = CircleGeometry::create(options);
            if (kind == 1) shape = RingGeometry::create(options);
            if (kind == 2) shape = ArcGeometry::create(options);
            EXPECT_TRUE(shape->vertices.empty()) << c.what << ", kind " << kind;
            EXPECT_EQ(shape->transform->get_pos()->x(), 5) << c.what << ", kind " << kind;
        }
    }
    auto circle = CircleGeometry::create({.r = 10, .steps = 4});
    // Calling set with -1 as its last argument, or with NaN as its third, leaves the built
    // circle's 15 vertices in place.
    circle->set(0, 0, 10, 10, -1);
    circle->set(0, 0, nan, 10, 4);
    EXPECT_EQ(circle->vertices.size(), 15u);
}

}  // namespace
