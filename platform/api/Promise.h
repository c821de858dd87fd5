#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace loom::api {

enum class PromiseState : int32_t { pending = 0, fulfilled = 1, rejected = 2 };

std::string to_string(PromiseState state);

// One eventual value. The executor waits in the scheduler (`Promises`) until
// its next step. Reactions added while pending run inside the call that
// settles the promise; reactions given to `then`, `error` or `add_settle` on a
// settled promise are deferred. A promise made by `then` carries its parent's
// result, not what a reaction returns. Nothing here catches an error.
class Promise : public std::enable_shared_from_this<Promise> {
public:
    using Reaction = std::function<void(const std::any&)>;

    // The fulfil or reject function handed to an executor, bound to its
    // promise; a call without a value settles with null (an empty any).
    class Settle {
    public:
        void operator()(std::any value = {}) const;

    private:
        friend class Promise;
        Settle(std::shared_ptr<Promise> promise, bool fulfil)
            : promise_(std::move(promise)), fulfil_(fulfil) {}

        std::shared_ptr<Promise> promise_;
        bool fulfil_;
    };

    using Executor = std::function<void(const Settle& resolve, const Settle& reject)>;

    static std::shared_ptr<Promise> create(Executor executor);
    virtual ~Promise() = default;

    PromiseState state = PromiseState::pending;
    std::any result;
    std::deque<Reaction> reject_reactions;
    std::deque<Reaction> fulfill_reactions;
    std::deque<Reaction> settle_reactions;
    bool was_caught = false;

    std::shared_ptr<Promise> then(Reaction on_fulfilled, Reaction on_rejected = nullptr);
    std::shared_ptr<Promise> error(Reaction on_rejected);
    void add_settle(Reaction f);

    std::shared_ptr<Promise> new_linked_promise();
    std::shared_ptr<Promise> new_linked_resolve();
    std::shared_ptr<Promise> new_linked_reject();
    std::shared_ptr<Promise> new_linked_resolve_empty();
    std::shared_ptr<Promise> new_linked_reject_empty();

    void add_fulfill(Reaction f);
    void add_reject(Reaction f);

    void onfulfill(std::any value = {});
    void onreject(std::any value = {});
    void onsettle();
    // For executors that catch their own errors: rejects a pending promise and
    // raises UnhandledPromiseRejection once it is rejected without a handler.
    void onexception(std::any err);

    std::string state_string() const;
    std::string toString() const;

    static std::shared_ptr<Promise> all(std::vector<std::shared_ptr<Promise>> list);
    static std::shared_ptr<Promise> race(std::vector<std::shared_ptr<Promise>> list);
    static std::shared_ptr<Promise> reject(std::any value = {});
    static std::shared_ptr<Promise> resolve(std::any value = {});

protected:
    Promise() = default;

private:
    enum class Link { follow, resolve, reject, resolve_empty, reject_empty };
    std::shared_ptr<Promise> new_linked(Link link);
    void settle(PromiseState outcome, std::any value, std::deque<Reaction>& reactions);
};

// The text of a dynamic value: empty is "null", texts stand as they are,
// numbers in the "%.15g" form, error values in their text form.
std::string value_text(const std::any& value);

}  // namespace loom::api
