#pragma once

#include <cstdint>

#include "utilities/structural/Nullable.h"

namespace kiln::structural {

template <class K, Nullable V, class Map>
class OrderedMap;

// Walks an OrderedMap's values in key order, reading the key list live by
// position: a key added during the walk is visited, and removing a key that
// the walk has passed makes it skip the key that moved into its place.
template <class K, Nullable V, class Map>
class OrderedMapIterator {
public:
    explicit OrderedMapIterator(const OrderedMap<K, V, Map>* map) : map(map) {}

    bool hasNext() const { return index < 0 || static_cast<size_t>(index) < map->size(); }

    // The value under the next key; null past the end.
    V next() {
        int32_t at = index++;
        if (at < 0 || static_cast<size_t>(at) >= map->size()) return V{};
        return map->get(map->keys()[static_cast<size_t>(at)]);
    }

    const OrderedMap<K, V, Map>* map;
    int32_t index = 0;
};

}  // namespace kiln::structural
