#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/Scene.h"
#include "engine/Timer.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/api/Timer.h"
#include "tests/engine/SceneFixture.h"
#include "tests/engine/tween/TweenFixture.h"
#include "tests/support/ManualClock.h"
#include "utilities/tween/easing/Linear.h"

// Call-out sites of the events area whose callee ends the caller, its owner or the container
// it walks. Each row ends something from inside a callback; the caller must then read nothing
// of what was ended and leave the world as if it had been ended between two calls.
namespace {

using cellarnix::test::Log;
using kiln::EngineEvent;
using kiln::EventProperties;
using Json = loom::types::Json;

class CallbackEndsCallerEvents : public cellarnix::test::SceneFixture {
protected:
    CallbackEndsCallerEvents() { kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr); }
    ~CallbackEndsCallerEvents() override {
        kiln::Kiln::timer->reset();
        kiln::Kiln::timer.reset();
    }

    void tick_to(double seconds) {
        clock.set(seconds);
        loom::api::Timer::update();
    }

    cellarnix::test::ManualClock clock;
};

// An entity's own bus is freed when the entity is destroyed: a listener that destroys it
// frees the bus under the fire, process or scheduled event that called it. No later listener
// of that bus runs, no later queued event fires, and nothing of the freed bus is read.
TEST_F(CallbackEndsCallerEvents, AListenerThatDestroysItsEntityFreesTheBusUnderIt) {
    struct Bus {
        kiln::Events& bus;
        Log& heard;
        std::function<void()> end;
        // Listens under `name`, logging `said`, then destroying the entity when `ends`.
        void listen(const std::string& name, const std::string& said, bool ends = false) const {
            bus.listen(name, [&heard = heard, end = end, said, ends](const EventProperties&) {
                heard.push_back(said);
                if (ends) end();
            });
        }
    };
    struct Row {
        const char* name;
        std::function<void(const Bus&)> listen;
        // Runs the site: fires, processes through the entity's update, or lets a timer fire.
        std::function<void(kiln::Entity&)> run;
        Log want;
    };
    const auto update = [this](kiln::Entity&) { engine.emit(EngineEvent::update, 0.0); };
    const Row rows[] = {
        {"process: the first queued event's listener destroys the entity",
         [](const Bus& b) {
             b.listen("die", "die", true);
             b.listen("die", "die again");
             b.listen("hit", "hit");
             b.bus.queue("die");
             b.bus.queue("hit");
         },
         update, {"die"}},
        {"fire: a filter listener destroys the entity",
         [](const Bus& b) {
             b.listen("hit*", "hit*", true);
             b.listen("hit*", "hit* again");
             b.listen("hit.*", "hit.*");
             b.listen("hit.now", "hit.now");
         },
         [](kiln::Entity& entity) { EXPECT_TRUE(entity.events->fire("hit.now", nullptr, true)); },
         {"hit*"}},
        {"fire: an exact listener destroys the entity",
         [](const Bus& b) {
             b.listen("hit", "hit", true);
             b.listen("hit", "hit again");
         },
         [](kiln::Entity& entity) { EXPECT_TRUE(entity.events->fire("hit")); }, {"hit"}},
        {"process: a fire made by a queued event's listener destroys the entity",
         [](const Bus& b) {
             b.bus.listen("a", [&b = b.bus, &heard = b.heard](const EventProperties&) {
                 heard.push_back("a");
                 b.fire("b");
             });
             b.listen("a", "a again");
             b.listen("b", "b", true);
             b.listen("c", "c");
             b.bus.queue("a");
             b.bus.queue("c");
         },
         update, {"a", "b"}},
        {"schedule: the scheduled event's listener destroys the entity",
         [](const Bus& b) {
             b.listen("*", "*", true);
             b.listen("die", "die");
             b.bus.schedule(0.5, "die");
         },
         [this](kiln::Entity&) { tick_to(1.0); }, {"*"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clock.set(0);
        auto scene = running_scene();
        auto entity = this->entity("e", {.scene = scene});
        engine.emit(EngineEvent::update, 0.0);
        Log heard;
        kiln::Entity* raw = entity.get();
        row.listen(Bus{*entity->events, heard, [raw] { raw->destroy(); }});
        row.run(*entity);
        EXPECT_EQ(heard, row.want);
        EXPECT_TRUE(entity->destroyed);
        EXPECT_EQ(entity->events, nullptr);
        scene->destroy();
    }
}

// A bus held alone, freed by its own listener, likewise ends the dispatch at once.
TEST_F(CallbackEndsCallerEvents, AListenerThatDropsItsBusEndsTheFire) {
    auto bus = std::make_unique<kiln::Events>();
    Log heard;
    bus->listen("go", [&](const EventProperties&) {
        heard.push_back("drops");
        bus.reset();
    });
    bus->listen("go", [&](const EventProperties&) { heard.push_back("after"); });
    EXPECT_TRUE(bus->fire("go"));
    EXPECT_EQ(heard, Log{"drops"});
    EXPECT_FALSE(bus);
}

// Timers and promises hold what they call for the length of the call: a callee that drops the
// timer, resets or frees the timer service, or drops the last owner of the promise changes
// nothing for the rest of the call.
TEST_F(CallbackEndsCallerEvents, TimersAndPromisesHoldWhatTheyCall) {
    struct Row {
        const char* name;
        std::function<void(Log&)> run;
        Log want;
    };
    const Row rows[] = {
        {"a repeating engine timer frees the timer service",
         [this](Log& log) {
             kiln::Kiln::timer->schedule(
                 0.25,
                 [&log] {
                     log.push_back("fired");
                     kiln::Kiln::timer.reset();
                 },
                 true);
             kiln::Kiln::timer->schedule(0.25, [&log] { log.push_back("second"); });
             tick_to(0.5);
             tick_to(1.0);
             kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
         },
         {"fired"}},
        {"a one-shot engine timer resets the service and schedules anew",
         [this](Log& log) {
             kiln::Kiln::timer->schedule(0.25, [&log] {
                 log.push_back("fired");
                 kiln::Kiln::timer->reset();
                 kiln::Kiln::timer->schedule(0.25, [&log] { log.push_back("anew"); });
             });
             kiln::Kiln::timer->schedule(0.25, [&log] { log.push_back("reset away"); });
             tick_to(0.5);
             tick_to(1.0);
         },
         {"fired", "anew"}},
        {"a platform delay drops its own timer",
         [this](Log& log) {
             std::shared_ptr<loom::api::Timer> held;
             held = loom::api::Timer::delay(0.25, [&] {
                 log.push_back("fired");
                 held.reset();
             });
             tick_to(0.5);
             tick_to(1.0);
         },
         {"fired"}},
        {"a promise reaction drops the last owner of its promise",
         [](Log& log) {
             std::shared_ptr<loom::api::Promise> promise = loom::api::Promise::create(
                 [](const auto& resolve, const auto&) { resolve(std::string("v")); });
             promise->then([&](const std::any&) {
                 log.push_back("then");
                 promise.reset();
             });
             promise->add_settle([&](const std::any&) { log.push_back("settled"); });
             loom::api::Promises::step();
         },
         {"then", "settled"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clock.set(0);
        Log log;
        row.run(log);
        EXPECT_EQ(log, row.want);
    }
}

class CallbackEndsCallerTweens : public cellarnix::test::TweenFixture {
protected:
    CallbackEndsCallerTweens() {
        kiln::tween::Animate::defaultEase = kiln::tween::easing::Linear::get_easeNone();
    }
    ~CallbackEndsCallerTweens() override { kiln::tween::Animate::reset(); }
};

// Values whose writes call back into the game: a write may stop the tween that makes it.
class CallingTarget : public kiln::tween::NamedValues {
public:
    Json get_property(std::string_view name) const override { return name == "x" ? x : y; }
    void set_property(std::string_view name, const Json& value) override {
        (name == "x" ? x : y) = value;
        // A copy: the call may free this object; nothing of it is read afterwards.
        if (std::function<void()> call = on_write) call();
    }
    std::vector<std::string> names() const override { return {"x", "y"}; }

    Json x = 0;
    Json y = 0;
    std::function<void()> on_write;
};

// A tween callback (repeat, a value write) that stops its own tween ends that step: the tween
// completes once, and no update callback or write follows its completion.
TEST_F(CallbackEndsCallerTweens, ACallbackThatStopsItsTweenEndsTheStep) {
    using kiln::tween::Animate;
    struct Row {
        const char* name;
        // Starts the tween; the test's hold on its target is dropped right after.
        std::function<ActuatorPtr(Log&)> start;
        double tick;
        Log want;
    };
    const Row rows[] = {
        {"onRepeat stops the tween",
         [](Log& log) {
             auto target = kiln::tween::Record::create({{"x", 0}});
             auto actuator = Animate::tween(target, 1, kiln::tween::Record::create({{"x", 10}}));
             std::weak_ptr<kiln::tween::actuators::GenericActuator> weak = actuator;
             actuator->repeat(3)
                 ->onRepeat([&log, weak] {
                     log.push_back("repeat");
                     Animate::stop(weak.lock());
                 })
                 ->onUpdate([&log] { log.push_back("update"); })
                 ->onComplete([&log] { log.push_back("complete"); });
             return actuator;
         },
         1.5,
         {"repeat", "update", "complete"}},
        {"the first value's write stops every tween of the target, which only the tween held",
         [](Log& log) {
             auto target = std::make_shared<CallingTarget>();
             std::weak_ptr<CallingTarget> weak = target;
             target->on_write = [&log, weak] {
                 log.push_back("write");
                 if (auto held = weak.lock()) Animate::stop(held);
             };
             auto values = kiln::tween::Record::create({{"x", 10}, {"y", 10}});
             auto actuator = Animate::tween(target, 1, values);
             actuator->onUpdate([&log] { log.push_back("update"); })
                 ->onComplete([&log] { log.push_back("complete"); });
             return actuator;
         },
         0.5,
         {"write", "update", "complete"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Animate::reset();
        clock.set(0);
        Log log;
        ActuatorPtr actuator = row.start(log);
        tick_at(row.tick);
        tick_at(row.tick + 0.25);
        EXPECT_EQ(log, row.want);
        EXPECT_FALSE(simple(actuator).active);
    }
}

}  // namespace
