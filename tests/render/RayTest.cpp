/*
 * Checks how a ray is built from a screen point: the point is mapped into device coordinates with
 * y pointing up, and the camera unprojects a near point (z 0) and a far point (z 1). The ray keeps
 * the origin, the end and the direction between them. The recording camera answers in a way that
 * still shows its input, so each test can check both what the camera was asked and what the ray
 * stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"
#include "render/Camera.h"
#include "render/Ray.h"
#include "render/Rectangle.h"
#include "render/Services.h"
#include "render/Vector.h"

namespace {

using kiln::Kiln;
using pigment::Ray;
using pigment::RayPtr;
using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;
using Names = std::vector<std::string>;

// Records what it is asked to unproject and answers with a point that still
// shows it: (10x, 10y, 100z - 1).
class RecordingCamera : public pigment::Camera {
public:
    Names seen;

    VectorPtr unproject(const Vector& device) override {
        seen.push_back(device.toString() + " w:" + loom::text::number(device.w));
        // Device (-1, 1, 0) comes back as (-10, 10, -1) and device (-1, 1, 1) as (-10, 10, 99), so
        // origin and end differ only in z.
        return Vector::create(device.x() * 10, device.y() * 10, device.z() * 100 - 1, 1);
    }
};

TEST(Ray, ScreenPointsBecomeDeviceCoordinatesWithYUp) {
    struct Case {
        double x, y;
        const char* device;
    } cases[] = {
        {480, 320, "{ x:0, y:0"},
        {0, 0, "{ x:-1, y:1"},
        {960, 640, "{ x:1, y:-1"},
        {240, 480, "{ x:-0.5, y:-0.5"},
    };
    // Each case maps to x / 960 * 2 - 1 and 1 - y / 640 * 2; for (240, 480) both come to -0.5.
    for (const Case& c : cases) {
        auto camera = std::make_shared<RecordingCamera>();
        VectorPtr point = Vector::create(c.x, c.y);
        Ray::create(*point, camera, Rectangle::create(0, 0, 960, 640));
        std::string d = c.device;
        // Exactly two unprojections, near then far, both with w 1.
        EXPECT_EQ(camera->seen, (Names{d + ", z:0 } w:1", d + ", z:1 } w:1"})) << c.x << "," << c.y;
        EXPECT_EQ(point->toString(), Vector::create(c.x, c.y)->toString());
    }
}

// With the viewport at (100, 100), the point (100, 100) still maps to the centre: 100 / 200 * 2 -
// 1 = 0, the same as for a viewport at the origin.
TEST(Ray, TheViewportCornerIsNotSubtracted) {
    auto moved = std::make_shared<RecordingCamera>();
    auto plain = std::make_shared<RecordingCamera>();
    Ray::create(*Vector::create(100, 100), moved, Rectangle::create(100, 100, 200, 200));
    Ray::create(*Vector::create(100, 100), plain, Rectangle::create(0, 0, 200, 200));
    EXPECT_EQ(moved->seen, plain->seen);
    EXPECT_EQ(moved->seen.front(), "{ x:0, y:0, z:0 } w:1");
}

TEST(Ray, DirRunsFromOriginToEndAndRefreshMakesNewVectors) {
    auto camera = std::make_shared<RecordingCamera>();
    RayPtr ray = Ray::create(*Vector::create(0, 0), camera, Rectangle::create(0, 0, 10, 10));
    EXPECT_EQ(ray->camera, camera);
    EXPECT_EQ(ray->origin->toString(), "{ x:-10, y:10, z:-1 }");
    EXPECT_EQ(ray->end->toString(), "{ x:-10, y:10, z:99 }");
    // dir is end minus origin: (0, 0, 99 - -1). It is a direction with w 0 and length 100.
    EXPECT_EQ(ray->dir->toString(), "{ x:0, y:0, z:100 }");
    EXPECT_EQ(ray->dir->w, 0);
    EXPECT_EQ(ray->dir->get_length(), 100);

    VectorPtr kept_origin = ray->origin;
    VectorPtr kept_dir = ray->dir;
    // refresh recomputes from a new screen point. (10, 10) in the 10 x 10 viewport is device (1,
    // -1), and new vectors replace the old ones instead of overwriting them.
    ray->refresh(*Vector::create(10, 10));
    EXPECT_EQ(ray->origin->toString(), "{ x:10, y:-10, z:-1 }");
    EXPECT_NE(ray->origin, kept_origin);
    EXPECT_NE(ray->dir, kept_dir);
    EXPECT_EQ(kept_origin->toString(), "{ x:-10, y:10, z:-1 }");
}

TEST(Ray, WithoutAViewportTheWholeScreenIsMeasured) {
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    // The default viewport drops the fractions, so 960.9 x 640.2 becomes 960 x 640.
    Kiln::screen->width = 960.9;
    Kiln::screen->height = 640.2;
    auto camera = std::make_shared<RecordingCamera>();
    RayPtr ray = Ray::create(*Vector::create(480, 320), camera);
    EXPECT_EQ(ray->viewport->toString(), "{ x:0, y:0, w:960, h:640 }");
    EXPECT_EQ(camera->seen.front(), "{ x:0, y:0, z:0 } w:1");
}

TEST(Ray, ACameraIsRequired) {
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    try {
        // Both create forms, with and without a viewport, reject a null camera.
        Ray::create(*Vector::create(), nullptr);
        FAIL() << "no error";
    } catch (const loom::TextError& e) {
        EXPECT_EQ(e.text(), "Camera required for a ray!");
    }
    EXPECT_THROW(Ray::create(*Vector::create(), nullptr, Rectangle::create(0, 0, 1, 1)),
                 loom::TextError);
}

TEST(Ray, ADefaultViewportNeedsTheScreen) {
    auto camera = std::make_shared<RecordingCamera>();
    try {
        Ray::create(*Vector::create(), camera);
        FAIL() << "no error";
    } catch (const loom::api::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(Kiln.screen was null)");
    }
    // The failure comes before the camera is asked anything.
    EXPECT_TRUE(camera->seen.empty());
}

}  // namespace
