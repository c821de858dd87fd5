/*
 * Feeds a sequence of gamepad events to the static Accelerometer handler and checks its static x,
 * y and z after each one. The values carry over from event to event, so every row's expectations
 * include the readings left by the rows before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GamepadEvent.h"
#include "sandbox/utils/Accelerometer.h"

namespace {

// The reader takes axes 0 to 2 of axis events and nothing else.
TEST(Accelerometer, TakesTheFirstThreeAxesOfAxisEvents) {
    struct ReadCase {
        kiln::GamepadEventType type;
        int32_t axis;
        double value;
        double x, y, z;
    };
    // Events for axis 3 and button events must leave the readings as the earlier rows set them.
    const std::vector<ReadCase> cases = {
        {kiln::GamepadEventType::axis, 1, -0.8, 0, -0.8, 0},
        {kiln::GamepadEventType::axis, 0, 0.3, 0.3, -0.8, 0},
        {kiln::GamepadEventType::axis, 2, 0.9, 0.3, -0.8, 0.9},
        {kiln::GamepadEventType::axis, 3, 0.5, 0.3, -0.8, 0.9},
        {kiln::GamepadEventType::button, 0, 1, 0.3, -0.8, 0.9},
    };
    for (const auto& c : cases) {
        kiln::GamepadEvent event;
        event.type = c.type;
        event.axis = c.axis;
        event.value = c.value;
        utils::Accelerometer::onaccel(event);
        // Exact equality is checked because the event value is expected to be stored unchanged.
        EXPECT_EQ(utils::Accelerometer::x, c.x);
        EXPECT_EQ(utils::Accelerometer::y, c.y);
        EXPECT_EQ(utils::Accelerometer::z, c.z);
    }
}

}  // namespace
