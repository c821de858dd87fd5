#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pigment::detail {

// A weak reference that copies as plain data: a slot of a per-type table and the generation the
// slot had when it was given out. Callbacks that capture one fit in a std::function's inline
// storage, so installing and copying them allocates nothing. The renderer runs on one thread.
template <class T>
class WeakSlot {
public:
    WeakSlot() = default;

    // The object, kept alive for the caller; null once it has been destroyed.
    std::shared_ptr<T> lock() const {
        T* object = get();
        return object ? object->weak_from_this().lock() : nullptr;
    }

    // The object without holding it, for callers that do not outlive the call it is used in;
    // null once it has been destroyed.
    T* get() const {
        const auto& entries = table();
        if (slot_ >= entries.size() || entries[slot_].generation != generation_) return nullptr;
        return entries[slot_].object;
    }

    // The reference as one number, for callbacks kept as plain data, and back.
    uint64_t bits() const { return (uint64_t{slot_} << 32) | generation_; }
    static WeakSlot from_bits(uint64_t bits) {
        return WeakSlot(static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits));
    }

    // Gives `object` a slot of its own; it must `release` it in its destructor.
    static WeakSlot take(T* object) {
        auto& entries = table();
        auto& free = free_slots();
        uint32_t slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = static_cast<uint32_t>(entries.size());
            entries.push_back({});
        }
        entries[slot].object = object;
        return WeakSlot(slot, entries[slot].generation);
    }

    // Every copy of this reference finds nothing from now on.
    void release() const {
        auto& entries = table();
        if (slot_ >= entries.size() || entries[slot_].generation != generation_) return;
        entries[slot_].object = nullptr;
        ++entries[slot_].generation;
        free_slots().push_back(slot_);
    }

private:
    struct Entry {
        T* object = nullptr;
        uint32_t generation = 0;
    };

    WeakSlot(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}

    // Never destroyed: objects held by other statics may go after any static table.
    static std::vector<Entry>& table() {
        static auto* entries = new std::vector<Entry>();
        return *entries;
    }
    static std::vector<uint32_t>& free_slots() {
        static auto* slots = new std::vector<uint32_t>();
        return *slots;
    }

    uint32_t slot_ = UINT32_MAX;
    uint32_t generation_ = 0;
};

}  // namespace pigment::detail
