#pragma once

#include <memory>

#include "utilities/structural/BalancedBSTNode.h"
#include "utilities/structural/Nullable.h"

namespace kiln::structural {

template <Nullable K, Nullable V>
class BalancedBST;

// Walks a BalancedBST in ascending key order without a stack: each step goes to
// the smallest key above the one just returned, looked up in the tree as it is
// at that moment. The walk stops after the key that the largest node held when
// the iterator was made. Removing entries that the walk has returned keeps
// every other entry in the walk.
template <Nullable K, Nullable V>
class BalancedBSTIterator {
public:
    using Tree = BalancedBST<K, V>;
    using NodePtr = typename BalancedBSTNode<K, V>::NodePtr;

    explicit BalancedBSTIterator(const Tree* tree) {
        if (tree == nullptr || tree->root == nullptr) return;
        this->tree = tree;
        current = _min(tree->root);
        rightest = _max(tree->root);
    }

    bool hasNext() const {
        return current != nullptr && rightest != nullptr &&
               tree->compare_keys(current->key, rightest->key) <= 0;
    }

    // The value of `current`; a finished walk gives null.
    V next() {
        NodePtr prev = current;
        current = update_next();
        return prev != nullptr ? prev->value : V{};
    }

    // The node that follows `current`; `current` itself stays.
    NodePtr update_next() const {
        if (!hasNext()) return nullptr;
        if (current->right != nullptr) return _min(current->right);
        // A removal can copy current's key into another node of the tree (the one
        // whose key was removed), so an equal key does not end the search: the
        // keys above it are in that node's right subtree.
        NodePtr succ;
        for (NodePtr n = tree->root; n != nullptr;) {
            if (tree->compare_keys(current->key, n->key) < 0) {
                succ = n;
                n = n->left;
            } else {
                n = n->right;
            }
        }
        return succ;
    }

    static NodePtr _min(NodePtr n) {
        while (n != nullptr && n->left != nullptr) n = n->left;
        return n;
    }

    static NodePtr _max(NodePtr n) {
        while (n != nullptr && n->right != nullptr) n = n->right;
        return n;
    }

    const Tree* tree = nullptr;
    NodePtr current;
    NodePtr rightest;
};

}  // namespace kiln::structural
