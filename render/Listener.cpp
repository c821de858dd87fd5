#include "render/Listener.h"

#include <memory>
#include <vector>

namespace pigment::detail {

namespace {

constexpr uint8_t unset = 0xFF;
// The field calls the entry's hook.
constexpr uint8_t hooked = 0xFE;
constexpr int max_fields = 4;

// A value's callbacks: per field, which stored callback it calls (or the
// hook). The hook sits in the entry, as plain data: the engine's values carry
// only it, and a move reads one small entry. Callers' callbacks live out of
// line, the first apart from the rest: most values have one, given to every
// field.
struct Entry {
    struct Calls {
        Listener first;
        std::vector<Listener> rest;
    };

    uint8_t index[max_fields] = {unset, unset, unset, unset};
    int32_t tag = 0;
    int (*hook_call)(uint64_t target, int tag, double value, int repeats) = nullptr;
    uint64_t target = 0;
    std::unique_ptr<Calls> calls;

    Hook hook() const { return {hook_call, target, tag}; }
    void set_hook(Hook hook) {
        hook_call = hook.call;
        target = hook.target;
        tag = hook.tag;
    }
    const Listener& call(uint8_t i) const {
        return i == 0 ? calls->first : calls->rest[i - 1];
    }
    Listener& call(uint8_t i) { return i == 0 ? calls->first : calls->rest[i - 1]; }
    void take(std::vector<Listener> list) {
        if (list.empty()) {
            calls = nullptr;
            return;
        }
        calls = std::make_unique<Calls>();
        calls->first = std::move(list.front());
        for (size_t i = 1; i < list.size(); ++i) calls->rest.push_back(std::move(list[i]));
    }
};
static_assert(sizeof(Entry) == 32, "two entries to a cache line");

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
    if (index == hooked) return entry.hook();
    return index == unset ? Listener() : entry.call(index);
}

void ListenerTable::call(uint32_t id, int field, double value) {
    if (id == none) return;
    const Entry& entry = entries()[id];
    uint8_t index = entry.index[field];
    if (index == hooked) {
        // Copied first: the hook may change this entry or grow the table.
        Hook hook = entry.hook();
        hook(value);
    } else if (index != unset) {
        Listener call = entry.call(index);
        call(value);
    }
}

int ListenerTable::call_hooked(uint32_t id, int fields, double value) {
    if (id == none) return 0;
    const Entry& entry = entries()[id];
    for (int f = 0; f < fields; ++f)
        if (entry.index[f] != hooked) return 0;
    // Copied first, as in call.
    Hook hook = entry.hook();
    return hook.call(hook.target, hook.tag, value, fields);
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
    bool hook_kept = false;
    for (int f = 0; f < max_fields; ++f) {
        uint8_t was = old.index[f];
        uint8_t now = unset;
        if (f == field) {
            if (callback) {
                now = static_cast<uint8_t>(calls.size());
                calls.push_back(std::move(callback));
            }
        } else if (was == hooked) {
            now = hooked;
            hook_kept = true;
        } else if (was != unset) {
            if (moved[was] == unset) {
                moved[was] = static_cast<uint8_t>(calls.size());
                calls.push_back(std::move(old.call(was)));
            }
            now = moved[was];
        }
        entry.index[f] = now;
    }
    bool empty = calls.empty() && !hook_kept;
    entry.take(std::move(calls));
    entry.set_hook(hook_kept ? old.hook() : Hook{});
    if (empty) {
        release(id);
        return none;
    }
    return id;
}

namespace {

// Gives the first `fields` fields one callback or one hook, dropping the rest.
uint32_t fill(uint32_t id, int fields, Listener callback, Hook hook) {
    if (!callback && !hook) {
        ListenerTable::release(id);
        return ListenerTable::none;
    }
    if (id == ListenerTable::none) id = allocate();
    Entry& entry = entries()[id];
    // Destroyed last: the callbacks' captures may free other values meanwhile.
    Entry old = std::move(entry);
    entry.set_hook(hook);
    std::vector<Listener> calls;
    if (callback) calls.push_back(std::move(callback));
    entry.take(std::move(calls));
    uint8_t index = hook ? hooked : 0;
    for (int f = 0; f < max_fields; ++f) entry.index[f] = f < fields ? index : unset;
    return id;
}

}  // namespace

uint32_t ListenerTable::set_all(uint32_t id, int fields, Listener callback) {
    return fill(id, fields, std::move(callback), {});
}

uint32_t ListenerTable::set_hook(uint32_t id, int fields, Hook hook) {
    return fill(id, fields, {}, hook);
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
