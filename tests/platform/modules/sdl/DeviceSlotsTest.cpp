/*
 * Checks how DeviceSlots numbers device instance ids. A new id takes the lowest free number, and
 * an id already claimed keeps its number. release frees a number, and releasing an unknown id
 * changes nothing. Once sixteen numbers are taken, claim and find give nothing until one is
 * released.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/modules/sdl/DeviceSlots.h"

namespace {

using loom::modules::sdl::DeviceSlots;

TEST(DeviceSlots, DevicesPresentAtStartKeepTheirNumbers) {
    DeviceSlots slots;
    for (int32_t instance = 0; instance < 3; ++instance) {
        EXPECT_EQ(slots.claim(instance), instance);
    }
    EXPECT_EQ(slots.claim(1), 1) << "a known device keeps its number";
    EXPECT_EQ(slots.find(2), 2);
    EXPECT_EQ(slots.find(3), std::nullopt);
}

TEST(DeviceSlots, AReconnectedDeviceTakesTheLowestFreeNumber) {
    DeviceSlots slots;
    slots.claim(0);
    slots.claim(1);
    slots.release(0);
    EXPECT_EQ(slots.find(0), std::nullopt);
    // Instance 2 is new and number 0 was freed by release(0), so it gets 0 rather than a number
    // matching its id.
    EXPECT_EQ(slots.claim(2), 0);
    EXPECT_EQ(slots.find(1), 1);

    // However large the instance ids grow.
    for (int32_t instance = 3; instance < 40; ++instance) {
        // Each round frees the number 0 held by the previous instance, so every new id up to 39
        // again gets 0.
        slots.release(instance - 1);
        EXPECT_EQ(slots.claim(instance), 0);
    }
}

TEST(DeviceSlots, ASeventeenthDeviceGetsNoNumberUntilOneIsFree) {
    DeviceSlots slots;
    for (int32_t instance = 100; instance < 116; ++instance) {
        EXPECT_EQ(slots.claim(instance), instance - 100);
    }
    EXPECT_EQ(slots.claim(116), std::nullopt);
    EXPECT_EQ(slots.find(116), std::nullopt);
    slots.release(107);
    EXPECT_EQ(slots.claim(116), 7);
    slots.release(999);  // unknown: nothing changes
    EXPECT_EQ(slots.claim(117), std::nullopt);
}

}  // namespace
