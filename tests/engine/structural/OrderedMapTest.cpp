#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "utilities/structural/OrderedMap.h"

namespace {

using Value = std::shared_ptr<int>;
using Map = kiln::structural::OrderedMap<std::string, Value>;
using Backing = std::unordered_map<std::string, Value>;

Value val(int n) {
    return std::make_shared<int>(n);
}

Map fresh() {
    return Map(std::make_shared<Backing>());
}

std::vector<int> walk(const Map& map) {
    std::vector<int> out;
    for (auto it = map.iterator(); it.hasNext();) {
        Value v = it.next();
        out.push_back(v ? *v : -1);
    }
    return out;
}

TEST(OrderedMap, KeepsFirstInsertionOrder) {
    Map map = fresh();
    map.set("a", val(1));
    map.set("b", val(2));
    map.set("c", val(3));
    map.set("a", val(4));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(walk(map), (std::vector<int>{4, 2, 3}));

    Map again = fresh();
    again.set("a", val(1));
    again.set("b", val(2));
    EXPECT_TRUE(again.remove("a"));
    again.set("a", val(3));
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(again.toString(), "{b => 2, a => 3}");
}

TEST(OrderedMap, AbsentKeys) {
    Map map = fresh();
    map.set("a", val(1));
    EXPECT_EQ(map.get("x"), nullptr);
    EXPECT_FALSE(map.exists("x"));
    EXPECT_FALSE(map.remove("x"));
    EXPECT_EQ(map.keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(fresh().toString(), "{}");
    auto it = map.iterator();
    it.next();
    EXPECT_FALSE(it.hasNext());
    EXPECT_EQ(it.next(), nullptr);
}

TEST(OrderedMap, TextForm) {
    Map map = fresh();
    map.set("a", val(1));
    map.set("b", val(2));
    map.set("n", nullptr);
    EXPECT_EQ(map.toString(), "{a => 1, b => 2, n => null}");

    struct Named {
        std::string toString() const { return "named"; }
    };
    kiln::structural::OrderedMap<int, std::shared_ptr<Named>> by_number(
        std::make_shared<std::unordered_map<int, std::shared_ptr<Named>>>());
    by_number.set(7, std::make_shared<Named>());
    EXPECT_EQ(by_number.toString(), "{7 => named}");
}

TEST(OrderedMap, RemovalDuringAWalk) {
    Map map = fresh();
    for (int i = 1; i <= 4; ++i) map.set("k" + std::to_string(i), val(i));

    // Removing the key just returned skips the one after it.
    std::vector<int> seen;
    for (auto it = map.iterator(); it.hasNext();) {
        Value v = it.next();
        seen.push_back(*v);
        if (*v == 2) map.remove("k2");
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));

    // Removing a key not reached yet skips only that key; a key added is visited.
    seen.clear();
    for (auto it = map.iterator(); it.hasNext();) {
        Value v = it.next();
        seen.push_back(*v);
        if (*v == 1) {
            map.remove("k3");
            map.set("k5", val(5));
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 5}));
}

TEST(OrderedMap, EntriesOfTheBackingMapBeforeConstructionAreOutsideTheOrder) {
    auto backing = std::make_shared<Backing>();
    (*backing)["old"] = val(9);
    Map map(backing);
    map.set("new", val(1));
    EXPECT_EQ(*map.get("old"), 9);
    EXPECT_TRUE(map.exists("old"));
    EXPECT_EQ(map.keys(), std::vector<std::string>{"new"});
    EXPECT_EQ(walk(map), std::vector<int>{1});
    EXPECT_EQ(map.toString(), "{new => 1}");
    EXPECT_FALSE(map.remove("old"));
    EXPECT_FALSE(map.exists("old"));
    // The map writes through to the backing map it was given.
    EXPECT_EQ(backing->size(), 1u);
}

TEST(OrderedMap, NeedsABackingMap) {
    EXPECT_THROW(Map(nullptr), loom::api::DebugError);
}

}  // namespace
