#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace loom::api {

// A callable with an identity, so that a handler can be found again to unbind
// it. Two handlers are equal when they are the same operation bound to the same
// owner: either made from the same (owner, operation name) pair, or copies of
// one handler made from a plain callable.
template <class Signature>
class Handler;

template <class R, class... Args>
class Handler<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Handler() = default;

    // A handler with an identity of its own; only its copies equal it.
    Handler(Function fn) : fn_(std::move(fn)), op_("#" + std::to_string(next_serial())) {}

    // The operation `op` of `owner`.
    Handler(const void* owner, std::string op, Function fn)
        : fn_(std::move(fn)), owner_(owner), op_(std::move(op)) {}

    template <class T>
    static Handler member(T* owner, R (T::*method)(Args...), std::string op) {
        return Handler(owner, std::move(op), [owner, method](Args... args) -> R {
            return (owner->*method)(std::forward<Args>(args)...);
        });
    }

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }

    const void* owner() const { return owner_; }
    const std::string& op() const { return op_; }

    friend bool operator==(const Handler& a, const Handler& b) {
        return a.owner_ == b.owner_ && a.op_ == b.op_;
    }

private:
    static uint64_t next_serial() {
        static std::atomic<uint64_t> serial{0};
        return ++serial;
    }

    Function fn_;
    const void* owner_ = nullptr;
    std::string op_;
};

}  // namespace loom::api
