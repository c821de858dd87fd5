/*
 * Tests for GeometryUtils: circle segment counts, random points in the unit disc drawn from
 * GeneralRandom, and the even-odd point-in-polygon rule with an optional offset. They also cover
 * point_in_geometry following a geometry's transform and its parent's, and ray-plane intersection.
 * The GeometryUtilsPlaced fixture installs a fresh Utils into both Kiln::utils and
 * pigment::Services::utils before each test and rebuilds a 10 by 10 square geometry, so position,
 * rotation and parent changes never carry from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "engine/Kiln.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"
#include "utilities/GeneralRandom.h"
#include "render/Services.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/Vertex.h"

namespace {

using kiln::Kiln;
using kiln::utils::GeneralRandom;
using kiln::utils::GeometryUtils;
using pigment::Transform;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::Geometry;
using pigment::geometry::Vertex;

constexpr double pi = 3.141592653589793;

// Corners run (0,0), (10,0), (10,10), (0,10), which is counter-clockwise with y pointing up; the
// edge cases below depend on that direction.
std::vector<VectorPtr> square() {
    return {Vector::create(0, 0), Vector::create(10, 0), Vector::create(10, 10),
            Vector::create(0, 10)};
}

TEST(GeometryUtils, TheUtilityObjectOwnsOne) {
    EXPECT_NE(kiln::utils::Utils().geometry, nullptr);
}

TEST(GeometryUtils, SegmentsForASmoothCircleAreTruncated) {
    GeometryUtils g;
    // Every expected count is a whole number, and a zero radius gives zero segments.
    EXPECT_EQ(g.segments_for_smooth_circle(100), 50);
    EXPECT_EQ(g.segments_for_smooth_circle(100, 2), 20);
    EXPECT_EQ(g.segments_for_smooth_circle(10), 15);
    EXPECT_EQ(g.segments_for_smooth_circle(0), 0);
}

TEST(GeometryUtils, RandomPointsTakeTheRootOfTheFirstDrawAsRadius) {
    std::deque<double> draws = {0.25, 0.75};
    // Replacing the source with a queue fixes both draws, and the empty check afterwards shows
    // that exactly two draws are taken for each point.
    GeneralRandom::set_source([&] {
        double d = draws.front();
        draws.pop_front();
        return d;
    });
    VectorPtr p = GeometryUtils().random_point_in_unit_circle();
    EXPECT_TRUE(draws.empty());
    // r = 0.5 at an angle of (2 * 0.75 - 1) * 2pi = pi.
    EXPECT_NEAR(p->x(), -0.5, 1e-15);
    EXPECT_NEAR(p->y(), 0, 1e-15);
}

TEST(GeometryUtils, RandomPointsStayInTheUnitDisc) {
    GeometryUtils g;
    for (int i = 0; i < 1000; ++i) {
        VectorPtr p = g.random_point_in_unit_circle();
        // The checks cover 1000 points: each lies at most 1 from the origin and has z and w equal
        // to 0.
        EXPECT_LE(std::hypot(p->x(), p->y()), 1.0);
        EXPECT_EQ(p->z(), 0);
        EXPECT_EQ(p->w, 0);
    }
}

// Adding the offset moves the polygon, so the square offset by (100, 100) contains (105, 105) and
// not (5, 5). An empty vertex list contains nothing. (7, 7) lies in the L's cut-away corner. On
// the square, the left edge at x = 0 counts as inside and the right edge at x = 10 counts as
// outside.
TEST(GeometryUtils, PointInPolygonUsesTheEvenOddRule) {
    GeometryUtils g;
    VectorPtr offset = Vector::create(100, 100);
    // An L: the square's top right quarter cut away.
    std::vector<VectorPtr> ell = {Vector::create(0, 0),  Vector::create(10, 0),
                                  Vector::create(10, 5), Vector::create(5, 5),
                                  Vector::create(5, 10), Vector::create(0, 10)};
    struct Case {
        double x, y;
        VectorPtr offset;
        std::vector<VectorPtr> vertices;
        bool inside;
    } cases[] = {
        {5, 5, nullptr, square(), true},
        {15, 5, nullptr, square(), false},
        {5, 5, offset, square(), false},
        {105, 105, offset, square(), true},
        {5, 5, nullptr, {}, false},
        // On the edges, the edge's direction decides.
        {0, 5, nullptr, square(), true},
        {10, 5, nullptr, square(), false},
        {7, 7, nullptr, ell, false},
        {2, 7, nullptr, ell, true},
        {7, 2, nullptr, ell, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.point_in_polygon(*Vector::create(c.x, c.y), c.offset, c.vertices), c.inside)
            << c.x << "," << c.y << " with " << c.vertices.size() << " corners";
    }
}

class GeometryUtilsPlaced : public testing::Test {
protected:
    void SetUp() override {
        Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = Kiln::utils;
        quad = Geometry::create();
        for (const VectorPtr& corner : square()) quad->add(Vertex::create(corner));
    }

    // This tests a point at (x, y) against the square geometry in its current placement.
    bool inside(double x, double y) { return g.point_in_geometry(*Vector::create(x, y), *quad); }

    GeometryUtils g;
    pigment::geometry::GeometryPtr quad;
};

TEST_F(GeometryUtilsPlaced, TheOutlineFollowsTheTransform) {
    EXPECT_TRUE(inside(5, 5));
    EXPECT_FALSE(inside(105, 5));

    // Setting the position to x = 100 moves the whole outline 100 to the right.
    quad->transform->get_pos()->set_x(100);
    EXPECT_TRUE(inside(105, 5));
    EXPECT_FALSE(inside(5, 5));

    // A quarter turn about the corner at the position swings the square to
    // the left of it.
    quad->transform->set_rotation(
        pigment::Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4)));
    // The turn maps each corner (x, y) to (-y, x) before the position is added, so the square
    // spans x 90 to 100 and y 0 to 10, and (95, 5) lies inside it.
    EXPECT_TRUE(inside(95, 5));
    EXPECT_FALSE(inside(105, 5));
}

TEST_F(GeometryUtilsPlaced, AParentPlacesTheOutlineToo) {
    auto parent = Transform::create();
    quad->transform->set_parent(parent);
    EXPECT_TRUE(inside(5, 5));
    // Moving the parent to y = 50 moves the child's outline with it, to y 50 to 60.
    parent->get_pos()->set_y(50);
    EXPECT_FALSE(inside(5, 5));
    EXPECT_TRUE(inside(5, 55));
}

TEST_F(GeometryUtilsPlaced, AGeometryWithoutVerticesContainsNothing) {
    quad->vertices.clear();
    // With its vertices cleared, even the square's corner at the origin is reported outside.
    EXPECT_FALSE(inside(0, 0));
}

TEST(GeometryUtils, IntersectRayPlane) {
    GeometryUtils g;
    VectorPtr normal = Vector::create(0, 0, 1);
    VectorPtr origin = Vector::create(0, 0, 0);
    VectorPtr start = Vector::create(0, 0, 10);

    // Starting at (0, 0, 10) and pointing straight down, the ray meets the plane z = 0 at the
    // origin, and the result has w = 0.
    VectorPtr hit = g.intersect_ray_plane(*start, *Vector::create(0, 0, -1), *normal, *origin);
    EXPECT_EQ(hit->toString(), "{ x:0, y:0, z:0 }");
    EXPECT_EQ(hit->w, 0);

    hit =
        g.intersect_ray_plane(*start, *Vector::create(1, 0, -1), *normal, *Vector::create(0, 0, 2));
    EXPECT_EQ(hit->toString(), "{ x:8, y:0, z:2 }");

    // Parallel to the plane: nothing is checked.
    hit = g.intersect_ray_plane(*start, *Vector::create(1, 0, 0), *normal, *origin);
    // A parallel ray raises no error; its x and z simply come out non-finite.
    EXPECT_FALSE(std::isfinite(hit->x()));
    EXPECT_FALSE(std::isfinite(hit->z()));
}

}  // namespace
