/*
 * Checks how the camera converts points between screen, world and normalised device space under
 * orthographic, perspective and custom projections. Orthographic conversions shift by position,
 * divide by zoom and rotate about the center. Perspective ones map through the fov, aspect and
 * near/far planes onto a viewport, and project and unproject undo each other. Matrix paths keep
 * the given w, and a projection that cannot be inverted makes unproject hand back its input and
 * send one message to the trace output. Each test builds its own camera and checks results with
 * the fixture's expect_point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "render/Camera.h"
#include "render/Quaternion.h"
#include "render/Ray.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "tests/render/CameraFixture.h"

namespace {

using pigment::Camera;
using pigment::CameraOptions;
using pigment::CameraPtr;
using pigment::ProjectionType;
using pigment::Quaternion;
using pigment::RayPtr;
using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;

// Used to build the quarter-turn rotation in the orthographic test.
constexpr double pi = 3.141592653589793;

// Adds a perspective camera builder to the fixture's orthographic ones.
class CameraConversionTest : public cellarnix::test::CameraFixture {
protected:
    // Eye at the origin looking down -z: fov 90 and aspect 1, near 1, far 100.
    static CameraPtr perspective(double width = 800, double height = 600) {
        CameraOptions options{.projection = ProjectionType::perspective,
                              .viewport = Rectangle::create(0, 0, width, height),
                              .aspect = 1,
                              .far = 100,
                              .fov = 90,
                              .near = 1};
        return Camera::create(options);
    }
};

TEST_F(CameraConversionTest, OrthographicScreenPointsFollowPos) {
    CameraPtr camera = Camera::create();
    VectorPtr screen = Vector::create(100, 50);
    expect_point(camera->screen_point_to_world(*screen), 100, 50);

    camera->set_pos(Vector::create(10, 20));
    // The position is added to the screen point: (100, 50) + (10, 20) gives (110, 70), and
    // world_point_to_screen subtracts it again.
    expect_point(camera->screen_point_to_world(*screen), 110, 70);
    expect_point(camera->world_point_to_screen(*Vector::create(110, 70)), 100, 50);
    // The viewport argument is for perspective cameras only.
    expect_point(
        camera->world_point_to_screen(*Vector::create(110, 70), Rectangle::create(0, 0, 8, 6)), 100,
        50);
    // The conversions leave the vector they are given unchanged.
    expect_point(screen, 100, 50);
}

TEST_F(CameraConversionTest, OrthographicZoomAndRotationActAboutTheCenter) {
    CameraPtr camera = ortho_800x600();
    camera->set_center(Vector::create(400, 300));
    camera->set_zoom(2);
    // The half viewport is taken off and the rest is divided by zoom before the center is added:
    // ((0, 0) − (400, 300)) / 2 + (400, 300) gives (200, 150).
    expect_point(camera->screen_point_to_world(*Vector::create(0, 0)), 200, 150);
    expect_point(camera->screen_point_to_world(*Vector::create(800, 600)), 600, 450);
    expect_point(camera->world_point_to_screen(*Vector::create(600, 450)), 800, 600);

    // world = center + rotation · ((point − half viewport) / zoom)
    camera->get_rotation()->setFromAxisAngle(*Vector::create(0, 0, 1), pi / 2);
    // (420, 300) − (400, 300) = (20, 0), halved to (10, 0), turned a quarter to (0, 10), plus the
    // center gives (400, 310).
    expect_point(camera->screen_point_to_world(*Vector::create(420, 300)), 400, 310);
}

TEST_F(CameraConversionTest, TheViewportCornerIsNotPartOfScreenPoints) {
    CameraOptions options{.viewport = Rectangle::create(100, 0, 800, 600)};
    CameraPtr camera = Camera::create(options);
    camera->set_pos(Vector::create(30, 40));
    // The viewport starts at x 100, yet screen (0, 0) still lands on the position (30, 40).
    expect_point(camera->screen_point_to_world(*Vector::create(0, 0)), 30, 40);
}

TEST_F(CameraConversionTest, PerspectiveWorldPointsLandInTheViewport) {
    struct Case {
        double x, y, z;
        double sx, sy;
    } cases[] = {
        {0, 0, -10, 400, 300},
        {10, 10, -10, 800, 0},
        {-5, -5, -10, 200, 450},
    };
    // With fov 90, x/−z of 1 reaches the right edge: (10, 10, −10) gives normalised (1, 1), so x
    // 800, and y 0 because screen y runs downward.
    CameraPtr camera = perspective();
    for (const Case& c : cases) {
        VectorPtr world = Vector::create(c.x, c.y, c.z, 1);
        VectorPtr screen = camera->world_point_to_screen(*world);
        expect_point(screen, c.sx, c.sy, 0, 1e-9);
        // The screen result has w 0, while the projected point in the next test keeps w 1.
        EXPECT_EQ(screen->w, 0);
        // Another viewport scales the result.
        expect_point(camera->world_point_to_screen(*world, Rectangle::create(0, 0, 400, 300)),
                     c.sx / 2, c.sy / 2, 0, 1e-9);
        // The method spelled this way gives the same screen point as world_point_to_screen.
        expect_point(camera->persepective_world_to_screen(*world), c.sx, c.sy, 0, 1e-9);
    }
}

TEST_F(CameraConversionTest, UnprojectUndoesProject) {
    CameraPtr camera = perspective();
    camera->set_pos(Vector::create(3, -2, 5));
    camera->get_rotation()->setFromAxisAngle(*Vector::create(0, 1, 0), 0.3);
    camera->process();
    std::vector<VectorPtr> points = {Vector::create(0, 0, -10, 1), Vector::create(4, 1, -20, 1),
                                     Vector::create(-7, 3, -2, 1)};
    for (const VectorPtr& p : points) {
        VectorPtr device = camera->project(*p);
        expect_point(camera->unproject(*device), p->x(), p->y(), p->z(), 1e-9);
        EXPECT_EQ(device->w, 1);
    }
}

TEST_F(CameraConversionTest, PerspectiveScreenPointsReachTheFarPlane) {
    // The camera's own viewport is not what screen points are measured in.
    CameraPtr camera = perspective(400, 300);
    expect_point(camera->screen_point_to_world(*Vector::create(400, 300)), 0, 0, -100, 1e-9);
    // At the far plane tan(45°) × 100 = 100, so the corner (800, 0) reaches (100, 100, −100).
    expect_point(camera->screen_point_to_world(*Vector::create(800, 0)), 100, 100, -100, 1e-9);

    RayPtr ray = camera->screen_point_to_ray(*Vector::create(400, 300));
    EXPECT_EQ(ray->camera, camera);
    // Normalised depth 0 lies between the planes, not on the near one.
    expect_point(ray->origin, 0, 0, -200.0 / 101, 1e-9);
    expect_point(ray->end, 0, 0, -100, 1e-9);
}

TEST_F(CameraConversionTest, MatrixPathsKeepTheGivenW) {
    CameraPtr ortho = Camera::create();
    VectorPtr point = Vector::create(100, 50, 0, 7);
    EXPECT_EQ(ortho->screen_point_to_world(*point)->w, 7);
    EXPECT_EQ(ortho->world_point_to_screen(*point)->w, 7);
    EXPECT_EQ(ortho->project(*point)->w, 7);
    EXPECT_EQ(ortho->unproject(*point)->w, 7);
    // The string form leaves out w, so the input's 7 does not show here.
    EXPECT_EQ(point->toString(), "{ x:100, y:50, z:0 }");

    // A custom camera converts through its view matrix alone, as an orthographic one does.
    CameraOptions options{.projection = ProjectionType::custom};
    CameraPtr custom = Camera::create(options);
    custom->get_pos()->set_x(1000);
    // The result stays (100, 50) although the position's x was set to 1000.
    expect_point(custom->screen_point_to_world(*point), 100, 50);
    expect_point(custom->world_point_to_screen(*point), 100, 50);
}

TEST_F(CameraConversionTest, ASingularProjectionUnprojectsToThePointItself) {
    std::vector<std::string> traces;
    loom::api::Debug::set_trace([&](const std::string& message, const loom::api::TracePosition&) {
        traces.push_back(message);
    });
    CameraOptions options{.projection = ProjectionType::custom};
    CameraPtr camera = Camera::create(options);
    // Scaling by zero makes the determinant zero; the dirty flag and process make the camera take
    // up the new matrix.
    camera->projection_matrix->makeScale(0, 0, 0);
    camera->projection_dirty = true;
    camera->process();

    VectorPtr result = camera->unproject(*Vector::create(0.5, -0.25, 0.75, 1));
    EXPECT_EQ(result->toString(), "{ x:0.5, y:-0.25, z:0.75 }");
    // Exactly one message reaches the hook, the one for the failed inversion.
    EXPECT_EQ(traces,
              std::vector<std::string>{"Matrix.getInverse: cant invert matrix, determinant is 0"});
}

}  // namespace
