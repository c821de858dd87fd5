#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/api/Lifetime.h"

namespace pigment {

// The change callback of one field of a watched value (vector, quaternion,
// rectangle): it receives the field's new value.
using Listener = std::function<void(double)>;

namespace detail {

// A vector or quaternion whose callbacks run now, kept on the stack of the setter that calls
// them. A callback may drop the value's last owner, and the value has no room for a
// `loom::api::Lifetime` of its own (most values are never watched): its `ListenerId` marks
// every such record of the value as it goes, and the setter reads nothing of it afterwards.
// The renderer runs on one thread.
class ValueWatch {
  public:
    // `value` is the address of the value's `ListenerId`.
    explicit ValueWatch(const void* value) : value_(value), outer_(innermost_) {
        innermost_ = this;
    }
    ~ValueWatch() { innermost_ = outer_; }
    ValueWatch(const ValueWatch&) = delete;
    ValueWatch& operator=(const ValueWatch&) = delete;

    bool ended() const { return ended_; }

    // A value goes: the setters whose callbacks are running on it stop there.
    static void end(const void* value) {
        for (ValueWatch* w = innermost_; w; w = w->outer_)
            if (w->value_ == value) w->ended_ = true;
    }
    static bool any() { return innermost_ != nullptr; }

  private:
    const void* value_;
    ValueWatch* outer_;
    bool ended_ = false;
    static inline ValueWatch* innermost_ = nullptr;
};

}  // namespace detail

// Calls `listener` with `value` unless it is empty or `ignored`. The call runs
// on a copy, since a callback may replace the listener it runs from.
template <class Callback, class Value>
void notify(const Callback& listener, bool ignored, const Value& value) {
    if (!listener || ignored) return;
    Callback call = listener;
    call(value);
}

// Stores `value` in `field`, notifies, and returns the field's value after the
// callback (which may have changed it), or `value` once the callback dropped
// the value that `owner` is part of.
inline double store_and_notify(double& field, const Listener& listener, bool ignored,
                               double value, const loom::api::Lifetime& owner) {
    field = value;
    if (!listener || ignored) return field;
    const auto watch = owner.watch();
    notify(listener, ignored, field);
    return watch.ended() ? value : field;
}

namespace detail {

// An engine's own change callback kept as plain data: a function and the number of what it works
// on (a weak reference's bits, say). It is called in place: no std::function is copied.
//
// A group write whose fields all call the hook offers it its `repeats` reports in one call. The
// hook runs them all at once only where no one could tell (nothing but the engine's own
// bookkeeping runs, and running it again changes nothing), else it runs one; it returns how many
// it ran, and the writer reports the rest one by one as usual.
struct Hook {
    int (*call)(uint64_t target, int tag, double value, int repeats) = nullptr;
    uint64_t target = 0;
    int tag = 0;

    explicit operator bool() const { return call != nullptr; }
    void operator()(double value) const { call(target, tag, value, 1); }
};

// The callbacks of the watched values that have any, out of line: a value
// refers to its entry by a small number, 0 while nobody listens, so a value
// nobody watches pays four bytes. Fields given one callback together (the
// static Listen) share one stored copy. The renderer runs on one thread.
class ListenerTable {
  public:
    static constexpr uint32_t none = 0;

    // A copy of the callback of `field` in entry `id`; empty when it has none.
    static Listener get(uint32_t id, int field);
    static bool has(uint32_t id, int field);
    // Calls the callback of `field` in entry `id`, if any: a hook in place, a callback on a copy.
    static void call(uint32_t id, int field, double value);
    // When the first `fields` fields of entry `id` all call the hook, offers it those reports
    // (see Hook) with `value`, the first field's; returns how many it ran, 0 when not hooked.
    static int call_hooked(uint32_t id, int fields, double value);
    // Sets (or, given an empty one, clears) the callback of `field` and
    // returns the entry's number afterwards: a new one when `id` was none,
    // none once no field has a callback left.
    static uint32_t set(uint32_t id, int field, Listener callback);
    // Gives every one of `fields` fields the one callback (none clears them).
    static uint32_t set_all(uint32_t id, int fields, Listener callback);
    // Gives every one of `fields` fields the hook; reading one back wraps it in a Listener.
    static uint32_t set_hook(uint32_t id, int fields, Hook hook);
    static void release(uint32_t id);
};

// The entry number a watched value keeps; it frees the entry when the value goes.
class ListenerId {
  public:
    ListenerId() = default;
    ListenerId(const ListenerId&) = delete;
    ListenerId& operator=(const ListenerId&) = delete;
    ~ListenerId() {
        if (ValueWatch::any()) ValueWatch::end(this);
        ListenerTable::release(id_);
    }

    uint32_t get() const { return id_; }
    void set(int field, Listener callback) {
        id_ = ListenerTable::set(id_, field, std::move(callback));
    }
    void set_all(int fields, Listener callback) {
        id_ = ListenerTable::set_all(id_, fields, std::move(callback));
    }
    void set_hook(int fields, Hook hook) { id_ = ListenerTable::set_hook(id_, fields, hook); }

  private:
    uint32_t id_ = ListenerTable::none;
};

}  // namespace detail

// One field's callback as a member of its watched value: `v.listen_x = f` sets
// it, `v.listen_x = nullptr` clears it, `if (v.listen_x)` tests it. It stores
// nothing itself; `Owner` (standard layout, holding it and a `ListenerId
// listeners_`) says where it sits, through `slot_offset`.
template <class Owner, int Field>
class ListenerSlot {
  public:
    ListenerSlot() = default;
    ListenerSlot(const ListenerSlot&) = delete;

    ListenerSlot& operator=(Listener callback) {
        owner().listeners_.set(Field, std::move(callback));
        return *this;
    }
    // Copies another field's callback, as assigning one std::function to another.
    ListenerSlot& operator=(const ListenerSlot& other) { return *this = other.get(); }
    template <class OtherOwner, int OtherField>
    ListenerSlot& operator=(const ListenerSlot<OtherOwner, OtherField>& other) {
        return *this = other.get();
    }
    explicit operator bool() const {
        uint32_t id = owner().listeners_.get();
        return id != detail::ListenerTable::none && detail::ListenerTable::has(id, Field);
    }
    // A copy of the callback; empty when there is none.
    Listener get() const { return detail::ListenerTable::get(owner().listeners_.get(), Field); }
    operator Listener() const { return get(); }
    // Calls the callback through a copy; std::bad_function_call when there is none.
    void operator()(double value) const { get()(value); }
    uint32_t id() const { return owner().listeners_.get(); }
    // Its value's entry number, which goes when the value goes.
    const detail::ListenerId& listeners() const { return owner().listeners_; }

  private:
    const Owner& owner() const {
        return *reinterpret_cast<const Owner*>(reinterpret_cast<const char*>(this) -
                                               Owner::slot_offset(Field));
    }
    Owner& owner() { return const_cast<Owner&>(std::as_const(*this).owner()); }
};

// Calls a slot's callback with `value` unless there is none or `ignored`; the
// call runs on a copy, since a callback may replace the one it runs from.
// False once the callback dropped the slot's value: the caller reads nothing of it then.
template <class Owner, int Field>
bool notify(const ListenerSlot<Owner, Field>& slot, bool ignored, double value) {
    if (ignored || slot.id() == detail::ListenerTable::none) return true;
    const detail::ValueWatch watch(&slot.listeners());
    detail::ListenerTable::call(slot.id(), Field, value);
    return !watch.ended();
}

// The reports of a group write of the owner's first `fields` fields, each read as its report is
// made: `field(i)` gives the value of field i. Fields that share the engine's hook may be
// reported at once (see detail::Hook); the rest go one by one, as `notify` would.
// They stop once a callback dropped the owner.
template <class Owner, class Field>
void notify_group(const Owner& owner, int fields, Field field) {
    if (owner.listeners_.get() == detail::ListenerTable::none) return;
    const detail::ValueWatch watch(&owner.listeners_);
    int done = 0;
    if (!owner.ignore_listeners)
        done = detail::ListenerTable::call_hooked(owner.listeners_.get(), fields, field(0));
    for (int i = done; i < fields; ++i) {
        if (watch.ended() || owner.ignore_listeners) return;
        detail::ListenerTable::call(owner.listeners_.get(), i, field(i));
    }
}

// As the other `store_and_notify`, for a slot's value.
template <class Owner, int Field>
double store_and_notify(double& field, const ListenerSlot<Owner, Field>& slot, bool ignored,
                        double value) {
    field = value;
    return notify(slot, ignored, field) ? field : value;
}

}  // namespace pigment
