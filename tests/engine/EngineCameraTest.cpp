#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "engine/SizeMode.h"
#include "tests/engine/SceneFixture.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/Thrown.h"
#include "utilities/base/DebugError.h"
#include "render/Services.h"
#include "tests/support/ManualClock.h"
#include "utilities/tween/actuators/SimpleActuator.h"

namespace {

using kiln::Camera;
using kiln::CameraOptions;
using kiln::SizeMode;
using loom::types::Json;
using pigment::Vector;

// A free camera over a 960 by 640 screen, on an engine object whose emitter carries the
// window events.
class EngineCameraTest : public cellarnix::test::SceneFixture {
protected:
    EngineCameraTest() {
        cellarnix::test::install_camera_services(960, 640);
        camera = Camera::create(CameraOptions{.name = "cam", .no_scene = Json(true)});
    }

    static void expect_xy(const pigment::VectorPtr& v, double x, double y,
                          const std::string& what = "") {
        ASSERT_TRUE(v) << what;
        EXPECT_DOUBLE_EQ(v->x(), x) << what;
        EXPECT_DOUBLE_EQ(v->y(), y) << what;
    }

    size_t window_handlers() const {
        auto records =
            engine.emitter->connections(kiln::Emitter::Handler(camera, "_onwindowsized", {}));
        return records ? records->size() : 0;
    }

    void window_sized(int32_t width, int32_t height) {
        loom::types::WindowEvent event;
        event.x = width;
        event.y = height;
        engine.emit(kiln::EngineEvent::window_sizechanged,
                    static_cast<const loom::types::WindowEvent*>(&event));
    }

    // The engine's tick start at `seconds` of the platform clock: the tweens step.
    void tick_at(double seconds) {
        clock.set(seconds);
        engine.emit(kiln::EngineEvent::tickstart);
    }

    // Steps land on the clock's own ticks, a little off the decimal times.
    static void expect_near_xy(const pigment::VectorPtr& v, double x, double y) {
        EXPECT_NEAR(v->x(), x, 1e-3);
        EXPECT_NEAR(v->y(), y, 1e-3);
    }

    static bool active(const std::shared_ptr<kiln::tween::actuators::GenericActuator>& actuator) {
        return std::static_pointer_cast<kiln::tween::actuators::SimpleActuator>(actuator)->active;
    }

    cellarnix::test::ManualClock clock;
    std::shared_ptr<Camera> camera;
};

TEST_F(EngineCameraTest, MadeWithItsOwnViewAndNamedLikeIt) {
    EXPECT_EQ(camera->get_name(), "cam");
    EXPECT_EQ(camera->view->name, "cam.view");
    EXPECT_EQ(camera->get_scene(), nullptr);
    EXPECT_EQ(camera->final_pos, camera->view->get_pos());
    EXPECT_EQ(camera->get_size_mode(), SizeMode::fit);
    EXPECT_EQ(kiln::to_string(SizeMode::contain), "SizeMode.contain");
    EXPECT_EQ(kiln::to_string(static_cast<SizeMode>(7)), "7");
}

// A 480 by 480 size on a 960 by 640 viewport: ratios 2 and 4/3.
TEST_F(EngineCameraTest, SizeModesMapTheSizeOntoTheViewport) {
    struct Case {
        SizeMode mode;
        double fx, fy, sx, sy;
    };
    const double third = 1.3333333333333333;
    for (const Case& c : std::vector<Case>{{SizeMode::fit, third, third, 0.75, 0.75},
                                           {SizeMode::cover, 2, 2, 0.5, 0.5},
                                           {SizeMode::contain, 2, third, 0.5, 0.75}}) {
        const std::string what = kiln::to_string(c.mode);
        camera->set_size_mode(c.mode);
        auto size = camera->set_size(Vector::create(480, 480));
        EXPECT_EQ(size, camera->get_size());
        expect_xy(camera->size_factor, c.fx, c.fy, what);
        expect_xy(camera->view->get_scale(), c.sx, c.sy, what);
        expect_xy(camera->get_center(), 240, 240, what);
        expect_xy(camera->get_pos(), 240 - 480, 240 - 320, what);
    }
    // Changing the mode applies the size again at once.
    camera->set_size_mode(SizeMode::fit);
    expect_xy(camera->view->get_scale(), 0.75, 0.75);
    EXPECT_EQ(camera->set_zoom(2), 2);
    expect_xy(camera->view->get_scale(), 0.375, 0.375);
}

TEST_F(EngineCameraTest, WindowSizedEventsRefitOnlyWhileASizeIsSet) {
    window_sized(100, 100);
    expect_xy(camera->view->get_scale(), 1, 1);
    EXPECT_EQ(camera->get_viewport()->w(), 960);
    EXPECT_EQ(window_handlers(), 0u);

    camera->set_size(Vector::create(480, 480));
    camera->set_size(Vector::create(480, 480));
    EXPECT_EQ(window_handlers(), 1u);
    window_sized(480, 480);
    EXPECT_EQ(camera->get_viewport()->w(), 480);
    expect_xy(camera->size_factor, 1, 1);
    expect_xy(camera->view->get_scale(), 1, 1);

    camera->set_size(nullptr);
    EXPECT_EQ(camera->get_size(), nullptr);
    expect_xy(camera->size_factor, 1, 1);
    expect_xy(camera->get_center(), 240, 240);
    EXPECT_EQ(window_handlers(), 0u);
    window_sized(960, 640);
    EXPECT_EQ(camera->get_viewport()->w(), 480) << "no longer reacting";
}

TEST_F(EngineCameraTest, DestroyingTheCameraRemovesItsWindowHandler) {
    camera->set_size(Vector::create(480, 480));
    ASSERT_EQ(window_handlers(), 1u);
    camera->destroy();
    EXPECT_EQ(window_handlers(), 0u);
    window_sized(100, 100);
    EXPECT_EQ(camera->get_viewport()->w(), 960);
}

// Without an engine there is no emitter to bind to: sizing and destroying such a camera binds
// and unbinds nothing, and the engine made later has no handler of it.
TEST_F(EngineCameraTest, ACameraWithoutAnEngineBindsNoWindowHandler) {
    kiln::Kiln::core = nullptr;
    auto loose = Camera::create(CameraOptions{.name = "loose", .no_scene = Json(true)});
    loose->set_size(Vector::create(480, 480));
    loose->destroy();
    kiln::Kiln::core = &engine;
    auto records = engine.emitter->connections(kiln::Emitter::Handler(loose, "_onwindowsized", {}));
    EXPECT_TRUE(!records || records->empty());
}

TEST_F(EngineCameraTest, MinimumZoomDoesNotClampTheCurrentZoom) {
    camera->set_zoom(0.5);
    camera->set_minimum_zoom(1);
    EXPECT_EQ(camera->get_zoom(), 0.5);
    EXPECT_EQ(camera->get_minimum_zoom(), 1);
    EXPECT_EQ(camera->set_zoom(0.5), 1);
}

// The whole view stays inside the bounds: its left edge from b.x to b.x + b.w - width.
TEST_F(EngineCameraTest, BoundsKeepTheViewInside) {
    camera->bounds = pigment::Rectangle::create(0, 0, 2000, 1000);
    struct Case {
        double x, y, ex, ey;
    };
    for (const Case& c : std::vector<Case>{{-50, -50, 0, 0},
                                           {5000, 5000, 1040, 360},
                                           {500, 100, 500, 100},
                                           {1040, 360, 1040, 360}}) {
        camera->get_pos()->set_xy(c.x, c.y);
        expect_xy(camera->get_pos(), c.ex, c.ey);
        camera->update(0);
        expect_xy(camera->view->get_pos(), c.ex, c.ey, "the view follows at the update");
    }
    camera->bounds = pigment::Rectangle::create(100, 50, 2000, 1000);
    camera->get_pos()->set_xy(5000, 0);
    expect_xy(camera->get_pos(), 1140, 50);
}

// The shake decays by a tenth per update until it is at most the minimum.
TEST_F(EngineCameraTest, ShakeLastsAFixedNumberOfUpdates) {
    for (const auto& [amount, updates] : std::vector<std::pair<double, int>>{{10, 44}, {1, 22}}) {
        camera->shake(amount);
        int count = 0;
        while (camera->shaking && count < 1000) {
            camera->update(0);
            ++count;
            const auto offset = camera->shake_vector;
            EXPECT_LE(std::hypot(offset->x(), offset->y()), amount + 1e-9);
        }
        EXPECT_EQ(count, updates) << amount;
        EXPECT_EQ(camera->shake_amount, 0);
    }
    // Without the utility object (after shutdown) a shake is a clear assertion, not a crash.
    pigment::Services::utils.reset();
    camera->shake(1);
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { camera->update(0); }),
              "null_assertion(Kiln.utils was null)");
}

// The focus tweens the view's center with a quadratic ease in and out, over 0.6 seconds by
// default, stepped by the engine's tick start; the entity follows at every step and the callback
// runs once at the end, which lands exactly on the point. A new focus replaces a running one.
TEST_F(EngineCameraTest, FocusTweensTheCenterAndTheEntityFollows) {
    int completed = 0;
    auto first = camera->focus(*Vector::create(0, 0), std::nullopt, [&completed] { ++completed; });
    auto actuator =
        camera->focus(*Vector::create(100, 50), std::nullopt, [&completed] { completed += 10; });
    EXPECT_FALSE(active(first));
    EXPECT_EQ(actuator->duration, 0.6);
    tick_at(0.15);  // eased 0.125
    expect_near_xy(camera->get_center(), 480 - 380 * 0.125, 320 - 270 * 0.125);
    tick_at(0.3);  // eased 0.5
    expect_near_xy(camera->get_center(), 290, 185);
    expect_near_xy(camera->get_pos(), 290 - 480, 185 - 320);
    tick_at(0.45);  // eased 0.875
    expect_near_xy(camera->get_center(), 480 - 380 * 0.875, 320 - 270 * 0.875);
    EXPECT_EQ(completed, 0);
    tick_at(0.61);
    EXPECT_EQ(camera->get_center()->x(), 100);
    EXPECT_EQ(camera->get_center()->y(), 50);
    expect_xy(camera->get_pos(), 100 - 480, 50 - 320);
    EXPECT_EQ(completed, 10);
    EXPECT_FALSE(active(actuator));
    tick_at(1);
    EXPECT_EQ(completed, 10);
}

// A focus still running when the camera is destroyed ends at the next step, moving neither the
// view nor the entity and calling nothing, and nothing of the tweens holds the camera's values.
TEST_F(EngineCameraTest, AFocusRunningAtDestroyEndsWithoutMoving) {
    int completed = 0;
    auto actuator = camera->focus(*Vector::create(100, 50), std::nullopt, [&] { ++completed; });
    tick_at(0.3);
    expect_near_xy(camera->get_center(), 290, 185);
    camera->destroy();
    tick_at(0.45);
    EXPECT_FALSE(active(actuator));
    expect_near_xy(camera->view->get_center(), 290, 185);
    tick_at(0.6);
    expect_near_xy(camera->view->get_center(), 290, 185);
    EXPECT_EQ(completed, 0);
}

// Rotation and scale of the entity become the view's own objects.
TEST_F(EngineCameraTest, TheViewSharesTheEntitysScale) {
    auto scale = Vector::create(2, 2, 1);
    camera->set_scale(scale);
    EXPECT_EQ(camera->view->get_scale(), scale);
}

}  // namespace
