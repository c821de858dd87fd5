#pragma once

namespace loom::api {

// Whether two smart pointers (shared or weak) share one control block: the same owned object,
// told apart from a later object made at the same address, which has a block of its own.
template <class A, class B>
bool same_owner(const A& a, const B& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace loom::api
