/*
 * Tests Color::tween, which starts actuators through Animate on the colour itself and returns the
 * last one it started. The helpers read back each running actuator's property names from the
 * colour's Animate library. That shows how a hue form splits a destination into channel and
 * component actuators, and how overwriting stops earlier actuators that share a name. Steps are
 * driven by hand through SimpleActuator::update with clock times from 0, and the default ease is
 * set to linear so the halfway values are exact.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "utilities/tween/Animate.h"
#include "utilities/tween/actuators/SimpleActuator.h"
#include "utilities/tween/easing/Linear.h"
#include "platform/TextError.h"
#include "render/Color.h"
#include "render/ColorHSL.h"
#include "render/ColorHSV.h"
#include "tests/support/ManualClock.h"

namespace {

using kiln::tween::Animate;
using pigment::Color;
using pigment::ColorHSL;
using pigment::ColorHSV;
using Json = loom::types::Json;

// The property names of one actuator are collected as a set, so their order does not matter.
std::set<std::string> names(const Animate::ActuatorPtr& actuator) {
    std::set<std::string> out;
    for (const auto& name : actuator->properties->names()) out.insert(name);
    return out;
}

// Names are listed per actuator in library order, and a null library reads as nothing running.
std::vector<std::set<std::string>> running(const std::shared_ptr<Color>& color) {
    std::vector<std::set<std::string>> out;
    if (auto* library = Animate::getLibrary(color, false)) {
        for (const auto& actuator : *library) out.push_back(names(actuator));
    }
    return out;
}

using Names = std::set<std::string>;

// A null colour pointer and a null Json are both refused with TextError before any actuator is
// added, for a plain colour and a hue colour alike.
TEST(ColorTween, NullDestinationThrowsBeforeAnythingStarts) {
    for (auto color : {Color::create(), std::shared_ptr<Color>(ColorHSL::create())}) {
        for (const Color::TweenDestination& dest :
             {Color::TweenDestination(pigment::ColorPtr()), Color::TweenDestination(Json())}) {
            try {
                color->tween({}, dest);
                FAIL() << "no error";
            } catch (const loom::TextError& e) {
                EXPECT_EQ(e.text(), " Warning: Color.tween passed a null destination ");
            }
            EXPECT_TRUE(running(color).empty());
        }
    }
}

TEST(ColorTween, PlainColourAnimatesTheChannelsItIsGiven) {
    auto color = Color::create();
    // An empty duration gives 0.5. Only the colour's own channels with non-null values animate: x
    // is unknown and b is null, so only r remains.
    auto actuator = color->tween({}, Json{{"r", 0}, {"x", 3}, {"b", nullptr}});
    EXPECT_EQ(actuator->duration, 0.5);
    EXPECT_EQ(names(actuator), (std::set<std::string>{"r"}));
    EXPECT_EQ(actuator->properties->get_property("r"), 0.0);
    EXPECT_EQ(actuator->target(), color);

    auto towards = ColorHSL::create(120, 1, 0.5, 0.25);
    // Towards a colour object, all four channels are taken: an HSL colour of (120, 1, 0.5) gives
    // green 1 and its own alpha, 0.25.
    auto all = Color::create()->tween(2.0, towards);
    EXPECT_EQ(all->duration, 2.0);
    EXPECT_EQ(names(all), (Names{"r", "g", "b", "a"}));
    EXPECT_EQ(all->properties->get_property("g"), 1.0);
    EXPECT_EQ(all->properties->get_property("a"), 0.25);
}

TEST(ColorTween, HueFormsAnimateTheirComponents) {
    struct Case {
        const char* name;
        Color::TweenDestination dest;
        std::vector<Names> running;
    } cases[] = {
        // The second start stops the base actuator: both name "a".
        {"towards HSL", ColorHSL::create(90, 0.5, 0.5, 0.5), {{"h", "s", "l", "a"}}},
        {"towards a record of h", Json{{"h", 90}}, {{}, {"h"}}},
        {"towards a plain colour", Color::create(0, 0, 0, 0.5), {{"a"}}},
        {"towards HSV", ColorHSV::create(90, 0.5, 0.5), {{"h", "s", "a"}}},
    };
    // Each case starts from a fresh HSL colour, so the library holds only what this tween started,
    // and the actuator returned is the last one in it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hsl = ColorHSL::create();
        auto actuator = hsl->tween({}, c.dest);
        EXPECT_EQ(actuator->duration, 0.5);
        EXPECT_EQ(running(hsl), c.running);
        EXPECT_EQ(Animate::getLibrary(hsl, false)->back(), actuator);
    }

    auto hsv = ColorHSV::create();
    hsv->tween(1.0, ColorHSV::create(90, 0.5, 0.5));
    EXPECT_EQ(running(hsv), (std::vector<Names>{{"h", "s", "v", "a"}}));

    // Without overwrite both run.
    auto both = ColorHSL::create();
    // A third argument of false turns overwriting off, so the channel actuator and the component
    // actuator both stay.
    both->tween(1.0, ColorHSL::create(90, 0.5, 0.5), false);
    EXPECT_EQ(running(both), (std::vector<Names>{{"r", "g", "b", "a"}, {"h", "s", "l", "a"}}));
}

// Steps at clock times from the tweens' start at 0.
void update(const Animate::ActuatorPtr& actuator, double time) {
    // The cast assumes the actuator returned by tween is a SimpleActuator, which is the type that
    // has update.
    std::static_pointer_cast<kiln::tween::actuators::SimpleActuator>(actuator)->update(time);
}

TEST(ColorTween, StepsWriteThroughTheSetters) {
    cellarnix::test::ManualClock clock;
    auto hsl = ColorHSL::create(0, 1, 0.5);
    // Linear easing is set on Animate for every later tween. At half the time, h is half way at
    // 60, which is yellow, with red and green both 1.
    kiln::tween::Animate::defaultEase = kiln::tween::easing::Linear::get_easeNone();
    auto actuator = hsl->tween(1.0, Json{{"h", 120}});
    update(actuator, 0.5);
    EXPECT_NEAR(hsl->h(), 60, 1e-12);
    EXPECT_NEAR(hsl->r(), 1, 1e-12);
    EXPECT_NEAR(hsl->g(), 1, 1e-12);
    update(actuator, 1.0);
    EXPECT_EQ(hsl->h(), 120);
    EXPECT_NEAR(hsl->r(), 0, 1e-12);
    EXPECT_NEAR(hsl->g(), 1, 1e-12);
    EXPECT_FALSE(std::static_pointer_cast<kiln::tween::actuators::SimpleActuator>(actuator)->active);

    // A channel step of an HSL colour derives its components again. The base
    // actuator runs the channels; the one returned found no component.
    auto other = ColorHSL::create(0, 1, 0.5);
    EXPECT_TRUE(other->tween(1.0, Json{{"g", 1}})->properties->names().empty());
    // Driving the base actuator to its end sets g to 1 on red, giving (1, 1, 0), which the HSL
    // colour derives back to hue 60.
    update(Animate::getLibrary(other, false)->front(), 1.0);
    EXPECT_NEAR(other->h(), 60, 1e-9);

    // No duration: the end values at once, and nothing keeps running.
    auto now = Color::create();
    // A duration of 0 writes the end value at once and leaves nothing in the library.
    now->tween(0.0, Json{{"r", 0.25}});
    EXPECT_EQ(now->r(), 0.25);
    EXPECT_TRUE(running(now).empty());
}

}  // namespace
