#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "render/Color.h"
#include "tests/engine/tween/TweenFixture.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using kiln::tween::Animate;
using kiln::tween::Record;
using kiln::tween::easing::Linear;
using Json = loom::types::Json;

class PropertyActuatorTest : public cellarnix::test::TweenFixture {};

// The default easing is the quadratic ease-out; a frame at or past the end writes the end
// values once and completes.
TEST_F(PropertyActuatorTest, ValuesFollowTheEasingAndEndExactly) {
    for (double last : {2.0, 3.0}) {
        clock.set(0);
        auto target = Record::create({{"x", 0}});
        int completed = 0;
        auto actuator = Animate::tween(target, 2, Record::create({{"x", 10}}))->onComplete([&] {
            ++completed;
        });
        tick_at(1);
        EXPECT_EQ(value(target, "x"), 7.5);
        tick_at(last);
        EXPECT_EQ(value(target, "x"), 10);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(simple(actuator).active);
        target->set_property("x", 0);
        tick_at(last + 1);
        EXPECT_EQ(value(target, "x"), 0) << "nothing after the end";
    }

    // The end value itself, although the start plus the change misses it in the last bit.
    ASSERT_NE(0.7 + (0.1 - 0.7), 0.1);
    auto target = Record::create({{"x", 0.7}});
    Animate::tween(target, 1, Record::create({{"x", 0.1}}));
    tick_at(10);
    EXPECT_EQ(value(target, "x"), 0.1);
}

// Each option as the values it writes at progress 0.25, 0.5, 1 (linear easing), from 0 to 8.
TEST_F(PropertyActuatorTest, OptionsShapeTheValuesWritten) {
    Animate::defaultEase = Linear::get_easeNone();
    struct Case {
        const char* name;
        std::function<void(const ActuatorPtr&)> options;
        std::vector<double> written;
    } cases[] = {
        {"plain", [](const ActuatorPtr&) {}, {2, 4, 8}},
        {"reverse", [](const ActuatorPtr& a) { a->reverse(); }, {6, 4, 0}},
        {"reflect false still plain", [](const ActuatorPtr& a) { a->reflect(false); }, {2, 4, 8}},
        {"snapping", [](const ActuatorPtr& a) { a->snapping(); }, {2, 4, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(0);
        auto target = Record::create({{"x", 0}});
        auto actuator = Animate::tween(target, 1, Record::create({{"x", 8}}));
        c.options(actuator);
        std::vector<double> written;
        for (double t : {0.25, 0.5, 1.0}) {
            tick_at(t);
            written.push_back(value(target, "x"));
        }
        EXPECT_EQ(written, c.written);
    }
}

// Smart rotation takes the short way round for the rotation names only; a change of exactly
// half a turn keeps its sign.
TEST_F(PropertyActuatorTest, SmartRotationTurnsTheShortWay) {
    struct Case {
        const char* name;
        double start;
        double end;
        double half;
        double last;
    } cases[] = {
        {"rotation", 10, 350, 0, -10},  {"rotationZ", 0, 720, 0, 0},
        {"rotationX", 0, 180, 90, 180}, {"rotationY", 0, -180, -90, -180},
        {"rotation", 0, -350, 5, 10},   {"angle", 10, 350, 180, 350},
    };
    Animate::defaultEase = Linear::get_easeNone();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.end));
        clock.set(0);
        auto target = Record::create({{c.name, c.start}});
        Animate::tween(target, 1, Record::create({{c.name, c.end}}))->smartRotation();
        tick_at(0.5);
        EXPECT_EQ(value(target, c.name), c.half);
        tick_at(1);
        EXPECT_EQ(value(target, c.name), c.last);
    }
}

// Snapped values round half up and are whole numbers of 32 bits: beyond the range they stop at
// its ends.
TEST_F(PropertyActuatorTest, SnappingRoundsHalfUpWithinThe32BitRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double end;
        Json written;
    } cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {2.4999, 2},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {2147483647.5, std::numeric_limits<int32_t>::max()},
        {nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        clock.set(0);
        auto target = Record::create({{"x", 0}});
        Animate::tween(target, 1, Record::create({{"x", c.end}}))->snapping();
        tick_at(1);
        EXPECT_EQ(target->get_property("x"), c.written);
        EXPECT_TRUE(target->get_property("x").is_number_integer());
    }
}

// repeat(2) with reflect runs forward, back and forward again; the repeat callback runs at
// the end of the first two cycles, the update callback at every frame and the completion once,
// after the last update.
TEST_F(PropertyActuatorTest, RepeatWithReflectRunsBackAndForth) {
    Animate::defaultEase = Linear::get_easeNone();
    auto target = Record::create({{"x", 0}});
    std::vector<std::string> log;
    Animate::tween(target, 1, Record::create({{"x", 4}}))
        ->repeat(2)
        ->reflect()
        ->onRepeat([&] { log.push_back("repeat"); })
        ->onUpdate(
            [&] { log.push_back("update " + loom::types::json_text(target->get_property("x"))); })
        ->onComplete([&] { log.push_back("complete"); });
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) tick_at(t);
    EXPECT_EQ(log, (std::vector<std::string>{"update 2", "repeat", "update 4", "update 2", "repeat",
                                             "update 0", "update 2", "update 4", "complete"}));
}

// A delay holds the first read until it has passed: the values start from where the target is
// then, and the end comes after delay plus duration.
TEST_F(PropertyActuatorTest, ADelayedTweenReadsItsStartWhenTheDelayHasPassed) {
    Animate::defaultEase = Linear::get_easeNone();
    auto target = Record::create({{"x", 0}});
    int completed = 0;
    Animate::tween(target, 2, Record::create({{"x", 10}}))->delay(1)->onComplete([&] {
        ++completed;
    });
    tick_at(0.5);
    EXPECT_EQ(value(target, "x"), 0);
    target->set_property("x", 6);
    tick_at(1);
    EXPECT_EQ(value(target, "x"), 6) << "not yet begun";
    tick_at(2);
    EXPECT_EQ(value(target, "x"), 8);
    tick_at(2.75);
    EXPECT_EQ(completed, 0);
    tick_at(3);
    EXPECT_EQ(value(target, "x"), 10);
    EXPECT_EQ(completed, 1);
}

// Pausing one target holds its tweens, and only its own; resuming moves the end on by the time
// paused, counted from the last of several pauses.
TEST_F(PropertyActuatorTest, PauseAndResumeActPerTarget) {
    Animate::defaultEase = Linear::get_easeNone();
    auto once = Record::create({{"x", 0}});
    auto twice = Record::create({{"x", 0}});
    auto other = Record::create({{"x", 0}});
    std::vector<std::string> ended;
    for (const auto& [target, name] :
         {std::pair{once, "once"}, {twice, "twice"}, {other, "other"}}) {
        Animate::tween(target, 2, Record::create({{"x", 10}}))->onComplete([&ended, name] {
            ended.push_back(name);
        });
    }
    tick_at(1);
    Animate::pause(once);
    Animate::pause(twice);
    tick_at(2);
    EXPECT_EQ(ended, (std::vector<std::string>{"other"}));
    tick_at(3);
    Animate::pause(twice);
    tick_at(6);
    EXPECT_EQ(value(once, "x"), 5);
    EXPECT_EQ(value(twice, "x"), 5);
    Animate::resume(once);
    Animate::resume(twice);
    tick_at(6.5);
    EXPECT_EQ(value(once, "x"), 7.5);
    EXPECT_EQ(ended, (std::vector<std::string>{"other", "twice"}));
    tick_at(7);
    EXPECT_EQ(ended, (std::vector<std::string>{"other", "twice", "once"}));
}

// A frame-time tween runs on the sum of the frame deltas, not the platform time, and first
// moves at the tick after the one that first sees it; a delay set before that tick still holds.
TEST_F(PropertyActuatorTest, FrameTimeTweensRunOnTheSumOfFrameDeltas) {
    Animate::defaultEase = Linear::get_easeNone();
    delta = 0.25;
    auto plain = Record::create({{"x", 0}});
    auto delayed = Record::create({{"x", 0}});
    Animate::tween(plain, 1, Record::create({{"x", 4}}))->timescale();
    Animate::tween(delayed, 1, Record::create({{"x", 4}}))->timescale()->delay(0.5);
    std::vector<double> xs;
    std::vector<double> ds;
    for (int k = 1; k <= 8; ++k) {
        tick_at(100.0 * k);  // the platform time plays no part
        xs.push_back(value(plain, "x"));
        ds.push_back(value(delayed, "x"));
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 4, 4, 4, 4}));
    EXPECT_EQ(ds, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 4}));
}

// The update callback and then the completion callback run, with their parameters, while the
// actuator is still in its target's library; then it leaves, and the library with it.
TEST_F(PropertyActuatorTest, CompletionRunsTheCallbacksInOrderThenUnloads) {
    auto target = Record::create({{"x", 0}});
    std::vector<std::string> log;
    Animate::tween(target, 1, Record::create({{"x", 1}}))
        ->onUpdate(
            [&](const std::vector<Json>& p) {
                log.push_back("update " + p.at(0).get<std::string>());
            },
            std::vector<Json>{"u"})
        ->onComplete(
            [&](const std::vector<Json>& p) {
                log.push_back("complete " + p.at(0).get<std::string>() +
                              p.at(1).get<std::string>());
                log.push_back(Animate::getLibrary(target, false) ? "in library" : "gone");
            },
            std::vector<Json>{"a", "b"});
    tick_at(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update u", "complete ab", "in library"}));
    EXPECT_EQ(Animate::getLibrary(target, false), nullptr);
}

// A fade with "visible" among its names shows a hidden target when it starts (undone by
// autoVisible(false)) and hides it after its last write when it fades out, before the
// callbacks.
TEST_F(PropertyActuatorTest, FadesShowAndHideTheirTarget) {
    auto shown = Record::create({{"alpha", 0}, {"visible", false}});
    auto actuator = Animate::tween(shown, 1, Record::create({{"alpha", 1}, {"visible", true}}));
    EXPECT_EQ(shown->get_property("visible"), true);
    actuator->autoVisible(false);
    EXPECT_EQ(shown->get_property("visible"), false);

    auto faded = Record::create({{"alpha", 1}, {"visible", true}});
    Json seen;
    Animate::tween(faded, 1, Record::create({{"visible", true}, {"alpha", 0}}))->onComplete([&] {
        seen = faded->get_property("visible");
    });
    tick_at(1);
    EXPECT_EQ(seen, false);
}

// A name a record lacks starts from 0 and is added by the first write; on an engine object the
// first step fails with the name.
TEST_F(PropertyActuatorTest, MissingNames) {
    Animate::defaultEase = Linear::get_easeNone();
    auto record = Record::create();
    Animate::tween(record, 1, Record::create({{"x", 4}}));
    tick_at(0.5);
    EXPECT_EQ(value(record, "x"), 2);

    auto color = pigment::Color::create();
    Animate::tween(color, 1, Record::create({{"zed", 4}}));
    try {
        tick_at(0.75);
        FAIL() << "no error";
    } catch (const loom::TextError& e) {
        EXPECT_EQ(e.text(), "Invalid field:zed");
    }
}

// A tween started from a callback during the clock's walk is first stepped at the next tick,
// from where the ended one left the value.
TEST_F(PropertyActuatorTest, ATweenStartedByACallbackWaitsForTheNextTick) {
    Animate::defaultEase = Linear::get_easeNone();
    auto target = Record::create({{"x", 0}});
    ActuatorPtr next;
    Animate::tween(target, 1, Record::create({{"x", 4}}))->onComplete([&] {
        next = Animate::tween(target, 1, Record::create({{"x", 0}}));
    });
    tick_at(1);
    ASSERT_TRUE(next);
    EXPECT_FALSE(simple(next).initialized);
    EXPECT_EQ(value(target, "x"), 4);
    tick_at(1.5);
    EXPECT_EQ(value(target, "x"), 2);
}

// The clock drops an ended actuator at its next tick and keeps its count in step with its list;
// with nothing running it still counts the frame time.
TEST_F(PropertyActuatorTest, TheClockDropsEndedActuatorsAtItsNextTick) {
    auto target = Record::create({{"x", 0}});
    Animate::tween(target, 1, Record::create({{"x", 1}}));
    EXPECT_EQ(SimpleActuator::actuatorsLength, 1);
    tick_at(1);
    EXPECT_EQ(SimpleActuator::actuators.size(), 1u);
    const double frames = SimpleActuator::update_timer;
    tick_at(2);
    EXPECT_TRUE(SimpleActuator::actuators.empty());
    EXPECT_EQ(SimpleActuator::actuatorsLength, 0);
    tick_at(3);
    EXPECT_EQ(SimpleActuator::update_timer, frames + 2 * delta);
    EXPECT_EQ(SimpleActuator::current_time, 3);
}

}  // namespace
