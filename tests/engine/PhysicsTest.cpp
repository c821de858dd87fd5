/*
 * Tests a fixed-step physics driver against a recording profiler and a recording engine that write
 * into one shared log, so each test compares a single ordered record of calls. The fixture
 * installs a Kiln timer built on its engine and a recording debug, calls physics.init, and then
 * subscribes to the step_start and step_end events, logging each event's id with its numeric
 * payload. tick_to moves the manual clock to an absolute time and runs the platform timer update,
 * which is what makes scheduled steps fire.
 */
#include "engine/Physics.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "platform/text/Number.h"
#include "render/Vector.h"
#include "tests/support/ManualClock.h"

namespace {

using kiln::Kiln;
using kiln::Physics;
namespace PhysicsEvent = kiln::PhysicsEvent;

// Writes "start <tag>" and "end <tag>" into the fixture's log, so profiling spans interleave with
// engine calls and step events; the optional second argument is ignored.
class RecordingDebug : public kiln::Debug {
public:
    explicit RecordingDebug(std::vector<std::string>& log) : log(log) {}
    void start(const std::string& tag, std::optional<double>) override { log.push_back("start " + tag); }
    void end(const std::string& tag) override { log.push_back("end " + tag); }
    std::vector<std::string>& log;
};

// Logs each lifecycle call as "engine <call>" through a pointer to a log it does not own.
class RecordingEngine : public kiln::PhysicsEngine {
public:
    explicit RecordingEngine(std::vector<std::string>* log) : log(log) {}
    void init() override { log->push_back("engine init"); }
    void update() override { log->push_back("engine update"); }
    void render() override { log->push_back("engine render"); }
    void destroy() override { log->push_back("engine destroy"); }
    std::vector<std::string>* log;
};

class PhysicsTest : public testing::Test {
protected:
    PhysicsTest() {
        Kiln::timer = std::make_shared<kiln::Timer>(&engine);
        Kiln::debug = std::make_shared<RecordingDebug>(log);
        physics.init();
        for (int32_t id : {PhysicsEvent::step_start, PhysicsEvent::step_end}) {
            // The captured id lets one lambda serve both events. The payload is read with
            // std::any_cast<double>, so a payload of any other type would throw std::bad_any_cast.
            physics.on(id, Kiln::Handler([this, id](const std::any& step) {
                           log.push_back("event " + std::to_string(id) + " " +
                                         loom::text::number(std::any_cast<double>(step)));
                       }));
        }
    }

    // Sets an absolute time rather than adding a delta, so successive calls must pass increasing
    // values.
    void tick_to(double seconds) {
        clock.set(seconds);
        loom::api::Timer::update();
    }

    cellarnix::test::ManualClock clock;
    kiln::Game game;
    kiln::Engine engine{&game};
    Physics physics{&engine};
    std::vector<std::string> log;
};

// The logged step 0.00833333333333333 is 1/60 halved by the 0.5 timescale. By 0.02 s only one 1/60
// s interval (0.0167 s) has passed, so exactly one step wraps the engine update.
TEST_F(PhysicsTest, EachFixedStepAnnouncesTheScaledStepAroundTheEnginesUpdate) {
    engine.timescale = 0.5;
    physics.add_engine<RecordingEngine>(&log);
    physics.reset();
    tick_to(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"engine init", "start physics",
                                             "event 1 0.00833333333333333", "engine update",
                                             "event 2 0.00833333333333333", "end physics"}));
}

// The first reset replaces the second's timer; it does not stop the first one it made. Both remain
// in the engine's timers list, but only one is running.
TEST_F(PhysicsTest, TheStepRateReplacesTheTimerAndZeroStopsIt) {
    physics.reset();
    physics.reset();
    EXPECT_EQ(Kiln::timer->timers.size(), 2u) << "both made on the engine timers";
    EXPECT_EQ(std::count_if(loom::api::Timer::running_timers.begin(),
                            loom::api::Timer::running_timers.end(),
                            [](const auto& t) { return t->running; }),
              1)
        << "one step runs";
    EXPECT_EQ(physics.set_step_rate(0.1), 0.1);
    tick_to(0.05);
    EXPECT_TRUE(log.empty());
    tick_to(0.11);
    // log[0] is "start physics", so the step_start event is the second entry; with the default
    // timescale its payload equals the 0.1 s rate.
    EXPECT_EQ(log[1], "event 1 0.1");
    log.clear();
    physics.set_step_rate(0);
    EXPECT_EQ(physics.timer, nullptr);
    tick_to(5);
    EXPECT_TRUE(log.empty());
}

// Render is logged even after set_draw(false), so the draw flag does not gate the render call.
// Ticking after destroy logs no update, and the engine still stays in the engines list.
TEST_F(PhysicsTest, EnginesStartWithTheirDefaultsRenderOnEveryRenderEventAndSurviveDestroy) {
    auto added = physics.add_engine<RecordingEngine>(&log);
    EXPECT_EQ(added->name, "engine");
    EXPECT_FALSE(added->get_paused());
    EXPECT_TRUE(added->get_draw());
    EXPECT_EQ(added->get_gravity()->y(), -9.8);
    auto gravity = pigment::Vector::create(1, 2);
    EXPECT_EQ(added->set_gravity(gravity), gravity);

    added->set_draw(false);
    engine.emit(kiln::EngineEvent::render);
    physics.reset();
    physics.destroy();
    tick_to(1);
    EXPECT_EQ(log, (std::vector<std::string>{"engine init", "engine render", "engine destroy"}));
    EXPECT_EQ(physics.engines.size(), 1u);
}

// The engine is built and constructed outside physics and then released before the render event;
// the event then reaches nothing that logs.
TEST_F(PhysicsTest, ADroppedEngineLeavesItsRenderHandlerInert) {
    {
        auto alone = std::make_shared<RecordingEngine>(&log);
        alone->construct();
    }
    engine.emit(kiln::EngineEvent::render);
    EXPECT_TRUE(log.empty());
}

}  // namespace
