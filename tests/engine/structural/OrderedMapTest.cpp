/*
 * Tests a map that keeps keys in first-insertion order over a shared std::unordered_map it is
 * given, and writes values through to that map. Each test builds maps with fresh() and reads them
 * back through keys(), toString(), position() and a positional iterator, which walk() collects.
 * The walk tests check removals and additions made during iteration against index-based iteration
 * over a std::vector that closes up on erase. Entries put straight into the backing map are
 * reachable by get and exists, but they stay out of the order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "utilities/structural/OrderedMap.h"

namespace {

using Value = std::shared_ptr<int>;
using Map = kiln::structural::OrderedMap<std::string, Value>;
using Backing = std::unordered_map<std::string, Value>;

// Values are shared pointers, so nullptr can be stored as a value, and toString prints it as null.
Value val(int n) {
    return std::make_shared<int>(n);
}

// Each map gets its own empty backing map, so no test sees another test's entries.
Map fresh() {
    return Map(std::make_shared<Backing>());
}

// Collects the values in iteration order; a null value becomes -1 so the result stays a plain int
// vector.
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
    // Setting an existing key replaces its value in place, so the walk yields 4 first, not last.
    map.set("a", val(4));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(walk(map), (std::vector<int>{4, 2, 3}));

    Map again = fresh();
    again.set("a", val(1));
    again.set("b", val(2));
    EXPECT_TRUE(again.remove("a"));
    // The removal dropped a from the order, so setting it again appends it after b.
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
    // After the single entry has been returned, further next() calls give nullptr rather than
    // failing.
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

    // A value type with a toString() member is printed through it, and int keys print as numbers.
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
    // With k1..k4, next() returns k2 at index 1; removing it shifts k3 into index 1, so the
    // following next() reads index 2, which is k4.
    for (auto it = map.iterator(); it.hasNext();) {
        Value v = it.next();
        seen.push_back(*v);
        if (*v == 2) map.remove("k2");
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));

    // Removing a key not reached yet skips only that key; a key added is visited.
    seen.clear();
    // The order is now k1, k3, k4; removing k3 after k1 leaves k1, k4, and k5 is appended, so the
    // walk goes on to k4 and then k5.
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

// Walks by position read the order as a vector of keys that closes up at once, however many keys
// go and whenever their places are reused: each case removes, while the walk returns the key
// `at`, the keys named, and may add one; it is checked against such a walk over a vector.
TEST(OrderedMap, WalksReadTheOrderAsAClosingVectorWould) {
    struct Case {
        const char* name;
        int at;
        std::vector<int> remove;
        bool add = false;
    };
    const Case cases[] = {
        {"most of them, passed and ahead", 9, {0, 1, 2, 3, 4, 5, 6, 10, 12, 13, 14, 15}, true},
        {"all before it and itself", 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"all after it", 3, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true},
        {"every other one", 8, {0, 2, 4, 6, 8, 10, 12, 14}},
        {"the first, from the last", 15, {0}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> vector;
        Map map = fresh();
        for (int i = 0; i < 16; ++i) {
            vector.push_back("k" + std::to_string(i));
            map.set(vector.back(), val(i));
        }
        std::vector<int> expected;
        // i moves past the item before the removals, so erasing earlier items shifts later ones
        // under i. For "all before it and itself", i is 8 after k7 but only k8..k15 remain, so the
        // walk stops. For "all after it", i is 4 after k3 and k99 lands at index 4, so it is
        // visited. For "the first, from the last", i is 16 after k15 and k99 sits at index 15, so
        // it is not visited.
        for (std::size_t i = 0; i < vector.size();) {
            const int item = std::stoi(vector[i].substr(1));
            ++i;
            expected.push_back(item);
            if (item != c.at) continue;
            for (int gone : c.remove) std::erase(vector, "k" + std::to_string(gone));
            if (c.add) vector.push_back("k99");
        }
        std::vector<int> seen;
        for (auto it = map.iterator(); it.hasNext();) {
            Value v = it.next();
            seen.push_back(*v);
            if (*v != c.at) continue;
            // Each named key is still present when it is removed, so every removal reports true.
            for (int gone : c.remove) EXPECT_TRUE(map.remove("k" + std::to_string(gone)));
            if (c.add) map.set("k99", val(99));
        }
        EXPECT_EQ(seen, expected) << c.name;
        EXPECT_EQ(map.keys(), vector) << c.name;
        for (std::size_t i = 0; i < vector.size(); ++i) {
            // position() gives the index in the closed-up order, which must match the vector's
            // indices.
            EXPECT_EQ(map.position(vector[i]), i) << c.name;
        }
        // Every case removes at least one key, so front() exists; a removed key has no position.
        EXPECT_EQ(map.position("k" + std::to_string(c.remove.front())), std::nullopt) << c.name;
    }
}

TEST(OrderedMap, EntriesOfTheBackingMapBeforeConstructionAreOutsideTheOrder) {
    auto backing = std::make_shared<Backing>();
    (*backing)["old"] = val(9);
    // The map is given a backing map that already holds old, and old is not added to the order.
    Map map(backing);
    map.set("new", val(1));
    EXPECT_EQ(*map.get("old"), 9);
    EXPECT_TRUE(map.exists("old"));
    EXPECT_EQ(map.keys(), std::vector<std::string>{"new"});
    EXPECT_EQ(walk(map), std::vector<int>{1});
    EXPECT_EQ(map.toString(), "{new => 1}");
    // remove reports false for a key outside the order, yet the backing size check below shows
    // that old was erased.
    EXPECT_FALSE(map.remove("old"));
    EXPECT_FALSE(map.exists("old"));
    // The map writes through to the backing map it was given.
    EXPECT_EQ(backing->size(), 1u);

    // A key erased behind the map's back and set again keeps its one place.
    map.set("last", val(2));
    // Erasing through the backing map leaves new in the order, so setting it again keeps its first
    // place instead of appending it.
    backing->erase("new");
    map.set("new", val(3));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"new", "last"}));
    EXPECT_EQ(walk(map), (std::vector<int>{3, 2}));
}

TEST(OrderedMap, NeedsABackingMap) {
    EXPECT_THROW(Map(nullptr), loom::api::DebugError);
}

}  // namespace
