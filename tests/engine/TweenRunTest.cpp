#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "render/Color.h"
#include "render/Renderer.h"
#include "tests/engine/EngineHarness.h"
#include "tests/render/RendererFixture.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using cellarnix::test::GLContext;
using cellarnix::test::GLProfile;
using cellarnix::test::RGBA;
using kiln::Kiln;
using kiln::tween::Animate;
using kiln::tween::Record;
using pigment::Vector;

using TweenRunTest = cellarnix::test::EngineTest;

// The pixel in the middle of the test's window, as the last frame left it.
RGBA middle_pixel() {
    uint8_t rgba[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// The default camera's focus runs on the engine's frames and its last step puts the view's
// center exactly on the point (the view then follows the entity, which holds the center less half
// the view); the game's update of a frame already sees that frame's step.
TEST_F(TweenRunTest, AFocusEndsExactlyOnItsPoint) {
    GLContext context(GLProfile::legacy);
    headless = false;
    std::vector<double> seen_in_update;
    configure = [&](cellarnix::test::RecordingGame& g) {
        g.on_update = [&] {
            if (Kiln::camera) seen_in_update.push_back(Kiln::camera->get_center()->x());
        };
    };
    int completed = 0;
    double end_x = 0;
    double end_y = 0;
    std::vector<double> after_frame;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        Kiln::camera->focus(*Vector::create(100.3, -50.7), std::nullopt, [&] {
            ++completed;
            end_x = Kiln::camera->get_center()->x();
            end_y = Kiln::camera->get_center()->y();
        });
        seen_in_update.clear();
        for (int k = 0; k < 40; ++k) {
            frame(core, clock);
            after_frame.push_back(Kiln::camera->get_center()->x());
        }
        EXPECT_DOUBLE_EQ(Kiln::camera->get_center()->x(), 100.3);
        EXPECT_DOUBLE_EQ(Kiln::camera->get_center()->y(), -50.7);
        EXPECT_EQ(Kiln::camera->get_pos()->x(), 100.3 - 480);
    };
    run();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(end_x, 100.3);
    EXPECT_EQ(end_y, -50.7);
    EXPECT_EQ(seen_in_update, after_frame);
    ASSERT_GT(after_frame.size(), 20u);
    EXPECT_GT(after_frame[17], 100.3);
    EXPECT_LT(after_frame[17], 480);
}

// A fade of the renderer's clear colour shows in the frames drawn: half way through its second
// (eased out) the screen is a quarter grey, and at the end black.
TEST_F(TweenRunTest, AColourFadeShowsOnTheScreen) {
    GLContext context(GLProfile::legacy);
    headless = false;
    RGBA half{};
    RGBA end{};
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        Kiln::renderer->clear_color->set(1, 1, 1, 1);
        Kiln::renderer->clear_color->tween(1.0, pigment::Color::create(0, 0, 0, 1));
        for (int k = 0; k < 30; ++k) frame(core, clock);
        half = middle_pixel();
        for (int k = 0; k < 31; ++k) frame(core, clock);
        end = middle_pixel();
    };
    run();
    EXPECT_TRUE(cellarnix::test::near(half, {64, 64, 64, 255}));
    EXPECT_TRUE(cellarnix::test::near(end, {0, 0, 0, 255}, 0));
}

// An entity moves on the frames; destroyed in the middle of a tween, it stays where it was.
TEST_F(TweenRunTest, EntitiesMoveUntilTheyAreDestroyed) {
    std::vector<double> xs;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        Animate::defaultEase = kiln::tween::easing::Linear::get_easeNone();
        auto moving = kiln::Entity::create();
        auto doomed = kiln::Entity::create();
        Animate::tween(moving, 0.5, Record::create({{"x", 100}, {"y", 20}}));
        Animate::tween(doomed, 0.5, Record::create({{"x", 100}}));
        for (int k = 0; k < 15; ++k) frame(core, clock);
        doomed->destroy();
        const double left = doomed->get_pos() ? doomed->get_pos()->x() : -1;
        for (int k = 0; k < 20; ++k) frame(core, clock);
        xs = {moving->get_pos()->x(), moving->get_pos()->y(), left,
              doomed->get_pos() ? doomed->get_pos()->x() : -1};
    };
    run();
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_EQ(xs[0], 100);
    EXPECT_EQ(xs[1], 20);
    EXPECT_EQ(xs[3], xs[2]);
}

// In the variable-step mode a frame counts at most the engine's maximum frame delta: a frame-time
// tween over frames of half a second moves a quarter second per frame, from the frame after the
// one that first sees it.
TEST_F(TweenRunTest, FrameTimeTweensCountCappedFrameDeltas) {
    auto target = Record::create({{"x", 0}});
    std::vector<double> xs;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        Animate::tween(target, 1, Record::create({{"x", 1}}))
            ->timescale()
            ->ease(kiln::tween::easing::Linear::get_easeNone());
        for (int k = 0; k < 6; ++k) {
            clock.advance(0.5);
            core.dispatch_event(loom::types::SystemEventType::se_tick);
            xs.push_back(target->get_property("x").get<double>());
        }
    };
    run();
    const std::vector<double> expected{0, 0.25, 0.5, 0.75, 1, 1};
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(xs[k], expected[k], 1e-9) << k;
}

}  // namespace
