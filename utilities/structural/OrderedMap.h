#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utilities/structural/Nullable.h"
#include "utilities/structural/OrderedMapIterator.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"

namespace kiln::structural {

// A keyed map that walks its values in the order in which their keys were
// first set. Replacing a value keeps its place; a key removed and set again
// moves to the end. The backing map is shared with the creator, not copied,
// and entries it held before are not part of the order.
template <class K, Nullable V, class Map = std::unordered_map<K, V>>
class OrderedMap {
public:
    using Iterator = OrderedMapIterator<K, V, Map>;

    explicit OrderedMap(std::shared_ptr<Map> map) : map(std::move(map)) {
        loom::api::Debug::assert_not_null(this->map, "map");
    }

    std::shared_ptr<Map> map;
    // Nothing reads or changes it.
    int32_t idx = 0;

    void set(const K& key, const V& value) {
        if (map->find(key) == map->end()) _keys.push_back(key);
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
        auto at = std::find(_keys.begin(), _keys.end(), key);
        if (at == _keys.end()) return false;
        _keys.erase(at);
        return true;
    }

    // The keys in first-insertion order (the live list, not a copy).
    const std::vector<K>& keys() const { return _keys; }

    Iterator iterator() const { return Iterator(this); }

    // "{a => 1, b => 2}"; an empty map gives "{}".
    std::string toString() const {
        std::string out = "{";
        for (size_t i = 0; i < _keys.size(); ++i) {
            if (i > 0) out += ", ";
            out += text_of(_keys[i]) + " => " + text_of(get(_keys[i]));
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

    std::vector<K> _keys;
};

}  // namespace kiln::structural
