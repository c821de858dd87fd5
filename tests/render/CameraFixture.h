#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <source_location>

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "render/common/Utils.h"
#include "render/Camera.h"
#include "render/Rectangle.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Vector.h"

namespace cellarnix::test {

// What a camera needs of the engine: ids for its transform, the screen and a renderer with its
// state cache.
inline void install_camera_services(double screen_width, double screen_height) {
    using kiln::Kiln;
    pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
    Kiln::screen = std::make_shared<kiln::Screen>();
    pigment::Services::screen = Kiln::screen;
    Kiln::screen->width = screen_width;
    Kiln::screen->height = screen_height;
    pigment::Services::renderer = std::make_shared<pigment::Renderer>();
    pigment::Services::renderer->state =
        std::make_shared<pigment::RenderState>(*pigment::Services::renderer);
}

// An 800 x 600 screen and no GL context: the state cache's few GL calls then do nothing.
class CameraFixture : public testing::Test {
protected:
    void SetUp() override { install_camera_services(800, 600); }

    static pigment::RenderState& state() { return *pigment::Services::renderer->state; }

    static pigment::CameraPtr ortho_800x600() {
        pigment::CameraOptions options{.viewport = pigment::Rectangle::create(0, 0, 800, 600)};
        return pigment::Camera::create(options);
    }

    static pigment::CameraPtr perspective_800x600() {
        pigment::CameraOptions options{.projection = pigment::ProjectionType::perspective,
                                       .viewport = pigment::Rectangle::create(0, 0, 800, 600)};
        return pigment::Camera::create(options);
    }

    // x, y and z within `tolerance`.
    static void expect_point(const pigment::VectorPtr& v, double x, double y, double z = 0,
                             double tolerance = 1e-9,
                             std::source_location where = std::source_location::current()) {
        SCOPED_TRACE(testing::Message() << "point checked at line " << where.line());
        ASSERT_TRUE(v);
        EXPECT_NEAR(v->x(), x, tolerance);
        EXPECT_NEAR(v->y(), y, tolerance);
        EXPECT_NEAR(v->z(), z, tolerance);
    }
};

}  // namespace cellarnix::test
