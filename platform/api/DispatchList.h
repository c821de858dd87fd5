#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const DispatchList* list, std::size_t at) : list_(list), at_(at) { settle(); }
        reference operator*() const { return *list_->slots_[at_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }

    private:
        void settle() {
            while (at_ < list_->slots_.size() && !list_->slots_[at_]) ++at_;
        }
        const DispatchList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, slots_.size()}; }

    friend bool operator==(const DispatchList& list, const std::vector<T>& items) {
        return list.size() == items.size() && std::equal(items.begin(), items.end(), list.begin());
    }

    // Drops every entry; the running walks end.
    void clear() {
        slots_.clear();
        index_.clear();
        live_ = 0;
    }

    void push_back(T item) {
        if (const auto hash = Hash{}(item)) index_.emplace(*hash, slots_.size());
        slots_.emplace_back(std::move(item));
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
        const auto found = find(hash, match);
        if (!found) return false;
        remove_slot(*found, hash);
        return true;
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
        std::optional<std::size_t> first;
        if (hash) {
            // Equal entries share a hash; the earliest of them is the first.
            const auto [from, to] = index_.equal_range(*hash);
            for (auto at = from; at != to; ++at) {
                const auto& slot = slots_[at->second];
                if (slot && match(*slot) && (!first || at->second < *first)) first = at->second;
            }
            return first;
        }
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            if (slots_[k] && match(*slots_[k])) return k;
        }
        return std::nullopt;
    }

    void remove_slot(std::size_t at, std::optional<std::size_t> hash) {
        if (!hash) hash = Hash{}(*slots_[at]);
        if (hash) {
            const auto [from, to] = index_.equal_range(*hash);
            for (auto entry = from; entry != to; ++entry) {
                if (entry->second == at) {
                    index_.erase(entry);
                    break;
                }
            }
        }
        slots_[at].reset();
        --live_;
        for (Cursor* cursor : cursors_) {
            if (cursor->shifting && at < cursor->next) ++cursor->pass;
        }
        if (cursors_.empty() && live_ * 2 < slots_.size()) compact();
    }

    // Closes up the empty slots; only while no walk runs.
    void compact() {
        std::vector<std::size_t> moved_to(slots_.size());
        std::size_t kept = 0;
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            moved_to[k] = kept;
            if (slots_[k]) {
                if (kept != k) slots_[kept] = std::move(slots_[k]);
                ++kept;
            }
        }
        slots_.resize(kept);
        for (auto& entry : index_) entry.second = moved_to[entry.second];
    }

    std::vector<std::optional<T>> slots_;
    // Hash to slot, for every entry that has a hash.
    std::unordered_multimap<std::size_t, std::size_t> index_;
    std::size_t live_ = 0;
    std::vector<Cursor*> cursors_;
};

}  // namespace loom::api
