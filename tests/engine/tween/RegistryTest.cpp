#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/tween/TweenFixture.h"
#include "utilities/tween/TweenTimer.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using kiln::tween::Animate;
using kiln::tween::Record;
using kiln::tween::RecordPtr;
using kiln::tween::easing::Linear;

class RegistryTest : public cellarnix::test::TweenFixture {
protected:
    RegistryTest() { Animate::defaultEase = Linear::get_easeNone(); }

    // A tween of `target` toward `ends` that writes its name into the log at its update and
    // completion callbacks.
    ActuatorPtr logged(const RecordPtr& target, const std::string& name, RecordPtr ends,
                       double duration = 1, bool overwrite = true) {
        return Animate::tween(target, duration, std::move(ends), overwrite)
            ->onUpdate([this, name] { log.push_back(name + " update"); })
            ->onComplete([this, name] { log.push_back(name + " complete"); });
    }

    size_t library_size(const RecordPtr& target) {
        auto* library = Animate::getLibrary(target, false);
        return library ? library->size() : 0;
    }

    std::vector<std::string> log;
};

TEST_F(RegistryTest, ANullTargetStartsNothing) {
    EXPECT_EQ(Animate::tween(nullptr, 1, Record::create({{"x", 1}})), nullptr);
    EXPECT_EQ(SimpleActuator::actuatorsLength, 0);
}

// A duration that is not above 0 writes the end values at once through an actuator in no
// library, and first stops (with callbacks) the target's tweens that share a name with it.
TEST_F(RegistryTest, NoDurationAppliesAtOnce) {
    for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        log.clear();
        auto target = Record::create({{"x", 0}, {"y", 0}});
        logged(target, "x", Record::create({{"x", 5}}));
        logged(target, "y", Record::create({{"y", 5}}));
        auto applied = Animate::tween(target, duration, Record::create({{"x", 9}}));
        EXPECT_EQ(value(target, "x"), 9);
        EXPECT_EQ(log, (std::vector<std::string>{"x update", "x complete"}));
        EXPECT_EQ(library_size(target), 1u) << "only y runs on";
        applied->onComplete([this] { log.push_back("applied complete"); });
        EXPECT_EQ(log.back(), "applied complete") << "a 0 duration completes at once";
    }
}

// Overwriting stops older tweens that share a name silently, where their last frame left
// them; tweens with no name in common, or made without overwrite, run side by side, the
// later one's write landing last.
TEST_F(RegistryTest, OverwriteStopsSharedNamesSilently) {
    auto target = Record::create({{"x", 0}, {"y", 0}});
    auto first = logged(target, "first", Record::create({{"x", 8}, {"y", 8}}));
    tick_at(0.5);
    auto second = logged(target, "second", Record::create({{"x", 0}}));
    EXPECT_FALSE(simple(first).active);
    EXPECT_EQ(log, (std::vector<std::string>{"first update"}));
    EXPECT_EQ(value(target, "y"), 4);
    auto third = logged(target, "third", Record::create({{"y", 2}}));
    EXPECT_EQ(library_size(target), 2u);
    tick_at(1.5);
    EXPECT_EQ(value(target, "x"), 0);
    EXPECT_EQ(value(target, "y"), 2);

    auto shared = Record::create({{"x", 0}});
    Animate::tween(shared, 1, Record::create({{"x", 10}}));
    Animate::tween(shared, 1, Record::create({{"x", -10}}), false);
    EXPECT_EQ(library_size(shared), 2u);
    tick_at(2);
    EXPECT_EQ(value(shared, "x"), 5 + (-10 - 5) * 0.5) << "the later one reads and writes last";
}

// stop by one name, by a list, or for everything; with completion the end values are written
// first; without events no callback runs; a second stop does nothing.
TEST_F(RegistryTest, StopChoosesByName) {
    auto target = Record::create({{"x", 0}, {"y", 0}, {"z", 0}});
    logged(target, "x", Record::create({{"x", 8}}));
    logged(target, "y", Record::create({{"y", 8}}));
    auto z = logged(target, "z", Record::create({{"z", 8}}));
    tick_at(0.5);
    log.clear();
    Animate::stop(target, {"w"});
    EXPECT_EQ(library_size(target), 3u);
    Animate::stop(target, {"x"}, true, false);
    EXPECT_EQ(value(target, "x"), 8);
    EXPECT_TRUE(log.empty());
    Animate::stop(target, std::vector<std::string>{"w", "y"});
    EXPECT_EQ(value(target, "y"), 4) << "no jump to the end";
    EXPECT_EQ(log, (std::vector<std::string>{"y update", "y complete"}));
    Animate::stop(target);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(Animate::getLibrary(target, false), nullptr);
    z->stop(nullptr, true, true);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(value(target, "z"), 4);

    // An actuator stops itself whatever its properties are.
    auto timer = Animate::timer(1);
    Animate::stop(timer);
    EXPECT_FALSE(simple(timer).active);
}

// reset stops everything silently and forgets every library; the clock drops them next tick.
TEST_F(RegistryTest, ResetForgetsEverything) {
    auto a = Record::create({{"x", 0}});
    auto b = Record::create({{"x", 0}});
    logged(a, "a", Record::create({{"x", 1}}));
    logged(b, "b", Record::create({{"x", 1}}));
    Animate::reset();
    EXPECT_EQ(Animate::getLibrary(a, false), nullptr);
    EXPECT_EQ(Animate::getLibrary(b, false), nullptr);
    EXPECT_EQ(SimpleActuator::actuatorsLength, 2);
    tick_at(0.5);
    EXPECT_EQ(SimpleActuator::actuatorsLength, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(value(a, "x"), 0);
}

// pauseAll and resumeAll act on every target.
TEST_F(RegistryTest, PauseAllAndResumeAll) {
    auto a = Record::create({{"x", 0}});
    auto b = Record::create({{"x", 0}});
    Animate::tween(a, 1, Record::create({{"x", 4}}));
    Animate::tween(b, 1, Record::create({{"x", 4}}));
    tick_at(0.25);
    Animate::pauseAll();
    tick_at(5);
    Animate::resumeAll();
    tick_at(5.5);
    EXPECT_EQ(value(a, "x"), 3);
    EXPECT_EQ(value(b, "x"), 3);
}

// Once its tweens have ended or stopped, nothing of the tweens keeps a target alive, not even
// the actuator its caller still holds; a tween whose target's owner destroyed it ends at its
// next frame without writing or calling anything.
TEST_F(RegistryTest, TargetsAreHeldOnlyWhileTheirTweensRun) {
    struct Owned : Record {
        bool destroyed = false;
        bool gone() const override { return destroyed; }
    };
    auto ended = std::make_shared<Owned>();
    std::weak_ptr<Owned> ended_weak = ended;
    auto finishing = logged(ended, "finishing", Record::create({{"x", 1}}));
    auto stopped = std::make_shared<Owned>();
    std::weak_ptr<Owned> stopped_weak = stopped;
    auto stopping = logged(stopped, "stopping", Record::create({{"x", 1}}), 2);
    ended = nullptr;
    stopped = nullptr;
    EXPECT_FALSE(ended_weak.expired()) << "held while it runs";
    tick_at(1);
    Animate::stop(stopping);
    EXPECT_TRUE(ended_weak.expired());
    EXPECT_TRUE(stopped_weak.expired());
    EXPECT_EQ(finishing->target(), nullptr);

    auto destroyed = std::make_shared<Owned>();
    destroyed->set_property("x", 0);
    auto gone = logged(destroyed, "gone", Record::create({{"x", 4}}));
    log.clear();
    tick_at(1.5);
    destroyed->destroyed = true;
    tick_at(1.75);
    EXPECT_FALSE(simple(gone).active);
    EXPECT_EQ(value(destroyed, "x"), 2);
    EXPECT_TRUE(log == std::vector<std::string>{"gone update"});
    EXPECT_EQ(Animate::getLibrary(destroyed, false), nullptr);
}

// A timer tween drives a fresh object's progress from 0 to 1 and completes at the first tick a
// whole duration after it was made.
TEST_F(RegistryTest, TimerRunsItsProgressToOne) {
    auto timer = Animate::timer(1);
    int completed = 0;
    timer->onComplete([&] { ++completed; });
    auto progress = [&] {
        return static_cast<kiln::tween::TweenTimer&>(*timer->target()).progress;
    };
    tick_at(0.5);
    EXPECT_EQ(progress(), 0.5);
    tick_at(0.75);
    EXPECT_EQ(completed, 0);
    tick_at(1);
    EXPECT_EQ(completed, 1);
}

// A new actuator takes the very easing the registry holds when it is made. No easing, given to
// an actuator or made the default, keeps the one there was: a tween cannot run without one.
TEST_F(RegistryTest, NewActuatorsTakeTheDefaultEasing) {
    const kiln::tween::easing::EasingPtr before = Animate::defaultEase;
    auto made = Animate::tween(Record::create(), 1, Record::create());
    const auto linear = Linear::get_easeNone();
    Animate::defaultEase = linear;
    EXPECT_EQ(made->ease_, before);
    made->ease(nullptr);
    EXPECT_EQ(made->ease_, before) << "no easing keeps the one it has";
    EXPECT_EQ(made->repeat()->repeat_, -1);
    EXPECT_EQ(made->repeat(0)->repeat_, 0);

    Animate::defaultEase = nullptr;
    auto target = Record::create({{"x", 0}});
    auto later = Animate::tween(target, 1, Record::create({{"x", 8}}));
    EXPECT_EQ(later->ease_, linear);
    tick_at(0.25);
    EXPECT_EQ(value(target, "x"), 2);
}

}  // namespace
