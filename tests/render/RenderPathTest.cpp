/*
 * Checks the renderer's frame loop over its batchers. Each enabled batcher is drawn inside a
 * profiler section named batch.<name>, its events 1 and 2 fire between start and end, and its
 * counts are added to the renderer's stats. The recording profiler and the per-batcher event
 * handlers write to one log, so a test reads the full order of sections and events. Further tests
 * change the batcher list during a frame and swap in a render path supplied by the game.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Kiln.h"
#include "render/RenderPath.h"
#include "render/RendererStats.h"
#include "render/Services.h"
#include "tests/render/RendererFixture.h"

namespace {

using kiln::Kiln;
using pigment::BatcherOptions;
using pigment::BatcherPtr;
using pigment::Color;
using Handler = loom::api::Emitter::EventHandler;

// Records the profiler sections as "start batch.x" and "end batch.x".
class Profiler : public kiln::Debug {
public:
    std::vector<std::string> log;
    void start(const std::string& tag, std::optional<double>) override {
        log.push_back("start " + tag);
    }
    void end(const std::string& tag) override { log.push_back("end " + tag); }
};

class RenderPath : public cellarnix::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        profiler = std::make_shared<Profiler>();
        // The profiler is published before any frame, so every section of process() reaches this
        // log.
        pigment::Services::profiler = profiler;
        // The default batcher would only add its own events.
        renderer().remove_batch(renderer().batcher);
    }

    BatcherPtr listed(const std::string& name, int32_t quads) {
        auto b = renderer().create_batcher(BatcherOptions{.name = name});
        // quads is the number of 2 x 2 quads queued; 0 gives a batcher with nothing to draw.
        for (int32_t i = 0; i < quads; ++i) quad(0, 0, 2, 2, Color::create(), b);
        for (int32_t event : {1, 2}) {
            b->on(event, Handler::Function([this, name, event](const std::any&) {
                profiler->log.push_back("event " + std::to_string(event) + " " + name);
            }));
        }
        return b;
    }

    std::shared_ptr<Profiler> profiler;
};

TEST_P(RenderPath, DrawsEnabledBatchersInsideTheirSectionsAndAddsTheirCounts) {
    listed("a", 1);
    // A disabled batcher gets no section and no events, and its 2 quads do not count.
    listed("b", 2)->enabled = false;
    listed("c", 3);
    auto empty = listed("d", 0);
    renderer().process();

    const std::vector<std::string> expected = {
        "start batch.a", "event 1 a", "event 2 a", "end batch.a",
        "start batch.c", "event 1 c", "event 2 c", "end batch.c",
        "start batch.d", "event 1 d", "event 2 d", "end batch.d",
    };
    EXPECT_EQ(profiler->log, expected);
    const auto& stats = *renderer().stats;
    EXPECT_EQ(stats.batchers, 4);
    // Geometry and vertices count only the drawn batchers: 1 + 3 + 0 = 4 quads and 4 * 6 = 24
    // vertices, with one draw call each for a and c. Yet batchers counts all four.
    EXPECT_EQ(stats.geometry_count, 4);
    EXPECT_EQ(stats.visible_count, 4);
    EXPECT_EQ(stats.dynamic_batched_count, 4);
    EXPECT_EQ(stats.draw_calls, 2);
    EXPECT_EQ(stats.vert_count, 24);
    // An empty batcher still had its camera processed and its viewport set.
    EXPECT_EQ(renderer().state->last_viewport().w(), 64);
    EXPECT_EQ(empty->draw_calls, 0);
}

TEST_P(RenderPath, WalksTheListAsTheFrameFoundIt) {
    auto a = listed("a", 1);
    auto b = listed("b", 1);
    auto c = listed("c", 1);
    BatcherPtr late;
    // In the first frame the first batcher's handler destroys the other two and lists a new one.
    a->on(1, Handler::Function([&](const std::any&) {
        // This runs only in the first frame, because late is set inside it.
        if (late) return;
        b->destroy();
        c->destroy();
        late = listed("late", 1);
    }));
    renderer().process();

    // b and c, destroyed mid-frame, are skipped, and late is not drawn in the frame that added it.
    const std::vector<std::string> expected = {"start batch.a", "event 1 a", "event 2 a",
                                               "end batch.a"};
    EXPECT_EQ(profiler->log, expected);
    EXPECT_EQ(renderer().stats->draw_calls, 1);
    ASSERT_EQ(renderer().batchers.size(), 2u);

    // The next frame draws the batcher that was added.
    profiler->log.clear();
    renderer().process();
    // a and late now draw, with one call each.
    EXPECT_EQ(renderer().stats->draw_calls, 2);
    EXPECT_EQ(profiler->log.back(), "end batch.late");
}

TEST_P(RenderPath, MayBeReplacedByTheGame) {
    struct Counting : pigment::RenderPath {
        using pigment::RenderPath::RenderPath;
        int frames = 0;
        void render(const std::vector<BatcherPtr>& batchers, pigment::RendererStats& stats) override {
            ++frames;
            pigment::RenderPath::render(batchers, stats);
        }
    };
    auto path = std::make_shared<Counting>(renderer());
    // The replacement is used for the frame, while default_render_path keeps the built-in path.
    renderer().render_path = path;
    listed("a", 1);
    renderer().process();
    EXPECT_EQ(path->frames, 1);
    EXPECT_EQ(renderer().stats->draw_calls, 1);
    EXPECT_NE(renderer().default_render_path, renderer().render_path);
}

CELLARNIX_GL_PROFILES(RenderPath);

}  // namespace
