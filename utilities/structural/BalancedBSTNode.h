#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace kiln::structural {

// The two node colours of the balanced search tree.
struct NodeColor {
    static constexpr bool red = true;
    static constexpr bool black = false;
};

// One node of a BalancedBST. Nodes are shared so that an iterator can keep a
// node that a removal has detached from the tree.
template <class K, class V>
class BalancedBSTNode {
public:
    using NodePtr = std::shared_ptr<BalancedBSTNode>;

    BalancedBSTNode(K key, V value, int32_t nodecount, bool color)
        : nodecount(nodecount), color(color), key(std::move(key)), value(std::move(value)) {}

    NodePtr left;
    NodePtr right;
    int32_t nodecount;
    bool color;
    K key;
    V value;
};

}  // namespace kiln::structural
