#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace loom::api {

// The walks running over one list that its owner changes while they call out: a walk re-reads
// the length at every step, so entries appended meanwhile are reached, and the owner reports
// every entry it takes out (`removed`), which moves back the walks that had passed it, so none
// skips an entry still listed. Emptying the list ends every walk.
class Walks {
public:
    Walks() = default;
    Walks(const Walks&) = delete;
    Walks& operator=(const Walks&) = delete;

    // Calls `call` with a copy of every entry of `list` in order, while it answers true. The
    // caller keeps the list and this object alive until the walk returns. `position`, when
    // given, points at the walk's position while it runs: the index of the entry after the one
    // being called, so the entries before it are the ones the walk has passed.
    template <class List, class Call>
    void walk(const List& list, Call&& call, const std::size_t** position = nullptr) {
        std::size_t next = 0;
        if (position) *position = &next;
        cursors_.push_back(&next);
        struct Leave {
            std::vector<std::size_t*>& cursors;
            std::size_t* next;
            ~Leave() { cursors.erase(std::find(cursors.begin(), cursors.end(), next)); }
        } leave{cursors_, &next};
        while (next < list.size()) {
            auto item = list[next];
            ++next;
            if (!call(item)) return;
        }
    }

    // Whether a walk runs, so that an owner need not find the position of what it takes out.
    bool running() const { return !cursors_.empty(); }

    // The entry at `index` was taken out of the list.
    void removed(std::size_t index) {
        for (std::size_t* next : cursors_) {
            if (*next > index) --*next;
        }
    }

private:
    // The position of the next entry of every running walk.
    std::vector<std::size_t*> cursors_;
};

}  // namespace loom::api
