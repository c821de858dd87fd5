#include "render/Listener.h"

#include <vector>

namespace pigment::detail {

namespace {

constexpr uint8_t unset = 0xFF;
constexpr int max_fields = 4;

// A value's callbacks: per field, which stored callback it calls. The first
// is kept in the entry itself: most values have one, given to every field.
struct Entry {
    uint8_t index[max_fields] = {unset, unset, unset, unset};
    Listener first;
    std::vector<Listener> rest;

    const Listener& call(uint8_t i) const { return i == 0 ? first : rest[i - 1]; }
    Listener& call(uint8_t i) { return i == 0 ? first : rest[i - 1]; }
    void take(std::vector<Listener> calls) {
        first = calls.empty() ? Listener() : std::move(calls.front());
        rest.clear();
        for (size_t i = 1; i < calls.size(); ++i) rest.push_back(std::move(calls[i]));
    }
};

// Never destroyed: values held by other statics may go after any static table.
// Entry 0 stands for none and is never handed out.
std::vector<Entry>& entries() {
    static auto* table = new std::vector<Entry>(1);
    return *table;
}

std::vector<uint32_t>& free_ids() {
    static auto* ids = new std::vector<uint32_t>();
    return *ids;
}

uint32_t allocate() {
    auto& free = free_ids();
    if (!free.empty()) {
        uint32_t id = free.back();
        free.pop_back();
        return id;
    }
    entries().emplace_back();
    return static_cast<uint32_t>(entries().size() - 1);
}

}  // namespace

Listener ListenerTable::get(uint32_t id, int field) {
    if (id == none) return {};
    const Entry& entry = entries()[id];
    uint8_t index = entry.index[field];
    return index == unset ? Listener() : entry.call(index);
}

bool ListenerTable::has(uint32_t id, int field) {
    return id != none && entries()[id].index[field] != unset;
}

uint32_t ListenerTable::set(uint32_t id, int field, Listener callback) {
    if (id == none) {
        if (!callback) return none;
        id = allocate();
    }
    Entry& entry = entries()[id];
    // Rebuilt, keeping shared callbacks shared and dropping the ones no field
    // calls any more. A callback running now runs on its own copy.
    Entry old = std::move(entry);
    uint8_t moved[max_fields] = {unset, unset, unset, unset};
    std::vector<Listener> calls;
    for (int f = 0; f < max_fields; ++f) {
        uint8_t was = old.index[f];
        uint8_t now = unset;
        if (f == field) {
            if (callback) {
                now = static_cast<uint8_t>(calls.size());
                calls.push_back(std::move(callback));
            }
        } else if (was != unset) {
            if (moved[was] == unset) {
                moved[was] = static_cast<uint8_t>(calls.size());
                calls.push_back(std::move(old.call(was)));
            }
            now = moved[was];
        }
        entry.index[f] = now;
    }
    bool empty = calls.empty();
    entry.take(std::move(calls));
    if (empty) {
        release(id);
        return none;
    }
    return id;
}

uint32_t ListenerTable::set_all(uint32_t id, int fields, Listener callback) {
    if (!callback) {
        release(id);
        return none;
    }
    if (id == none) id = allocate();
    Entry& entry = entries()[id];
    Entry old = std::move(entry);
    entry.take({});
    entry.first = std::move(callback);
    for (int f = 0; f < max_fields; ++f) entry.index[f] = f < fields ? 0 : unset;
    return id;
}

void ListenerTable::release(uint32_t id) {
    if (id == none) return;
    Entry& entry = entries()[id];
    // Destroyed last: a callback's captures may free other values meanwhile.
    Entry old = std::move(entry);
    entry = Entry{};
    free_ids().push_back(id);
}

}  // namespace pigment::detail
