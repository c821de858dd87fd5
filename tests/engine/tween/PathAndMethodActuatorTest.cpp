#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "tests/engine/tween/TweenFixture.h"
#include "utilities/tween/Function.h"
#include "utilities/tween/MotionPath.h"
#include "utilities/tween/actuators/MethodActuator.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using kiln::tween::Animate;
using kiln::tween::Function;
using kiln::tween::MotionPath;
using kiln::tween::Record;
using kiln::tween::easing::Linear;
using Json = loom::types::Json;

class PathAndMethodActuatorTest : public cellarnix::test::TweenFixture {
protected:
    PathAndMethodActuatorTest() { Animate::defaultEase = Linear::get_easeNone(); }

    // A function that writes every call's arguments into `calls`.
    std::shared_ptr<Function> recorder() {
        return Function::create([this](const Function::Arguments& arguments) {
            std::string call;
            for (const Json& argument : arguments) call += loom::types::json_text(argument) + " ";
            calls.push_back(call);
        });
    }

    std::vector<std::string> calls;
};

// A path starts from where its value is at the tween's first frame, not where it was when the
// tween was made, and ends exactly on the path's end.
TEST_F(PathAndMethodActuatorTest, APathTweenStartsWhereTheValueIsAtItsFirstFrame) {
    auto target = Record::create({{"x", 0}, {"y", 0}});
    auto path = MotionPath::create()->line(100, 0)->line(100, 50, 0.5);
    auto actuator =
        Animate::motionPath(target, 2, Record::paths({{"x", path->get_x()}, {"y", path->get_y()}}));
    target->set_property("x", 40);
    tick_at(1);
    EXPECT_NEAR(value(target, "x"), 40 + 60 * (0.5 * 1.5), 1e-12);
    tick_at(2);
    EXPECT_EQ(value(target, "x"), 100);
    EXPECT_EQ(value(target, "y"), 50);
    EXPECT_FALSE(simple(actuator).active);
}

// A path tween repeats like the others, calling its repeat callback between its runs; with
// reflect the second run goes back along the path.
TEST_F(PathAndMethodActuatorTest, PathTweensRepeat) {
    auto target = Record::create({{"x", 0}});
    int repeats = 0;
    Animate::motionPath(target, 1,
                        Record::paths({{"x", MotionPath::create()->line(8, 0)->get_x()}}))
        ->repeat(1)
        ->reflect()
        ->onRepeat([&] { ++repeats; });
    std::vector<double> xs;
    for (double t : {0.5, 1.0, 1.5, 2.0}) {
        tick_at(t);
        xs.push_back(value(target, "x"));
    }
    EXPECT_EQ(xs, (std::vector<double>{4, 8, 4, 0}));
    EXPECT_EQ(repeats, 1);
}

// Snapped path values round half up; a stop with completion puts every value at its path's end;
// a value that is neither a path nor null fails.
TEST_F(PathAndMethodActuatorTest, PathOptionsStopsAndBadValues) {
    auto snapped = Record::create({{"x", 0}});
    Animate::motionPath(snapped, 1,
                        Record::paths({{"x", MotionPath::create()->line(5, 0)->get_x()}}))
        ->snapping();
    tick_at(0.5);
    EXPECT_EQ(snapped->get_property("x"), 3);

    auto stopped = Record::create({{"x", 0}, {"y", 0}});
    auto curve = MotionPath::create()->bezier(10, 20, 0, 40);
    auto properties = Record::paths({{"x", curve->get_x()}, {"y", curve->get_y()}});
    properties->set_property("skipped", nullptr);
    Animate::motionPath(stopped, 1, properties);
    Animate::stop(stopped, kiln::tween::RecordPtr(), true);
    EXPECT_EQ(value(stopped, "x"), 10);
    EXPECT_EQ(value(stopped, "y"), 20);
    EXPECT_FALSE(stopped->has("skipped"));

    auto bad = Record::create({{"x", 0}});
    Animate::motionPath(bad, 1, Record::create({{"x", 3}}));
    try {
        tick_at(0.75);
        FAIL() << "no error";
    } catch (const loom::TextError& e) {
        EXPECT_EQ(e.text(), "Invalid Cast");
    }
}

// A method tween calls its function at every frame with its numeric arguments tweened and the
// others as they were given, the last time from its completion with the end values; applying
// it calls the function once with the end list.
TEST_F(PathAndMethodActuatorTest, AMethodTweenCallsItsFunctionEveryFrame) {
    auto function = recorder();
    Animate::update(function, 1, Json{0, "t"}, Json{10, "u"});
    tick_at(0.5);
    tick_at(1);
    tick_at(1.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"5 t ", "10 t "}));

    calls.clear();
    Animate::apply(function, Record::create({{"start", Json{0, "t"}}, {"end", Json{10, "u"}}}),
                   &kiln::tween::actuators::MethodActuator::create);
    EXPECT_EQ(calls, (std::vector<std::string>{"10 u "}));
}

TEST_F(PathAndMethodActuatorTest, MethodTweensWithoutEndOrStart) {
    Animate::update(recorder(), 1, Json{3, 4});
    Animate::update(recorder(), 1);
    tick_at(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"3 4 ", ""}));
}

// Three runs with repeat(2), each ending on the end values; a stop calls the function once
// more, through the completion, with the current arguments, after the end list when the stop
// asks for completion.
TEST_F(PathAndMethodActuatorTest, RepeatsAndStops) {
    auto repeated = recorder();
    Animate::update(repeated, 1, Json{0}, Json{4})->repeat(2);
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) tick_at(t);
    EXPECT_EQ(calls, (std::vector<std::string>{"2 ", "4 ", "2 ", "4 ", "2 ", "4 "}));

    calls.clear();
    clock.set(10);
    auto stopped = recorder();
    Animate::update(stopped, 1, Json{0}, Json{4});
    tick_at(10.5);
    Animate::stop(stopped, kiln::tween::RecordPtr(), true);
    EXPECT_EQ(calls, (std::vector<std::string>{"2 ", "4 ", "2 "}));
}

// A paused method tween still calls its function at every frame, with unchanged arguments;
// during its delay it calls nothing.
TEST_F(PathAndMethodActuatorTest, PausedAndDelayedMethodTweens) {
    auto function = recorder();
    Animate::update(function, 1, Json{0}, Json{4})->delay(0.5);
    tick_at(0.25);
    EXPECT_TRUE(calls.empty());
    tick_at(0.75);
    Animate::pause(function);
    tick_at(1);
    tick_at(1.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 ", "1 ", "1 "}));
}

}  // namespace
