#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ManualClock.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/TickSource.h"
#include "utilities/tween/actuators/SimpleActuator.h"

namespace cellarnix::test {

// Tweens on a tick source of the test's own: the clock subscribes to it, each tick start is a
// call of the subscribed step, the platform clock moves only when the test sets it, and every
// frame lasts `delta` seconds.
class TweenFixture : public testing::Test {
protected:
    using ActuatorPtr = kiln::tween::actuators::ActuatorPtr;
    using SimpleActuator = kiln::tween::actuators::SimpleActuator;

    TweenFixture() {
        kiln::tween::TickSource::set({
            .subscribe = [this](std::function<void()> step) { steps.push_back(std::move(step)); },
            .frame_delta = [this] { return delta; },
        });
    }

    // The tick start at `seconds` of platform time.
    void tick_at(double seconds) {
        clock.set(seconds);
        for (const auto& step : std::vector<std::function<void()>>(steps)) step();
    }

    static SimpleActuator& simple(const ActuatorPtr& actuator) {
        return static_cast<SimpleActuator&>(*actuator);
    }

    static double value(const std::shared_ptr<kiln::tween::NamedValues>& target,
                        const std::string& name) {
        return target->get_property(name).get<double>();
    }

    ManualClock clock;
    double delta = 1.0 / 64;
    std::vector<std::function<void()>> steps;
};

}  // namespace cellarnix::test
