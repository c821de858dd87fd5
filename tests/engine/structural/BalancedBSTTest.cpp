/*
 * Tests a red-black tree of shared int pointers ordered by the numbers they point to. Helpers
 * build trees from key lists and collect traversal, key and iterator output as plain numbers.
 * check_subtree walks a tree recursively and checks ordering, the ban on red right children and
 * red pairs, per-node counts and equal black heights. Tests cover the empty tree, the shapes that
 * insertion orders give, what removal does to nodes, rank, select, floor and ceil, a seeded random
 * run against std::map, iteration while entries are removed, and the errors a null comparison or
 * visitor raises.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "utilities/structural/BalancedBST.h"

namespace {

using kiln::structural::BalancedBST;
using kiln::structural::BalancedBSTTraverseMethod;
using kiln::structural::NodeColor;

using Ref = std::shared_ptr<int>;
using Tree = BalancedBST<Ref, Ref>;
using NodePtr = Tree::NodePtr;

// Each call allocates a new int, so two refs to the same number are equal keys for the tree yet
// different pointers; tests that compare pointers rely on this.
Ref ref(int n) {
    return std::make_shared<int>(n);
}

// Three-way compare on the pointed-to numbers, never on addresses: two separate ref(3) compare as
// 0, so the second one lands on the first one's entry.
int32_t by_number(const Ref& a, const Ref& b) {
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// Keys go in the given order, each with a value that holds the same number; the order decides the
// tree's shape.
Tree tree_of(const std::vector<int>& keys) {
    Tree tree(by_number);
    for (int k : keys) tree.insert(ref(k), ref(k));
    return tree;
}

// Both ends inclusive: range(1, 7) gives seven numbers, 1 through 7.
std::vector<int> range(int from, int to) {
    std::vector<int> out(static_cast<size_t>(to - from + 1));
    std::iota(out.begin(), out.end(), from);
    return out;
}

// A null ref becomes -1, so null values can be written in expected lists, e.g. {1, -1, 3}.
std::vector<int> numbers(const std::vector<Ref>& refs) {
    std::vector<int> out;
    for (const auto& r : refs) out.push_back(r ? *r : -1);
    return out;
}

std::vector<int> visit_keys(const Tree& tree, BalancedBSTTraverseMethod method) {
    std::vector<int> out;
    tree.traverse_node(tree.root, method, [&](const NodePtr& n) { out.push_back(*n->key); });
    return out;
}

// Checks order, counts and colours; returns the black height of `h`.
int check_subtree(const NodePtr& h, const Ref& low, const Ref& high) {
    // An empty subtree has black height 0, so a lone black leaf reports 0 + 1 = 1.
    if (h == nullptr) return 0;
    // A null bound means that side is unbounded; the strict comparisons also catch a key stored
    // twice.
    if (low) {
        EXPECT_LT(*low, *h->key);
    }
    if (high) {
        EXPECT_GT(*high, *h->key);
    }
    // Red links may only lean left, and a red node may not have a red left child.
    EXPECT_FALSE(Tree::is_red(h->right)) << "red right child under " << *h->key;
    if (Tree::is_red(h)) {
        EXPECT_FALSE(Tree::is_red(h->left)) << "red pair at " << *h->key;
    }
    // Each node's count must equal its subtree size, since rank and select navigate by these
    // counts.
    EXPECT_EQ(h->nodecount, Tree::node_count(h->left) + Tree::node_count(h->right) + 1);
    // A node's own key becomes the upper bound for its left subtree and the lower bound for its
    // right.
    int left = check_subtree(h->left, low, h->key);
    int right = check_subtree(h->right, h->key, high);
    EXPECT_EQ(left, right) << "black heights differ under " << *h->key;
    // Both subtrees must give the same black height, and only a black node adds one to it.
    return left + (Tree::is_red(h) ? 0 : 1);
}

// A removal of an absent key may leave the root red; nothing depends on it.
void check_invariants(const Tree& tree, bool root_may_be_red = false) {
    // Callers pass root_may_be_red only right after a removal of a missing key.
    if (tree.root && !root_may_be_red) {
        EXPECT_FALSE(Tree::is_red(tree.root));
    }
    check_subtree(tree.root, nullptr, nullptr);
}

// next() hands back values, which tree_of makes equal to their keys, so this lists keys in
// iteration order.
std::vector<int> walk(const Tree& tree) {
    std::vector<int> out;
    for (auto it = tree.iterator(); it.hasNext();) out.push_back(*it.next());
    return out;
}

// Every query on an empty tree answers null, zero or false, and an iterator over it returns null
// from next().
TEST(BalancedBST, EmptyTreeAnswersNothing) {
    Tree tree(by_number);
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.depth(), 0);
    EXPECT_TRUE(tree.get_empty());
    EXPECT_EQ(tree.find(ref(1)), nullptr);
    EXPECT_FALSE(tree.contains(ref(1)));
    EXPECT_EQ(tree.rank(ref(1)), 0);
    EXPECT_EQ(tree.select(0), nullptr);
    EXPECT_EQ(tree.smallest(), nullptr);
    EXPECT_EQ(tree.largest(), nullptr);
    EXPECT_EQ(tree.floor(ref(1)), nullptr);
    EXPECT_EQ(tree.ceil(ref(1)), nullptr);
    EXPECT_TRUE(tree.toArray().empty());
    EXPECT_TRUE(tree.keys().empty());
    EXPECT_FALSE(tree.remove(ref(1)));
    EXPECT_FALSE(tree.remove_smallest());
    EXPECT_FALSE(tree.remove_largest());
    EXPECT_TRUE(tree.get_empty());
    auto it = tree.iterator();
    EXPECT_FALSE(it.hasNext());
    EXPECT_EQ(it.next(), nullptr);
}

TEST(BalancedBST, OneInsertThenItsRemoval) {
    Tree tree = tree_of({4});
    EXPECT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.depth(), 1);
    EXPECT_FALSE(tree.get_empty());
    EXPECT_EQ(tree.root->color, NodeColor::black);
    EXPECT_EQ(tree.root->left, nullptr);
    EXPECT_EQ(tree.root->right, nullptr);
    EXPECT_TRUE(tree.remove(ref(4)));
    EXPECT_TRUE(tree.get_empty());
    EXPECT_EQ(tree.size(), 0);
}

// A second insert with an equal key keeps the first key object in the node and replaces only the
// value, so find gives back exactly new_value.
TEST(BalancedBST, EqualKeyKeepsTheStoredKeyAndTakesTheNewValue) {
    Tree tree(by_number);
    Ref first = ref(3), second = ref(3);
    Ref old_value = ref(30), new_value = ref(31);
    tree.insert(first, old_value);
    tree.insert(second, new_value);
    EXPECT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.find(ref(3)), new_value);
    EXPECT_EQ(tree.root->key, first);
    EXPECT_EQ(tree.smallest(), first);
}

TEST(BalancedBST, InsertionOrderGivesTheseShapes) {
    struct Case {
        std::vector<int> insert;
        int depth;
        std::vector<int> pre, post;
    } cases[] = {
        {range(1, 7), 3, {4, 2, 1, 3, 6, 5, 7}, {1, 3, 2, 5, 7, 6, 4}},
        {{1, 2, 3}, 2, {2, 1, 3}, {1, 3, 2}},
        {{5, 3, 8, 1, 4, 7, 9}, 3, {5, 3, 1, 4, 8, 7, 9}, {1, 4, 3, 7, 9, 8, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.insert));
        Tree tree = tree_of(c.insert);
        EXPECT_EQ(tree.depth(), c.depth);
        EXPECT_EQ(visit_keys(tree, BalancedBSTTraverseMethod::order_pre), c.pre);
        EXPECT_EQ(visit_keys(tree, BalancedBSTTraverseMethod::order_post), c.post);
        std::vector<int> sorted = c.insert;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(visit_keys(tree, BalancedBSTTraverseMethod::order_retain), sorted);
        EXPECT_EQ(numbers(tree.keys()), sorted);
        EXPECT_EQ(numbers(tree.toArray()), sorted);
        // Perfect trees: every node black.
        tree.traverse_node(tree.root, BalancedBSTTraverseMethod::order_pre,
                           [](const NodePtr& n) { EXPECT_EQ(n->color, NodeColor::black); });
        check_invariants(tree);
    }
}

// The same 1000 keys give depth 10 when ascending and 15 when descending, so the direction of a
// sorted run changes the shape.
TEST(BalancedBST, DepthOfLongRuns) {
    std::vector<int> down = range(1, 1000);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(tree_of(range(1, 1000)).depth(), 10);
    EXPECT_EQ(tree_of(down).depth(), 15);
}

// Removing the root 5 puts its successor 7, the smallest key on its right, at the root; the
// colours that follow are pinned below.
TEST(BalancedBST, RemovalMovesTheSuccessorIntoTheRemovedNode) {
    Tree perfect = tree_of({5, 3, 8, 1, 4, 7, 9});
    ASSERT_TRUE(perfect.remove(ref(5)));
    const NodePtr& r = perfect.root;
    EXPECT_EQ(*r->key, 7);
    EXPECT_EQ(r->color, NodeColor::black);
    EXPECT_EQ(*r->left->key, 3);
    EXPECT_EQ(r->left->color, NodeColor::red);
    EXPECT_EQ(*r->left->left->key, 1);
    EXPECT_EQ(r->left->left->color, NodeColor::black);
    EXPECT_EQ(*r->left->right->key, 4);
    EXPECT_EQ(r->left->right->color, NodeColor::black);
    EXPECT_EQ(*r->right->key, 9);
    EXPECT_EQ(r->right->color, NodeColor::black);
    EXPECT_EQ(*r->right->left->key, 8);
    EXPECT_EQ(r->right->left->color, NodeColor::red);
    check_invariants(perfect);

    // Removal copies the successor's key and value into the node that held the removed key rather
    // than relinking nodes, so the node object that held 4 ends up holding 5 in both fields.
    Tree ten = tree_of(range(1, 10));
    NodePtr holder_of_4 = ten.root;
    // Descends by comparison from the root to the node holding 4 before it is removed.
    while (*holder_of_4->key != 4)
        holder_of_4 = *holder_of_4->key < 4 ? holder_of_4->right : holder_of_4->left;
    ASSERT_TRUE(ten.remove(ref(4)));
    EXPECT_EQ(*ten.root->key, 5);
    EXPECT_EQ(*holder_of_4->key, 5);
    EXPECT_EQ(*holder_of_4->value, 5);
    check_invariants(ten);
}

// Each node's key, value and child links are snapshotted in pre-order, and a failed removal must
// leave every one of them as it was.
TEST(BalancedBST, RemovingAnAbsentKeyChangesNoEntry) {
    Tree tree = tree_of(range(1, 6));
    std::vector<NodePtr> before;
    tree.traverse_node(tree.root, BalancedBSTTraverseMethod::order_pre,
                       [&](const NodePtr& n) { before.push_back(n); });
    std::vector<std::tuple<Ref, Ref, NodePtr, NodePtr>> links;
    for (const auto& n : before) links.emplace_back(n->key, n->value, n->left, n->right);

    EXPECT_FALSE(tree.remove(ref(42)));
    EXPECT_EQ(tree.size(), 6);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(
            std::make_tuple(before[i]->key, before[i]->value, before[i]->left, before[i]->right),
            links[i]);
    }
}

// An entry with a null value counts toward size, rank, select and keys, but contains and remove
// treat it as absent, and toArray and the iterator report it as null.
TEST(BalancedBST, NullValueCountsButIsNotContained) {
    Tree tree = tree_of({1, 3});
    Ref two = ref(2);
    tree.insert(two, nullptr);
    EXPECT_FALSE(tree.contains(ref(2)));
    EXPECT_FALSE(tree.remove(ref(2)));
    EXPECT_EQ(tree.size(), 3);
    EXPECT_EQ(tree.rank(ref(3)), 2);
    EXPECT_EQ(tree.select(1), two);
    EXPECT_EQ(numbers(tree.keys()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numbers(tree.toArray()), (std::vector<int>{1, -1, 3}));
    auto it = tree.iterator();
    std::vector<Ref> walked;
    while (it.hasNext()) walked.push_back(it.next());
    EXPECT_EQ(numbers(walked), (std::vector<int>{1, -1, 3}));
}

// rank counts the keys below the given one (45 has 10, 20, 30 and 40 below it, so 4); floor is the
// largest key at or below it and ceil the smallest at or above it, with -1 for none.
TEST(BalancedBST, RankSelectFloorAndCeil) {
    Tree tree = tree_of({10, 20, 30, 40, 50, 60, 70});
    struct Case {
        int key, rank, floor, ceil;  // -1: null
    } cases[] = {
        {5, 0, -1, 10},  {10, 0, 10, 10}, {15, 1, 10, 20}, {40, 3, 40, 40},
        {45, 4, 40, 50}, {70, 6, 70, 70}, {75, 7, 70, -1},
    };
    auto number_or_null = [](const Ref& r) { return r ? *r : -1; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tree.rank(ref(c.key)), c.rank);
        EXPECT_EQ(number_or_null(tree.floor(ref(c.key))), c.floor);
        EXPECT_EQ(number_or_null(tree.ceil(ref(c.key))), c.ceil);
    }
    for (int k = 0; k < 7; ++k) EXPECT_EQ(*tree.select(k), (k + 1) * 10);
    // Positions outside 0..size-1 give null instead of failing.
    EXPECT_EQ(tree.select(-1), nullptr);
    EXPECT_EQ(tree.select(7), nullptr);
    // A present key gives back the stored key object.
    EXPECT_EQ(tree.floor(ref(40)), tree.select(3));
    EXPECT_EQ(tree.ceil(ref(40)), tree.select(3));
    EXPECT_EQ(*tree.smallest(), 10);
    EXPECT_EQ(*tree.largest(), 70);
}

// The tree's size decides the end: odd takes the largest, even the smallest, so 9 keys come out as
// 9, 1, 8, 2, ... and the root must stay black after each removal.
TEST(BalancedBST, RemovingFromBothEndsEmptiesTheTree) {
    Tree tree = tree_of(range(1, 9));
    std::vector<int> removed;
    while (!tree.get_empty()) {
        bool low = tree.size() % 2 == 0;
        removed.push_back(*(low ? tree.smallest() : tree.largest()));
        EXPECT_TRUE(low ? tree.remove_smallest() : tree.remove_largest());
        check_invariants(tree);
    }
    EXPECT_EQ(removed, (std::vector<int>{9, 1, 8, 2, 7, 3, 6, 4, 5}));
    EXPECT_FALSE(tree.remove_smallest());
    EXPECT_TRUE(tree.get_empty());
}

// Random inserts and removals against the standard ordered map.
TEST(BalancedBST, StaysBalancedAndAgreesWithAnOrderedMap) {
    // Seed 7 makes the run repeatable; keys in 0..199 make repeated inserts and misses common, and
    // about one step in three removes.
    std::mt19937 rng(7);
    Tree tree(by_number);
    std::map<int, int> model;
    bool missed = false;
    for (int step = 0; step < 3000; ++step) {
        int key = static_cast<int>(rng() % 200);
        // Reset each step, so only a miss on the step just taken relaxes the root-colour check.
        missed = false;
        if (rng() % 3 == 0) {
            missed = model.erase(key) == 0;
            EXPECT_EQ(tree.remove(ref(key)), !missed);
        } else {
            int value = static_cast<int>(rng() % 1000);
            tree.insert(ref(key), ref(value));
            model[key] = value;
        }
        if (step % 100 == 0) check_invariants(tree, missed);
    }
    check_invariants(tree, missed);
    ASSERT_EQ(tree.size(), static_cast<int32_t>(model.size()));
    // std::map iterates in ascending key order, so its k-th entry must be the tree's select(k) and
    // have rank k.
    int k = 0;
    for (const auto& [key, value] : model) {
        EXPECT_EQ(*tree.select(k), key);
        EXPECT_EQ(tree.rank(ref(key)), k);
        EXPECT_EQ(*tree.find(ref(key)), value);
        ++k;
    }
}

TEST(BalancedBSTIterator, WalksInAscendingOrderWithoutChanges) {
    std::vector<int> keys = range(1, 50);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    EXPECT_EQ(walk(tree_of(keys)), range(1, 50));
}

// Removing by the returned value works because tree_of gives values the same numbers as their
// keys, and the comparison looks only at numbers.
TEST(BalancedBSTIterator, EmptyingTheTreeWhileWalkingVisitsEveryValueOnce) {
    for (int n : {1, 2, 3, 4, 7, 10, 33, 100}) {
        Tree tree = tree_of(range(1, n));
        std::vector<int> seen;
        for (auto it = tree.iterator(); it.hasNext();) {
            Ref value = it.next();
            seen.push_back(*value);
            EXPECT_TRUE(tree.remove(value));
        }
        EXPECT_EQ(seen, range(1, n)) << n;
        EXPECT_TRUE(tree.get_empty());
    }
}

// Removing some of the returned entries must not cost the walk any of the
// entries it has not reached yet.
TEST(BalancedBSTIterator, RemovingSomeReturnedEntriesKeepsTheRest) {
    struct Pattern {
        const char* name;
        bool (*removes)(int key);
    } patterns[] = {
        {"only 2", [](int k) { return k == 2; }},
        {"even", [](int k) { return k % 2 == 0; }},
        {"odd", [](int k) { return k % 2 == 1; }},
        {"every third", [](int k) { return k % 3 == 0; }},
        {"first half", [](int k) { return k <= 16; }},
        {"scattered", [](int k) { return (k * 7) % 5 == 1; }},
    };
    std::vector<int> down = range(1, 40);
    std::reverse(down.begin(), down.end());
    std::vector<int> shuffled = range(1, 40);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    // Orders cover trees too small to rotate much, ascending and descending runs, and a fixed
    // shuffle seeded with 11.
    const std::vector<int> orders[] = {range(1, 4), range(1, 10), range(1, 40), down, shuffled};

    for (const auto& order : orders) {
        for (const auto& p : patterns) {
            SCOPED_TRACE(std::string(p.name) + " of " + testing::PrintToString(order));
            Tree tree = tree_of(order);
            std::vector<int> seen;
            for (auto it = tree.iterator(); it.hasNext();) {
                Ref value = it.next();
                seen.push_back(*value);
                if (p.removes(*value)) {
                    EXPECT_TRUE(tree.remove(value));
                }
                // Checked after every step, with a black root required, so a removal cannot break
                // balance even while the walk goes on.
                check_invariants(tree);
            }
            std::vector<int> all = order;
            std::sort(all.begin(), all.end());
            EXPECT_EQ(seen, all);
            std::vector<int> kept;
            for (int k : all) {
                if (!p.removes(k)) kept.push_back(k);
            }
            EXPECT_EQ(numbers(tree.keys()), kept);
        }
    }
}

TEST(BalancedBSTIterator, ANotYetReturnedEntryRemovedFromUnderItIsStillReturned) {
    Tree tree = tree_of(range(1, 4));
    auto it = tree.iterator();
    EXPECT_EQ(*it.next(), 1);
    EXPECT_EQ(*it.next(), 2);
    // After next() returns 2, current already holds the node for 3, the entry to be returned next;
    // this test keeps its own reference to that node.
    NodePtr held = it.current;
    ASSERT_TRUE(tree.remove(ref(3)));
    // The detached node stays readable while the iterator holds it.
    EXPECT_EQ(*held->key, 3);
    std::vector<int> rest;
    while (it.hasNext()) rest.push_back(*it.next());
    EXPECT_EQ(rest, (std::vector<int>{3, 4}));
}

// The iterator fixes its end at the largest key present when it was made, so keys added later
// above it are never visited and update_next() then gives null.
TEST(BalancedBSTIterator, StopsAtTheLargestKeyItStartedWith) {
    Tree tree = tree_of(range(1, 5));
    auto it = tree.iterator();
    for (int k : {6, 7, 8}) tree.insert(ref(k), ref(k));
    std::vector<int> seen;
    while (it.hasNext()) seen.push_back(*it.next());
    EXPECT_EQ(seen, range(1, 5));
    EXPECT_EQ(it.update_next(), nullptr);
}

// The first insert into an empty tree needs no comparison and succeeds; the second insert, find,
// and iteration each compare and throw a DebugError.
TEST(BalancedBST, MissingComparisonFailsAtTheFirstComparison) {
    Tree tree(nullptr);
    tree.insert(ref(1), ref(1));
    EXPECT_EQ(tree.size(), 1);
    EXPECT_EQ(*tree.select(0), 1);
    EXPECT_EQ(numbers(tree.keys()), std::vector<int>{1});
    try {
        tree.insert(ref(2), ref(2));
        FAIL() << "no error";
    } catch (const loom::api::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(compare was null)");
    }
    EXPECT_THROW(tree.find(ref(1)), loom::api::DebugError);
    EXPECT_THROW(tree.iterator().hasNext(), loom::api::DebugError);
}

// Traversing a null node never calls the visitor, so a null visitor passes there but fails on the
// first node of a real tree.
TEST(BalancedBST, NullVisitorFailsAtItsFirstCall) {
    Tree tree = tree_of({1});
    EXPECT_NO_THROW(
        Tree(by_number).traverse_node(nullptr, BalancedBSTTraverseMethod::order_pre, nullptr));
    EXPECT_THROW(tree.traverse_node(tree.root, BalancedBSTTraverseMethod::order_post, nullptr),
                 loom::api::DebugError);
}

TEST(BalancedBST, TraverseMethodTexts) {
    using kiln::structural::to_string;
    EXPECT_EQ(to_string(BalancedBSTTraverseMethod::order_pre), "order_pre");
    EXPECT_EQ(to_string(BalancedBSTTraverseMethod::order_retain), "order_retain");
    EXPECT_EQ(to_string(BalancedBSTTraverseMethod::order_post), "order_post");
    // A value outside the enum prints as its number.
    EXPECT_EQ(to_string(static_cast<BalancedBSTTraverseMethod>(9)), "9");
}

}  // namespace
