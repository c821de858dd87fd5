/*
 * Runs each map operation as a recursive node_ helper that takes a subtree root and hands back the
 * root that replaces it, so callers always store the result (root = node_insert(root, ...)).
 * Insertion descends by compare_keys and repairs on the way back up with rotations and colour
 * flips. Removals first paint a root with two black children red, push red down with move_red_left
 * and move_red_right so the node taken out is red, then rebalance upward. Every repair ends in
 * node_update_count, which keeps each nodecount true. The root is repainted black after each
 * change.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "utilities/structural/BalancedBSTIterator.h"
#include "utilities/structural/BalancedBSTNode.h"
#include "utilities/structural/BalancedBSTTraverseMethod.h"
#include "utilities/structural/Nullable.h"
#include "platform/api/Debug.h"

namespace kiln::structural {

// An ordered map on a comparison given at construction: a left-leaning
// red-black tree whose nodes count their subtrees, so that rank and select
// take logarithmic time like lookup, insertion and removal. An equal key keeps
// the stored key object and replaces the value. Keys and values are references
// that their owners keep; "null" is a default-made K or V.
template <Nullable K, Nullable V>
class BalancedBST {
public:
    using Node = BalancedBSTNode<K, V>;
    using NodePtr = typename Node::NodePtr;
    // Negative when the first key sorts before the second, 0 when equal.
    using Compare = std::function<int32_t(const K&, const K&)>;
    using Visitor = std::function<void(const NodePtr&)>;
    using Iterator = BalancedBSTIterator<K, V>;

    explicit BalancedBST(Compare compare) : compare(std::move(compare)) {}

    NodePtr root;
    Compare compare;

    // Reads the root's stored count, so it takes constant time; an empty tree gives 0.
    int32_t size() const { return node_count(root); }
    // Visits every node, so unlike size this takes linear time; keys 10, 20, 30 form a tree of
    // depth 2.
    int32_t depth() const { return node_depth(root); }

    void insert(const K& key, const V& value) {
        // A new node is always red, so inserting into an empty tree leaves a red root, which the
        // next line repaints.
        root = node_insert(root, key, value);
        root->color = NodeColor::black;
    }

    // Goes by the stored value, so a key stored with a null value answers false.
    bool contains(const K& key) const { return !(find(key) == nullptr); }
    V find(const K& key) const { return node_find(root, key); }
    // Counts the keys below `key` whether or not it is stored: with 10, 20, 30, rank(25) and
    // rank(30) are both 2.
    int32_t rank(const K& key) const { return node_rank(key, root); }

    // Positions count from 0; a position outside 0 to size()-1 gives a null key.
    K select(int32_t k) const { return key_of(node_select(root, k)); }
    K smallest() const { return root == nullptr ? K{} : node_smallest(root)->key; }
    K largest() const { return root == nullptr ? K{} : node_largest(root)->key; }

    bool remove(const K& key) {
        if (root == nullptr) return false;
        // A red root lets the first move_red_left or move_red_right borrow a red link from it.
        if (!is_red(root->left) && !is_red(root->right)) root->color = NodeColor::red;
        // The root may stay red here; the next insertion or removal repaints it.
        if (!contains(key)) return false;
        root = node_remove(root, key);
        // A tree emptied by the removal keeps a null root and is not repainted.
        if (root != nullptr) root->color = NodeColor::black;
        return true;
    }

    // Both leave an empty tree as it is and then answer false.
    bool remove_smallest() { return remove_end(&BalancedBST::node_remove_smallest); }
    bool remove_largest() { return remove_end(&BalancedBST::node_remove_largest); }

    // floor gives the largest stored key at or below `key`, ceil the smallest at or above; each
    // gives null when no such key exists. With 10, 20, 30, floor(25) is 20 and ceil(25) is 30.
    K floor(const K& key) const { return key_of(node_floor(root, key)); }
    K ceil(const K& key) const { return key_of(node_ceil(root, key)); }

    std::vector<V> toArray() const {
        std::vector<V> out;
        traverse_node(root, BalancedBSTTraverseMethod::order_retain,
                      [&out](const NodePtr& n) { out.push_back(n->value); });
        return out;
    }

    std::vector<K> keys() const {
        std::vector<K> out;
        traverse_node(root, BalancedBSTTraverseMethod::order_retain,
                      [&out](const NodePtr& n) { out.push_back(n->key); });
        return out;
    }

    Iterator iterator() const { return Iterator(this); }

    void traverse_node(const NodePtr& h, BalancedBSTTraverseMethod method,
                       const Visitor& visitor) const {
        if (h == nullptr) return;
        if (method == BalancedBSTTraverseMethod::order_pre) visit(visitor, h);
        traverse_node(h->left, method, visitor);
        if (method == BalancedBSTTraverseMethod::order_retain) visit(visitor, h);
        traverse_node(h->right, method, visitor);
        if (method == BalancedBSTTraverseMethod::order_post) visit(visitor, h);
    }

    bool get_empty() const { return root == nullptr; }

    // Node-level operations; each takes a subtree root and returns the new one.

    static int32_t node_depth(const NodePtr& h) {
        return h == nullptr ? 0 : 1 + std::max(node_depth(h->left), node_depth(h->right));
    }

    static int32_t node_count(const NodePtr& h) { return h == nullptr ? 0 : h->nodecount; }

    NodePtr node_insert(NodePtr h, const K& key, const V& value) {
        if (h == nullptr) return std::make_shared<Node>(key, value, 1, NodeColor::red);
        int32_t c = compare_keys(key, h->key);
        if (c < 0) {
            h->left = node_insert(h->left, key, value);
        } else if (c > 0) {
            h->right = node_insert(h->right, key, value);
        } else {
            // An equal key leaves the node and its stored key object in place.
            h->value = value;
        }
        // The order matters: a right-leaning red is turned left first, which may create two reds
        // in a row on the left for the next line; the flip then splits a node with two red
        // children.
        if (is_red(h->right) && !is_red(h->left)) h = rotate_left(h);
        if (is_red(h->left) && is_red(h->left->left)) h = rotate_right(h);
        if (is_red(h->left) && is_red(h->right)) swap_color(h);
        // Rotations change the children, so the count is taken last.
        return node_update_count(h);
    }

    static NodePtr node_update_count(NodePtr h) {
        h->nodecount = node_count(h->left) + node_count(h->right) + 1;
        return h;
    }

    V node_find(const NodePtr& h, const K& key) const {
        for (NodePtr n = h; n != nullptr;) {
            int32_t c = compare_keys(key, n->key);
            if (c == 0) return n->value;
            n = c < 0 ? n->left : n->right;
        }
        return V{};
    }

    int32_t node_rank(const K& key, const NodePtr& h) const {
        if (h == nullptr) return 0;
        int32_t c = compare_keys(key, h->key);
        if (c < 0) return node_rank(key, h->left);
        // The key lies past the whole left subtree and this node, hence the left count plus 1.
        if (c > 0) return node_count(h->left) + 1 + node_rank(key, h->right);
        return node_count(h->left);
    }

    static NodePtr node_select(const NodePtr& h, int32_t k) {
        if (h == nullptr) return nullptr;
        int32_t t = node_count(h->left);
        if (t > k) return node_select(h->left, k);
        // Skipping the left subtree and this node moves the target down by t + 1: with 10, 20, 30
        // and root 20, select(2) looks for position 0 in the right subtree.
        if (t < k) return node_select(h->right, k - t - 1);
        return h;
    }

    static NodePtr node_smallest(const NodePtr& h) {
        return h->left == nullptr ? h : node_smallest(h->left);
    }

    static NodePtr node_largest(const NodePtr& h) {
        return h->right == nullptr ? h : node_largest(h->right);
    }

    NodePtr node_floor(const NodePtr& h, const K& key) const {
        if (h == nullptr) return nullptr;
        int32_t c = compare_keys(key, h->key);
        if (c == 0) return h;
        if (c < 0) return node_floor(h->left, key);
        // `key` sorts after h, so h qualifies unless a closer key below `key` exists in the right
        // subtree.
        NodePtr t = node_floor(h->right, key);
        return t != nullptr ? t : h;
    }

    NodePtr node_ceil(const NodePtr& h, const K& key) const {
        if (h == nullptr) return nullptr;
        int32_t c = compare_keys(key, h->key);
        if (c == 0) return h;
        if (c > 0) return node_ceil(h->right, key);
        NodePtr t = node_ceil(h->left, key);
        return t != nullptr ? t : h;
    }

    static NodePtr node_remove_smallest(NodePtr h) {
        // The tree keeps red links on the left, so a node with no left child has no right child
        // either and can simply be dropped.
        if (h->left == nullptr) return nullptr;
        // Makes sure h or its left child is red before descending, so the node finally dropped is
        // red and the black heights stay equal.
        if (!is_red(h->left) && !is_red(h->left->left)) h = move_red_left(h);
        h->left = node_remove_smallest(h->left);
        return balance(node_update_count(h));
    }

    static NodePtr node_remove_largest(NodePtr h) {
        // Leaning a red left link right lets a red link reach the largest node.
        if (is_red(h->left)) h = rotate_right(h);
        if (h->right == nullptr) return nullptr;
        if (!is_red(h->right) && !is_red(h->right->left)) h = move_red_right(h);
        h->right = node_remove_largest(h->right);
        return balance(node_update_count(h));
    }

    // Only for a key that is present. The node that held the key stays in the
    // tree with its successor's key and value; the successor's node leaves it.
    NodePtr node_remove(NodePtr h, const K& key) {
        if (compare_keys(key, h->key) < 0) {
            // The key is present and smaller than h's, so h->left is not null here.
            if (!is_red(h->left) && !is_red(h->left->left)) h = move_red_left(h);
            h->left = node_remove(h->left, key);
        } else {
            if (is_red(h->left)) h = rotate_right(h);
            // After the rotation above this node has no left child, so with no right child it is a
            // leaf.
            if (compare_keys(key, h->key) == 0 && h->right == nullptr) return nullptr;
            if (!is_red(h->right) && !is_red(h->right->left)) h = move_red_right(h);
            if (compare_keys(key, h->key) == 0) {
                // The node holding the key takes its successor's key and value, and the
                // successor's node is removed from the right subtree instead.
                NodePtr x = node_smallest(h->right);
                h->key = x->key;
                h->value = x->value;
                h->right = node_remove_smallest(h->right);
            } else {
                h->right = node_remove(h->right, key);
            }
        }
        // Undoes on the way up any right-leaning red or red pair that the moves down created.
        return balance(h);
    }

    static bool is_red(const NodePtr& h) { return h != nullptr && h->color == NodeColor::red; }

    static NodePtr rotate_left(NodePtr h) {
        NodePtr x = h->right;
        // x takes h's colour and place; x's subtree holds the same nodes h's held, so x takes h's
        // count and h is recounted.
        x->color = h->color;
        h->color = NodeColor::red;
        h->right = x->left;
        x->left = h;
        x->nodecount = h->nodecount;
        node_update_count(h);
        return x;
    }

    static NodePtr rotate_right(NodePtr h) {
        NodePtr x = h->left;
        x->color = h->color;
        h->color = NodeColor::red;
        h->left = x->right;
        x->right = h;
        x->nodecount = h->nodecount;
        node_update_count(h);
        return x;
    }

    static void swap_color(const NodePtr& h) {
        // Used both to split a node whose two children are red on insertion and to merge siblings
        // into a red group on removal.
        h->color = !h->color;
        if (h->left != nullptr) h->left->color = !h->left->color;
        if (h->right != nullptr) h->right->color = !h->right->color;
    }

    static NodePtr move_red_left(NodePtr h) {
        swap_color(h);
        // When the right child's left child is red, the two rotations lend that red node to the
        // left side.
        if (is_red(h->right->left)) {
            h->right = rotate_right(h->right);
            h = rotate_left(h);
        }
        return h;
    }

    static NodePtr move_red_right(NodePtr h) {
        swap_color(h);
        // Two reds in a row on the left are turned so that one of them moves to the right side.
        if (is_red(h->left->left)) h = rotate_right(h);
        return h;
    }

    static NodePtr balance(NodePtr h) {
        // Unlike node_insert's fix-up, this rotates any red right link, since a removal can leave
        // both children red.
        if (is_red(h->right)) h = rotate_left(h);
        if (is_red(h->left) && is_red(h->left->left)) h = rotate_right(h);
        if (is_red(h->left) && is_red(h->right)) swap_color(h);
        return node_update_count(h);
    }

private:
    // The iterator walks the tree with compare_keys.
    friend Iterator;

    // A tree made without a comparison fails at its first comparison.
    int32_t compare_keys(const K& a, const K& b) const {
        if (!compare) loom::api::Debug::fail_null("compare");
        return compare(a, b);
    }

    static void visit(const Visitor& visitor, const NodePtr& h) {
        if (!visitor) loom::api::Debug::fail_null("visitor");
        visitor(h);
    }

    static K key_of(const NodePtr& h) { return h == nullptr ? K{} : h->key; }

    // Shares remove's root painting; node_remove_smallest and node_remove_largest dereference
    // their argument, hence the null check first.
    bool remove_end(NodePtr (*remove_from)(NodePtr)) {
        if (root == nullptr) return false;
        if (!is_red(root->left) && !is_red(root->right)) root->color = NodeColor::red;
        root = remove_from(root);
        if (root != nullptr) root->color = NodeColor::black;
        return true;
    }
};

}  // namespace kiln::structural
