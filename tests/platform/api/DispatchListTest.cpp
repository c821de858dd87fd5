#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/api/DispatchList.h"

namespace {

using List = loom::api::DispatchList<int>;

TEST(DispatchListTest, NestedWalksBothMoveBackWhenAPassedEntryGoes) {
    List list;
    for (int item : {1, 2, 3, 4}) list.push_back(item);
    std::vector<int> outer, inner;
    list.walk([&](int item) {
        outer.push_back(item);
        if (item != 2) return;
        list.walk([&](int nested) {
            inner.push_back(nested);
            if (nested == 3) list.erase_first(1);  // passed by both walks
        });
    });
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.items(), (std::vector<int>{2, 3, 4}));
}

TEST(DispatchListTest, EntriesRemovedAheadAreNotCalledAndAppendedOnesAre) {
    List list;
    for (int item : {1, 2, 3}) list.push_back(item);
    std::vector<int> seen;
    list.walk([&](int item) {
        seen.push_back(item);
        if (item == 1) {
            list.erase_first(2);
            list.push_back(9);
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 9}));
    EXPECT_FALSE(list.erase_first(2));
}

TEST(DispatchListTest, AThrowingCallEndsItsWalkCleanly) {
    List list;
    for (int item : {1, 2, 3}) list.push_back(item);
    EXPECT_THROW(list.walk([](int item) {
        if (item == 2) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // The ended walk no longer moves: a later removal shifts nothing it holds.
    EXPECT_TRUE(list.erase_first(1));
    std::vector<int> seen;
    list.walk([&](int item) { seen.push_back(item); });
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(DispatchListTest, ACallThatAnswersFalseEndsItsWalk) {
    List list;
    for (int item : {1, 2, 3}) list.push_back(item);
    std::vector<int> seen;
    list.walk([&](int item) {
        seen.push_back(item);
        return item != 2;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The ended walk no longer moves.
    EXPECT_TRUE(list.erase_first(1));
    EXPECT_EQ(list.items(), (std::vector<int>{2, 3}));
}

// Entries found through the index leave in any order, the others keeping theirs, also while
// walks run and across the closing up of the slots; of equal entries the earliest goes first.
TEST(DispatchListTest, EntriesLeaveInAnyOrderAndTheOthersKeepTheirs) {
    List list;
    std::vector<int> model(300);
    std::iota(model.begin(), model.end(), 0);
    for (int item : model) list.push_back(item);
    std::vector<int> leaving = model;
    std::shuffle(leaving.begin(), leaving.end(), std::mt19937(7));
    leaving.resize(250);
    std::size_t k = 0;
    // A third of them during a walk, the rest outside, so that the slots close up both ways.
    list.walk([&](int) {
        if (k < 80) {
            EXPECT_TRUE(list.erase_first(leaving[k]));
            std::erase(model, leaving[k]);
            ++k;
        }
    });
    EXPECT_EQ(list.items(), model);
    for (; k < leaving.size(); ++k) {
        EXPECT_TRUE(list.erase_first(leaving[k]));
        EXPECT_FALSE(list.erase_first(leaving[k]));
        EXPECT_FALSE(list.contains(leaving[k]));
        std::erase(model, leaving[k]);
        ASSERT_EQ(list.items(), model) << "after " << leaving[k];
    }
    EXPECT_EQ(list.size(), model.size());
    for (int item : model) EXPECT_TRUE(list.contains(item));

    List twice;
    for (int item : {5, 6, 5, 7, 5}) twice.push_back(item);
    EXPECT_TRUE(twice.erase_first(5));
    EXPECT_EQ(twice.items(), (std::vector<int>{6, 5, 7, 5}));
    EXPECT_TRUE(twice.erase_first(5));
    EXPECT_EQ(twice.items(), (std::vector<int>{6, 7, 5}));
}

// The hash the next case's list uses.
std::size_t (*meeting_hash)(int) = nullptr;
struct MeetingHash {
    std::optional<std::size_t> operator()(int item) const { return meeting_hash(item); }
};

// Entries whose hashes meet in the index, or are all one, are found and leave like any others,
// in any order, also where their run of cells wraps round the index's end.
TEST(DispatchListTest, EntriesWithMeetingHashesLeaveInAnyOrder) {
    struct Case {
        const char* name;
        std::size_t (*hash)(int);
    };
    const Case cases[] = {
        // One run of 40 cells from near the end of a table of 128, so that it wraps round.
        {"all one", [](int) -> std::size_t { return 21; }},
        {"three", [](int item) -> std::size_t { return static_cast<std::size_t>(item % 3); }},
        {"apart", [](int item) -> std::size_t { return static_cast<std::size_t>(item) * 4096; }},
    };
    for (const Case& c : cases) {
        meeting_hash = c.hash;
        loom::api::DispatchList<int, MeetingHash> list;
        std::vector<int> model(40);
        std::iota(model.begin(), model.end(), 0);
        for (int item : model) list.push_back(item);
        std::vector<int> leaving = model;
        std::shuffle(leaving.begin(), leaving.end(), std::mt19937(11));
        leaving.resize(30);
        for (int item : leaving) {
            EXPECT_TRUE(list.erase_first(item)) << c.name << " " << item;
            EXPECT_FALSE(list.contains(item)) << c.name << " " << item;
            std::erase(model, item);
            for (int kept : model) ASSERT_TRUE(list.contains(kept)) << c.name << " " << kept;
        }
        EXPECT_EQ(list.items(), model) << c.name;
        // Added again after the slots closed up, the entries are found where they are now.
        for (int item : leaving) list.push_back(item);
        for (int item : model) EXPECT_TRUE(list.erase_first(item)) << c.name << " " << item;
        EXPECT_EQ(list.items(), leaving) << c.name;
    }
}

// A shifting walk goes on as a walk by position over a vector that closes up at once: each entry
// removed behind the walk makes it pass over the next one. Each case removes, while the walk
// calls `at`, the entries named, and is checked against such a walk over a vector.
TEST(DispatchListTest, AShiftingWalkPassesOverAsAClosingVectorWould) {
    struct Case {
        const char* name;
        int at;
        std::vector<int> remove;
    };
    const Case cases[] = {
        {"itself", 2, {2}},
        {"one passed", 3, {1}},
        {"two passed", 3, {0, 1}},
        {"one ahead", 1, {3}},
        {"passed, then the one it would pass over", 1, {0, 2}},
        {"itself and the next", 2, {2, 3}},
        {"the last, from the last", 5, {5}},
    };
    for (const Case& c : cases) {
        std::vector<int> expected;
        {
            std::vector<int> vector = {0, 1, 2, 3, 4, 5};
            for (std::size_t i = 0; i < vector.size();) {
                const int item = vector[i];
                ++i;
                expected.push_back(item);
                if (item != c.at) continue;
                // The position stays: what was behind it moves up under it.
                for (int gone : c.remove) std::erase(vector, gone);
            }
        }
        List list;
        for (int item = 0; item < 6; ++item) list.push_back(item);
        std::vector<int> seen;
        list.walk_shifting([&](int item) {
            seen.push_back(item);
            if (item != c.at) return;
            for (int gone : c.remove) list.erase_first(gone);
        });
        EXPECT_EQ(seen, expected) << c.name;
    }
}

// The list reads like a vector: its entries in order, compared with one and printed as one.
TEST(DispatchListTest, ReadsAsTheVectorOfItsEntries) {
    List list;
    for (int item : {1, 2, 3, 4}) list.push_back(item);
    list.erase_first(2);
    EXPECT_EQ(list, (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(list == (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(testing::PrintToString(list), "{ 1, 3, 4 }");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

}  // namespace
