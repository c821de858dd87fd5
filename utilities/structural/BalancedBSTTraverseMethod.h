#pragma once

#include <cstdint>
#include <string>

namespace kiln::structural {

// The orders in which BalancedBST::traverse_node visits a subtree.
enum class BalancedBSTTraverseMethod : int32_t {
    order_pre = 0,     // node, left, right
    order_retain = 1,  // left, node, right: ascending keys
    order_post = 2,    // left, right, node
};

inline std::string to_string(BalancedBSTTraverseMethod method) {
    switch (method) {
        case BalancedBSTTraverseMethod::order_pre:
            return "order_pre";
        case BalancedBSTTraverseMethod::order_retain:
            return "order_retain";
        case BalancedBSTTraverseMethod::order_post:
            return "order_post";
    }
    return std::to_string(static_cast<int32_t>(method));
}

}  // namespace kiln::structural
