#include <gtest/gtest.h>

#include <stdexcept>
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

}  // namespace
