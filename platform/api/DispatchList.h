#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/api/SlotIndex.h"
#include "platform/api/SlotIterator.h"

namespace loom::api {

// The hash an entry is found by: an entry's own `identity_hash()` when it has one (a handler:
// none when it cannot name its owner, and is then found by a scan), else std::hash.
struct DispatchHash {
    template <class T>
    std::optional<std::size_t> operator()(const T& item) const {
        if constexpr (requires { item.identity_hash(); }) {
            return item.identity_hash();
        } else {
            return std::hash<T>{}(item);
        }
    }
};

// The entries (handlers, connections) that one dispatch calls in order. It stays
// correct while it is changed during a walk: an entry appended meanwhile is
// reached by the running walk, an entry removed before the walk came to it is
// not called, and removing an entry the walk has passed moves nothing, so no
// entry that is still listed is missed.
//
// An entry is found through an index by its hash, so finding and removing one
// costs the same however long the list is. A removed entry leaves an empty slot
// that walks pass over; the slots close up once no walk runs: after every
// dispatch that removed some, and whenever half of them are empty.
template <class T, class Hash = DispatchHash>
class DispatchList {
public:
    DispatchList() = default;
    DispatchList(const DispatchList&) = delete;
    DispatchList& operator=(const DispatchList&) = delete;

    // The entries in order.
    std::vector<T> items() const {
        std::vector<T> out;
        out.reserve(live_);
        for (const auto& slot : slots_) {
            if (slot) out.push_back(*slot);
        }
        return out;
    }
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    // Reads the entries in order, passing over the empty slots.
    using const_iterator = SlotIterator<T>;
    using iterator = const_iterator;
    const_iterator begin() const { return {&slots_, 0}; }
    const_iterator end() const { return {&slots_, slots_.size()}; }
    // The first entry; the list is not empty.
    const T& front() const { return *begin(); }

    friend bool operator==(const DispatchList& list, const std::vector<T>& items) {
        return list.size() == items.size() && std::equal(items.begin(), items.end(), list.begin());
    }

    // Drops every entry; the running walks end.
    void clear() {
        slots_.clear();
        hashes_.clear();
        index_.clear();
        live_ = 0;
    }

    void push_back(T item) {
        const auto hash = Hash{}(item);
        if (hash) index_.insert(*hash, slots_.size());
        slots_.emplace_back(std::move(item));
        hashes_.push_back(hash);
        ++live_;
    }

    bool contains(const T& item) const {
        return find(Hash{}(item), [&](const T& entry) { return entry == item; }).has_value();
    }

    // Removes the first entry equal to `item`; false when there is none.
    bool erase_first(const T& item) {
        return erase_first_if(Hash{}(item), [&](const T& entry) { return entry == item; });
    }

    // Removes the first entry for which `match` holds, among those whose hash is `hash` (all of
    // them when there is no hash); false when there is none.
    template <class Match>
    bool erase_first_if(std::optional<std::size_t> hash, Match&& match) {
        return take_first_if(hash, match).has_value();
    }

    // As `erase_first_if`, handing back the entry it removed.
    template <class Match>
    std::optional<T> take_first_if(std::optional<std::size_t> hash, Match&& match) {
        const auto found = find(hash, match);
        if (!found) return std::nullopt;
        std::optional<T> taken = std::move(slots_[*found]);
        remove_slot(*found, hash);
        return taken;
    }

    // Calls `call` with every entry in order. The caller keeps the list alive
    // until the walk returns (walks hold it by shared_ptr). Each call gets a
    // copy, since it may change the list the entry came from. A `call` that
    // answers a bool ends the walk when it answers false: the caller learnt that
    // what the walk dispatched for has ended.
    template <class Call>
    void walk(Call&& call) {
        walk(std::forward<Call>(call), false);
    }

    // As `walk`, but the walk goes on as a walk by position over a list that closes up at once
    // would: each entry removed behind it makes it pass over the next entry still listed.
    template <class Call>
    void walk_shifting(Call&& call) {
        walk(std::forward<Call>(call), true);
    }

private:
    // A running walk: the slot it reads next, and how many listed entries it is to pass over.
    struct Cursor {
        std::size_t next = 0;
        std::size_t pass = 0;
        bool shifting = false;
    };

    template <class Call>
    void walk(Call&& call, bool shifting) {
        Cursor cursor{.shifting = shifting};
        cursors_.push_back(&cursor);
        struct Leave {
            DispatchList& list;
            Cursor* cursor;
            ~Leave() {
                list.cursors_.erase(std::find(list.cursors_.begin(), list.cursors_.end(), cursor));
                if (list.cursors_.empty() && list.live_ < list.slots_.size()) list.compact();
            }
        } leave{*this, &cursor};
        while (cursor.next < slots_.size()) {
            std::size_t at = cursor.next++;
            if (!slots_[at]) continue;
            if (cursor.pass > 0) {
                --cursor.pass;
                continue;
            }
            T item = *slots_[at];
            if constexpr (std::is_void_v<std::invoke_result_t<Call&, T&>>) {
                call(item);
            } else {
                if (!call(item)) return;
            }
        }
    }

    template <class Match>
    std::optional<std::size_t> find(std::optional<std::size_t> hash, const Match& match) const {
        if (hash) {
            // Equal entries share a hash; the earliest of them is the first.
            std::optional<std::size_t> first;
            index_.each(*hash, [&](std::size_t at) {
                if (slots_[at] && match(*slots_[at]) && (!first || at < *first)) first = at;
            });
            return first;
        }
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            if (slots_[k] && match(*slots_[k])) return k;
        }
        return std::nullopt;
    }

    void remove_slot(std::size_t at, std::optional<std::size_t> hash) {
        if (!hash) hash = hashes_[at];
        if (hash) index_.erase(*hash, at);
        slots_[at].reset();
        hashes_[at].reset();
        --live_;
        for (Cursor* cursor : cursors_) {
            if (cursor->shifting && at < cursor->next) ++cursor->pass;
        }
        if (cursors_.empty() && live_ * 2 < slots_.size()) compact();
    }

    // Closes up the empty slots; only while no walk runs. The index is made again for the
    // entries kept, at their size, so that a list that once was long walks no larger table.
    void compact() {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            if (!slots_[k]) continue;
            if (kept != k) {
                slots_[kept] = std::move(slots_[k]);
                hashes_[kept] = hashes_[k];
            }
            ++kept;
        }
        slots_.resize(kept);
        hashes_.resize(kept);
        index_.rebuild(hashes_);
    }

    std::vector<std::optional<T>> slots_;
    // Each slot's hash, none for an entry without one and for an empty slot.
    std::vector<std::optional<std::size_t>> hashes_;
    // Hash to slot, for every entry that has a hash.
    SlotIndex index_;
    std::size_t live_ = 0;
    std::vector<Cursor*> cursors_;
};

}  // namespace loom::api
