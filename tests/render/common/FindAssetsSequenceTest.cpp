/*
 * Tests for Utils::find_assets_sequence, which picks numbered frame ids out of the cached
 * resources for a given name. The fixture's cache replaces the global resource store with a new
 * one that holds only the listed ids and shares it with pigment::Services, so each test sees only
 * its own ids. The tests cover matching, the choice of separator, pattern syntax, tracing when no
 * first frame exists and the error raised when no resources are set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "render/common/Utils.h"
#include "platform/api/Debug.h"
#include "platform/types/Error.h"
#include "render/Services.h"

namespace {

using kiln::Kiln;
using Ids = std::vector<std::string>;

class FindAssetsSequence : public testing::Test {
protected:
    void cache(const Ids& ids) {
        // Each call builds a new store, so a second call in the same test replaces the first set
        // of ids rather than adding to it.
        Kiln::resources = std::make_shared<kiln::Resources>();
        pigment::Services::resources = Kiln::resources;
        for (const auto& id : ids) {
            auto resource = std::make_shared<kiln::resource::Resource>();
            resource->id = id;
            Kiln::resources->cache[id] = resource;
        }
    }

    kiln::utils::Utils utils;
};

// The expected list shows case-insensitive matching, one frame digit, matches on names preceded by
// other text, and a later frame with another extension. walk12, run1 and walk_1 are excluded. The
// order is byte-wise, so capitals come first.
TEST_F(FindAssetsSequence, MatchesOneDigitFramesInAnyCaseSortedByteWise) {
    cache({"walk1.png", "Walk3.json", "walk12.png", "Walk2.png", "run1.png", "walk_1.png",
           "sidewalk4.png"});
    EXPECT_EQ(utils.find_assets_sequence("walk"),
              (Ids{"Walk2.png", "Walk3.json", "sidewalk4.png", "walk1.png"}));
}

TEST_F(FindAssetsSequence, ThePresentFirstFrameChoosesTheSeparator) {
    // Only jump_1.png exists as a first frame, so "_" becomes the separator and jump-3 and jump4
    // are dropped.
    cache({"jump_1.png", "jump_2.png", "jump-3.png", "jump4.png"});
    EXPECT_EQ(utils.find_assets_sequence("jump"), (Ids{"jump_1.png", "jump_2.png"}));
    // With start "0" and ".gif", jump-0.gif is the first frame, so "-" is chosen and jump_2.gif is
    // dropped.
    cache({"jump-0.gif", "jump-1.gif", "jump_2.gif"});
    EXPECT_EQ(utils.find_assets_sequence("jump", ".gif", "0"), (Ids{"jump-0.gif", "jump-1.gif"}));
}

// The dot in "w.lk" matches any character, so walk2 is included and wok3 is not; the unbalanced
// "(" makes the pattern fail with loom::types::Error.
TEST_F(FindAssetsSequence, TheNameActsAsPatternSyntax) {
    cache({"w.lk1.png", "walk2.png", "wok3.png"});
    EXPECT_EQ(utils.find_assets_sequence("w.lk"), (Ids{"w.lk1.png", "walk2.png"}));
    cache({"walk(1.png"});
    EXPECT_THROW(utils.find_assets_sequence("walk("), loom::types::Error);
}

// With no first frame for any separator, the call returns an empty list and traces a single
// message naming all three candidate ids and its own position.
TEST_F(FindAssetsSequence, WithoutAFirstFrameItTracesAndReturnsNothing) {
    cache({"fly2.png"});
    std::vector<std::pair<std::string, loom::api::TracePosition>> seen;
    loom::api::Debug::set_trace(
        [&](const std::string& message, const loom::api::TracePosition& where) {
            seen.emplace_back(message, where);
        });
    EXPECT_EQ(utils.find_assets_sequence("fly"), Ids{});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first,
              "Sequence requested from fly but no assets found like `fly1.png` or `fly_1.png` or "
              "`fly-1.png`");
    EXPECT_EQ(seen[0].second.class_name, "kiln.utils.Utils");
    EXPECT_EQ(seen[0].second.method, "find_assets_sequence");
    EXPECT_NE(seen[0].second.file.find("Utils.cpp"), std::string::npos);
}

TEST_F(FindAssetsSequence, NeedsTheResourceSystem) {
    // This test calls cache nowhere, and the lookup throws loom::api::DebugError.
    EXPECT_THROW(utils.find_assets_sequence("walk"), loom::api::DebugError);
}

}  // namespace
