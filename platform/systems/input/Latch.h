#pragma once

#include <vector>

namespace loom::systems::input {

// The one-update latch of pressed and released maps: an entry set (false) at
// the event turns true at the next latch and goes at the one after. The walk
// runs over a snapshot of the keys, so the map may change.
template <class Map>
void latch(Map& flags) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(flags.size());
    for (const auto& entry : flags) keys.push_back(entry.first);
    for (const auto& key : keys) {
        auto it = flags.find(key);
        if (it == flags.end()) continue;
        if (it->second) {
            flags.erase(it);
        } else {
            it->second = true;
        }
    }
}

}  // namespace loom::systems::input
