#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/api/SlotIterator.h"
#include "platform/text/Number.h"
#include "utilities/structural/Nullable.h"
#include "utilities/structural/OrderedMapIterator.h"

namespace kiln::structural {

namespace detail {

// Counts per position in a tree of partial sums, so that the sum of the counts
// before a position, and the position where a running sum is reached, take a logarithmic time.
class Counts {
public:
    void push_back(int64_t count) {
        const std::size_t n = tree_.size() + 1;  // 1-based
        // The new node sums the counts from just past its lowest set bit's reach up to itself.
        const std::size_t low = n & (~n + 1);
        tree_.push_back(count + sum_to(n - 1) - sum_to(n - low));
        total_ += count;
    }
    void add(std::size_t at, int64_t count) {
        for (std::size_t n = at + 1; n <= tree_.size(); n += n & (~n + 1)) tree_[n - 1] += count;
        total_ += count;
    }
    // `size` counts of 1.
    void assign_ones(std::size_t size) {
        tree_.resize(size);
        // Each node sums as many counts as its lowest set bit is worth.
        for (std::size_t n = 1; n <= size; ++n) tree_[n - 1] = static_cast<int64_t>(n & (~n + 1));
        total_ = static_cast<int64_t>(size);
    }
    std::size_t total() const { return static_cast<std::size_t>(total_); }
    // The sum of the counts before `at`.
    std::size_t before(std::size_t at) const { return static_cast<std::size_t>(sum_to(at)); }
    // The position whose count is the `rank`th one (from 0): the counts before it sum to `rank`
    // and its own count is not 0. Past the total, the size.
    std::size_t find(std::size_t rank) const {
        std::size_t at = 0;  // 1-based node below the answer
        int64_t left = static_cast<int64_t>(rank);
        std::size_t step = 1;
        while (step * 2 <= tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            const std::size_t next = at + step;
            if (next <= tree_.size() && tree_[next - 1] <= left) {
                at = next;
                left -= tree_[next - 1];
            }
        }
        return at;
    }

private:
    int64_t sum_to(std::size_t n) const {
        int64_t sum = 0;
        for (; n > 0; n -= n & (~n + 1)) sum += tree_[n - 1];
        return sum;
    }
    std::vector<int64_t> tree_;
    int64_t total_ = 0;
};

}  // namespace detail

// A keyed map that walks its values in the order in which their keys were
// first set. Replacing a value keeps its place; a key removed and set again
// moves to the end. The backing map is shared with the creator, not copied,
// and entries it held before are not part of the order.
//
// A key's place is found through an index and a removed key leaves an empty
// slot, closed up once half are empty, so removing one costs the same however
// many there are; positions in the order are counted in a tree of partial
// sums, so a walk by position reads the order as if it closed up at once.
template <class K, Nullable V, class Map = std::unordered_map<K, V>>
class OrderedMap {
public:
    using Iterator = OrderedMapIterator<K, V, Map>;
    using Counts = detail::Counts;

    explicit OrderedMap(std::shared_ptr<Map> map) : map(std::move(map)) {
        loom::api::Debug::assert_not_null(this->map, "map");
    }

    std::shared_ptr<Map> map;
    // Nothing reads or changes it.
    int32_t idx = 0;

    void set(const K& key, const V& value) {
        if (map->find(key) == map->end() && !_slot_of.contains(key)) append(key);
        map->insert_or_assign(key, value);
    }

    // The value under `key`, or null.
    V get(const K& key) const {
        auto found = map->find(key);
        return found == map->end() ? V{} : found->second;
    }

    bool exists(const K& key) const { return map->find(key) != map->end(); }

    // True when the entry was removed and its key was in the order.
    bool remove(const K& key) {
        if (map->erase(key) == 0) return false;
        auto found = _slot_of.find(key);
        if (found == _slot_of.end()) return false;
        const std::size_t slot = found->second;
        _slot_of.erase(found);
        _slots[slot].reset();
        _live.add(slot, -1);
        if (size() * 2 < _slots.size()) compact();
        return true;
    }

    // The keys in first-insertion order, read live: a view of the order as it is now.
    class Keys {
    public:
        using value_type = K;
        using size_type = std::size_t;
        using const_reference = const K&;

        using const_iterator = loom::api::SlotIterator<K>;
        using iterator = const_iterator;

        explicit Keys(const OrderedMap* owner) : owner_(owner) {}
        std::size_t size() const { return owner_->size(); }
        bool empty() const { return size() == 0; }
        // The key at `position` in the order.
        const K& operator[](std::size_t position) const { return owner_->key_at(position); }
        const_iterator begin() const { return {&owner_->_slots, 0}; }
        const_iterator end() const { return {&owner_->_slots, owner_->_slots.size()}; }
        operator std::vector<K>() const { return {begin(), end()}; }
        friend bool operator==(const Keys& keys, const std::vector<K>& list) {
            return keys.size() == list.size() && std::equal(list.begin(), list.end(), keys.begin());
        }

    private:
        const OrderedMap* owner_;
    };
    Keys keys() const { return Keys(this); }

    // How many keys the order holds.
    std::size_t size() const { return _live.total(); }

    // The position of `key` in the order; none when it is not in the order.
    std::optional<std::size_t> position(const K& key) const {
        auto found = _slot_of.find(key);
        if (found == _slot_of.end()) return std::nullopt;
        return _live.before(found->second);
    }

    Iterator iterator() const { return Iterator(this); }

    // "{a => 1, b => 2}"; an empty map gives "{}".
    std::string toString() const {
        std::string out = "{";
        bool first = true;
        for (const K& key : keys()) {
            if (!first) out += ", ";
            first = false;
            out += text_of(key) + " => " + text_of(get(key));
        }
        return out + "}";
    }

private:
    friend Iterator;

    template <class T>
    static std::string text_of(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
            return loom::text::number(static_cast<double>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            if constexpr (std::is_pointer_v<T>) {
                if (value == nullptr) return "null";
            }
            return std::string(std::string_view(value));
        } else if constexpr (requires { value.toString(); }) {
            return value.toString();
        } else {
            // A reference prints as the object it refers to.
            if (value == nullptr) return "null";
            return text_of(*value);
        }
    }

    void append(const K& key) {
        _slot_of.emplace(key, _slots.size());
        _slots.emplace_back(key);
        _live.push_back(1);
    }

    const K& key_at(std::size_t position) const { return *_slots[_live.find(position)]; }

    // Closes up the slots of removed keys. Positions in the order stay as they were, so walks by
    // position may run meanwhile.
    void compact() {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < _slots.size(); ++k) {
            if (!_slots[k]) continue;
            if (kept != k) _slots[kept] = std::move(_slots[k]);
            _slot_of[*_slots[kept]] = kept;
            ++kept;
        }
        _slots.resize(kept);
        _live.assign_ones(kept);
    }

    // The keys in order; a removed key leaves an empty slot until the slots close up.
    std::vector<std::optional<K>> _slots;
    // Each key's slot.
    std::unordered_map<K, std::size_t> _slot_of;
    // Which slots hold a key, counted so that a position and a slot convert without a scan.
    Counts _live;
};

}  // namespace kiln::structural
