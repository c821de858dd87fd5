#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace loom::api {

// The entries (handlers, connections) that one dispatch calls in order. It stays
// correct while it is changed during a walk: an entry appended meanwhile is
// reached by the running walk, an entry removed before the walk came to it is
// not called, and removing an entry the walk has passed moves the walk back with
// the entries after it, so no entry that is still listed is missed.
template <class T>
class DispatchList {
public:
    DispatchList() = default;
    DispatchList(const DispatchList&) = delete;
    DispatchList& operator=(const DispatchList&) = delete;

    const std::vector<T>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    void push_back(T item) { items_.push_back(std::move(item)); }

    bool contains(const T& item) const {
        return std::find(items_.begin(), items_.end(), item) != items_.end();
    }

    // Removes the first entry for which `match` holds; false when there is none.
    template <class Match>
    bool erase_first_if(Match&& match) {
        auto found = std::find_if(items_.begin(), items_.end(), match);
        if (found == items_.end()) return false;
        const auto index = static_cast<std::size_t>(found - items_.begin());
        items_.erase(found);
        for (std::size_t* next : walks_) {
            if (*next > index) --*next;
        }
        return true;
    }

    bool erase_first(const T& item) {
        return erase_first_if([&](const T& entry) { return entry == item; });
    }

    // Calls `call` with every entry in order. The caller keeps the list alive
    // until the walk returns (walks hold it by shared_ptr). Each call gets a
    // copy, since it may change the list the entry came from. A `call` that
    // answers a bool ends the walk when it answers false: the caller learnt that
    // what the walk dispatched for has ended.
    template <class Call>
    void walk(Call&& call) {
        std::size_t next = 0;
        walks_.push_back(&next);
        struct Leave {
            std::vector<std::size_t*>& walks;
            std::size_t* next;
            ~Leave() { walks.erase(std::find(walks.begin(), walks.end(), next)); }
        } leave{walks_, &next};
        while (next < items_.size()) {
            T item = items_[next];
            ++next;
            if constexpr (std::is_void_v<std::invoke_result_t<Call&, T&>>) {
                call(item);
            } else if (!call(item)) {
                return;
            }
        }
    }

private:
    std::vector<T> items_;
    // The position of the next entry of every walk running over this list.
    std::vector<std::size_t*> walks_;
};

}  // namespace loom::api
