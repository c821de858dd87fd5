#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "platform/TextError.h"
#include "render/Vector.h"
#include "render/VectorValues.h"
#include "tests/engine/SceneFixture.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Thrown.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/actuators/SimpleActuator.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using kiln::tween::Animate;
using kiln::tween::Record;
using kiln::tween::Target;
using loom::types::Json;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::VectorValues;

// Engine objects on an engine object that is made but never run; the tests raise its tick
// start by hand, with linear easing.
class NamedValuesTest : public cellarnix::test::SceneFixture {
protected:
    NamedValuesTest() { Animate::defaultEase = kiln::tween::easing::Linear::get_easeNone(); }

    void tick_at(double seconds) {
        clock.set(seconds);
        engine.emit(kiln::EngineEvent::tickstart);
    }

    static bool active(const Animate::ActuatorPtr& actuator) {
        return std::static_pointer_cast<kiln::tween::actuators::SimpleActuator>(actuator)->active;
    }

    cellarnix::test::ManualClock clock;
};

// Each kind moves its values over a second from the values it holds: half way at half a second,
// exactly the end values at the end; a name it lacks fails.
TEST_F(NamedValuesTest, EngineObjectsTweenTheirValuesByName) {
    struct Case {
        const char* name;
        std::function<Target()> make;
        std::map<std::string, double> end;
    };
    const VectorPtr vector = Vector::create(1, 2, 3, 4);
    const auto entity = kiln::Entity::create(kiln::EntityOptions{.no_scene = Json(true)});
    entity->get_scale()->set_xyz(1, 1, 1);
    const Case cases[] = {
        {"vector",
         [&] { return VectorValues::of(vector); },
         {{"x", 0.1}, {"y", -20}, {"z", 3.3}, {"w", 0.7}}},
        {"entity position", [&] { return entity; }, {{"x", 100.3}, {"y", -0.1}, {"z", 0.3}}},
        {"entity scale",
         [&] { return VectorValues::of(entity->get_scale()); },
         {{"x", 2.2}, {"y", 0.1}, {"z", 0.7}}},
        {"entity origin",
         [&] { return VectorValues::of(entity->get_origin()); },
         {{"x", 16.1}, {"y", -8.3}}},
    };
    double start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Target target = c.make();
        std::map<std::string, double> from;
        auto end = Record::create();
        for (const auto& [name, value] : c.end) {
            from[name] = target->get_property(name).get<double>();
            end->set_property(name, value);
        }
        clock.set(start);
        auto actuator = Animate::tween(target, 1, end);
        tick_at(start + 0.5);
        for (const auto& [name, value] : c.end) {
            EXPECT_NEAR(target->get_property(name).get<double>(), (from[name] + value) / 2, 1e-9)
                << name;
        }
        tick_at(start + 1);
        for (const auto& [name, value] : c.end) {
            EXPECT_EQ(target->get_property(name).get<double>(), value) << name;
        }
        EXPECT_FALSE(active(actuator));
        EXPECT_TRUE(target->get_property("scale").is_null());
        EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>(
                      [&] { target->set_property("scale", 1); }),
                  "Invalid field:scale");
        start += 2;
    }
    EXPECT_EQ(vector->x(), 0.1);
    EXPECT_EQ(entity->get_pos()->x(), 100.3);
    EXPECT_EQ(entity->get_scale()->x(), 2.2);
    EXPECT_EQ(entity->get_origin()->y(), -8.3);

    // The view's center, under the camera's focus, has the same names.
    cellarnix::test::install_camera_services(960, 640);
    auto camera = kiln::Camera::create(kiln::CameraOptions{.name = "cam", .no_scene = Json(true)});
    const Target center = camera->focus(*Vector::create(5, 6), 1.0)->target();
    EXPECT_EQ(center->get_property("w"), camera->view->get_center()->w);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>([&] { center->set_property("v", 1); }),
              "Invalid field:v");
}

// One vector has one adapter while anyone holds it, so a second tween of its values overwrites
// the first; once nobody holds the adapter it goes, and its entry with it.
TEST_F(NamedValuesTest, TweensOfOneVectorShareOneTarget) {
    const VectorPtr vector = Vector::create(0, 0);
    EXPECT_EQ(VectorValues::of(nullptr), nullptr);

    clock.set(0);
    auto first = Animate::tween(VectorValues::of(vector), 1, Record::create({{"x", 10}, {"y", 4}}));
    auto second = Animate::tween(VectorValues::of(vector), 1, Record::create({{"x", -10}}));
    EXPECT_EQ(first->target(), second->target());
    EXPECT_EQ(first->target(), VectorValues::of(vector));
    EXPECT_NE(VectorValues::of(Vector::create()), VectorValues::of(vector));
    EXPECT_FALSE(active(first));
    tick_at(1);
    EXPECT_EQ(vector->x(), -10);
    EXPECT_EQ(vector->y(), 0) << "the first tween was stopped";

    // The registry let the target go with its last tween; nothing else holds the adapter.
    std::weak_ptr<VectorValues> was = VectorValues::of(vector);
    first.reset();
    second.reset();
    EXPECT_TRUE(was.expired());
    auto again = VectorValues::of(vector);
    EXPECT_FALSE(again->gone());
    EXPECT_EQ(again->names(), (std::vector<std::string>{"x", "y", "z", "w"}));
}

// A vector freed in the middle of a tween: the tween ends at the next frame without calling
// back, and the adapter, gone, writes nothing and still knows its names. An entity's scale goes
// with the entity.
TEST_F(NamedValuesTest, AFreedVectorEndsItsTweenWithoutWriting) {
    VectorPtr vector = Vector::create(0, 0);
    auto entity = kiln::Entity::create(kiln::EntityOptions{.no_scene = Json(true)});
    entity->get_scale()->set_xyz(1, 1, 1);
    std::vector<double> xs;
    int updates = 0;
    int completed = 0;

    clock.set(0);
    auto values = VectorValues::of(vector);
    auto actuator = Animate::tween(values, 1, Record::create({{"x", 10}}))
                        ->onUpdate([&] { ++updates; })
                        ->onComplete([&] { ++completed; });
    auto scaling =
        Animate::tween(VectorValues::of(entity->get_scale()), 1, Record::create({{"x", 3}}))
            ->onComplete([&] { ++completed; });
    vector->listen_x = [&](double x) { xs.push_back(x); };
    tick_at(0.5);
    EXPECT_EQ(xs, (std::vector<double>{5}));
    EXPECT_EQ(updates, 1);

    vector.reset();
    entity->destroy();
    tick_at(1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(active(actuator));
    EXPECT_FALSE(active(scaling));
    EXPECT_TRUE(values->gone());
    EXPECT_TRUE(values->get_property("x").is_null());
    values->set_property("x", 1);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>([&] { values->set_property("v", 1); }),
              "Invalid field:v");
}

}  // namespace
