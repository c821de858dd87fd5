#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/api/SameOwner.h"

namespace loom::api {

// A callable with an identity, so that a handler can be found again to unbind
// it. Two handlers are equal when they are the same operation bound to the same
// owner: either made from the same (owner, operation name) pair, or copies of
// one handler made from a plain callable.
//
// An owner held by shared_ptr is named by a weak reference: the handler keeps
// the owner's control block, so an object made where a freed owner lay is
// another owner, and handlers its dead namesake left bound never stand for its
// own. An owner named by its address alone unbinds its handlers before it goes.
template <class Signature>
class Handler;

template <class R, class... Args>
class Handler<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Handler() = default;

    // A handler with an identity of its own; only its copies equal it.
    Handler(Function fn) : fn_(std::move(fn)), op_("#" + std::to_string(next_serial())) {}

    // The operation `op` of `owner`, named by its address: the owner unbinds it
    // before it is freed.
    Handler(const void* owner, std::string op, Function fn)
        : fn_(std::move(fn)), owner_(owner), key_(owner), op_(std::move(op)) {}

    // The operation `op` of an owner held by shared_ptr (`weak_from_this()`).
    template <class T>
    Handler(const std::weak_ptr<T>& owner, std::string op, Function fn)
        : fn_(std::move(fn)), life_(owner), key_(address_of(owner.lock())), op_(std::move(op)) {}
    template <class T>
    Handler(const std::shared_ptr<T>& owner, std::string op, Function fn)
        : fn_(std::move(fn)), life_(owner), key_(address_of(owner)), op_(std::move(op)) {}

    // A handler of this signature with the identity of `other`, so that the two
    // unbind each other.
    template <class Other>
    Handler(const Handler<Other>& other, Function fn)
        : fn_(std::move(fn)),
          owner_(other.owner_),
          life_(other.life_),
          key_(other.key_),
          op_(other.op_) {}

    template <class T>
    static Handler member(T* owner, R (T::*method)(Args...), std::string op) {
        return Handler(owner, std::move(op), [owner, method](Args... args) -> R {
            return (owner->*method)(std::forward<Args>(args)...);
        });
    }

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }

    // The owner's address, for a handler named by it; null otherwise.
    const void* owner() const { return owner_; }
    const std::string& op() const { return op_; }
    // Made for an owner held by shared_ptr that is gone: it can do nothing for
    // anyone, and whoever keeps it may drop it.
    bool expired() const {
        return life_.expired() && !same_owner(life_, std::weak_ptr<const void>{});
    }

    // Equal handlers hash alike, so that lists find a handler without a scan. None for a handler
    // made after its owner had gone (a destructor naming its own handler): it can no longer tell
    // its owner's address, and is found by comparing.
    std::optional<std::size_t> identity_hash() const {
        if (!key_ && !same_owner(life_, std::weak_ptr<const void>{})) return std::nullopt;
        const std::size_t op = std::hash<std::string>{}(op_);
        return op ^ (std::hash<const void*>{}(key_) + 0x9e3779b97f4a7c15ULL + (op << 6) + (op >> 2));
    }

    friend bool operator==(const Handler& a, const Handler& b) {
        return a.owner_ == b.owner_ && same_owner(a.life_, b.life_) && a.op_ == b.op_;
    }

private:
    template <class Other>
    friend class Handler;

    // The owner's own address, the same through whichever base or derived class it was named.
    template <class T>
    static const void* address_of(const std::shared_ptr<T>& owner) {
        if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<const void*>(owner.get());
        } else {
            return static_cast<const void*>(owner.get());
        }
    }

    static uint64_t next_serial() {
        static std::atomic<uint64_t> serial{0};
        return ++serial;
    }

    Function fn_;
    const void* owner_ = nullptr;
    std::weak_ptr<const void> life_;
    // The owner's address while it lived when the handler was made, for hashing only: identity
    // stays with `owner_` and `life_`.
    const void* key_ = nullptr;
    std::string op_;
};

}  // namespace loom::api
