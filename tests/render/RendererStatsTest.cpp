/*
 * Checks the text that `RendererStats::toString` prints and the behaviour of `reset`. Counters are
 * printed in a fixed order, with the visible count before the batched counts, and `reset` clears
 * every counter except the batcher count.
 */
#include <gtest/gtest.h>

#include "render/RendererStats.h"

namespace {

using pigment::RendererStats;

TEST(RendererStats, PrintsEveryCounterWithVisibleBeforeTheBatchedCounts) {
    RendererStats stats;
    EXPECT_EQ(stats.toString(),
              "Renderer Statistics\n\tbatcher count : 0\n\ttotal geometry : 0\n\tvisible "
              "geometry : 0\n\tdynamic batched geometry : 0\n\tstatic batched geometry : "
              "0\n\ttotal draw calls : 0\n\ttotal vertices : 0");
    // Resets every counter to its default before the distinct values are set.
    stats = {};
    stats.batchers = 1;
    stats.geometry_count = 2;
    stats.dynamic_batched_count = 3;
    stats.static_batched_count = 4;
    stats.visible_count = 5;
    stats.draw_calls = 6;
    // A negative vertex count is printed as it stands.
    stats.vert_count = -7;
    EXPECT_EQ(stats.toString(),
              "Renderer Statistics\n\tbatcher count : 1\n\ttotal geometry : 2\n\tvisible "
              "geometry : 5\n\tdynamic batched geometry : 3\n\tstatic batched geometry : "
              "4\n\ttotal draw calls : 6\n\ttotal vertices : -7");
}

TEST(RendererStats, ResetKeepsTheBatcherCount) {
    RendererStats stats;
    stats.batchers = 3;
    stats.geometry_count = stats.dynamic_batched_count = stats.static_batched_count = 1;
    stats.visible_count = stats.draw_calls = stats.vert_count = 1;
    stats.reset();
    EXPECT_EQ(stats.batchers, 3);
    // The search starts at offset 30, past the start of the batcher line, so it only finds later
    // counters that still begin with 1 after the reset.
    EXPECT_EQ(stats.toString().find(": 1", 30), std::string::npos);
}

}  // namespace
