#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/geometry/Geometry.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/ManualClock.h"

namespace cellarnix::test {

// Geometry and batchers without a GL context: the engine services for their
// ids and the renderer's camera, and the platform clock by hand for the keys'
// timestamps.
class BatcherHarness : public testing::Test {
protected:
    void SetUp() override {
        install_camera_services(800, 600);
        renderer = pigment::Services::renderer;
        renderer->camera = pigment::Camera::create();
        clock.set(1);
    }

    pigment::BatcherPtr batcher(const std::string& name = "") {
        return pigment::Batcher::create(renderer.get(), name);
    }

    pigment::geometry::GeometryPtr geometry(pigment::geometry::GeometryOptions options = {}) {
        return pigment::geometry::Geometry::create(options);
    }

    // The geometry of a batcher's tree in its order.
    static std::vector<pigment::geometry::GeometryPtr> order(const pigment::Batcher& b) {
        return b.geometry->toArray();
    }

    ManualClock clock;
    std::shared_ptr<pigment::Renderer> renderer;
};

}  // namespace cellarnix::test
