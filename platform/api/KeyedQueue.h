#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/api/SlotIndex.h"
#include "platform/api/SlotIterator.h"

namespace loom::api {

// A first-in, first-out queue whose entries are also found and taken out by a key
// (`Key{}(entry)`, a number), in the same time however long the queue is. An entry taken out
// of the middle leaves an empty slot that the queue passes over when it reaches the front;
// the slots before the front are let go once they are half of them. The entries keep the
// order they were queued in.
template <class T, class Key>
class KeyedQueue {
public:
    KeyedQueue() = default;
    KeyedQueue(const KeyedQueue&) = delete;
    KeyedQueue& operator=(const KeyedQueue&) = delete;

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    // Reads the entries from the front.
    using const_iterator = SlotIterator<T>;
    using iterator = const_iterator;
    const_iterator begin() const { return {&slots_, front_}; }
    const_iterator end() const { return {&slots_, slots_.size()}; }

    void clear() {
        slots_.clear();
        index_.clear();
        front_ = 0;
        live_ = 0;
    }

    void push_back(T item) {
        index_.insert(Key{}(item), first_ + slots_.size());
        slots_.emplace_back(std::move(item));
        ++live_;
    }

    // Takes the entry at the front off the queue; the queue is not empty.
    T pop_front() {
        T item = std::move(*slots_[front_]);
        index_.erase(Key{}(item), first_ + front_);
        vacate(front_);
        return item;
    }

    // Takes out the entry nearest the front among those under `key` for which `match` holds;
    // false when there is none.
    template <class Match>
    bool erase_first_if(std::size_t key, Match&& match) {
        std::optional<std::size_t> found;
        index_.each(key, [&](std::size_t number) {
            if ((!found || number < *found) && match(*slots_[number - first_])) found = number;
        });
        if (!found) return false;
        index_.erase(key, *found);
        vacate(*found - first_);
        return true;
    }

private:
    void vacate(std::size_t at) {
        slots_[at].reset();
        --live_;
        while (front_ < slots_.size() && !slots_[front_]) ++front_;
        if (front_ == slots_.size()) {
            // Empty: starts again at the front of its storage, under numbers not used yet.
            first_ += slots_.size();
            slots_.clear();
            front_ = 0;
        } else if (front_ * 2 > slots_.size()) {
            slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(front_));
            first_ += front_;
            front_ = 0;
        }
    }

    // Every entry still queued, and the empty slots an entry taken out of the middle left.
    std::vector<std::optional<T>> slots_;
    // The slot at the front: the first one still holding an entry.
    std::size_t front_ = 0;
    // The number of the first slot: an entry is listed in the index by its slot's number, which
    // stays the same while the slots before it are let go.
    std::size_t first_ = 0;
    SlotIndex index_;
    std::size_t live_ = 0;
};

}  // namespace loom::api
