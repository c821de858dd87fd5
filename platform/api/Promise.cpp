/*
 * Implements promise settlement, chaining and the all and race combinators on top of the Promises
 * scheduler. create queues the executor as a job, and the Settle functors it is handed call
 * onfulfill or onreject. Those set the state and result, then run the matching reaction list
 * followed by the settle list, in the order the reactions were added. then and error on a pending
 * promise park their reactions and return a linked promise; when that promise's job runs, it
 * registers a settle reaction on the parent to carry the parent's outcome over. On a settled
 * promise, then and error defer the reaction and return a fresh resolved or rejected promise with
 * the same result.
 */
#include "platform/api/Promise.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/api/PromiseError.h"
#include "platform/api/Promises.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/text/Number.h"
#include "platform/types/Error.h"
#include "platform/types/Json.h"

namespace loom::api {

std::string to_string(PromiseState state) {
    switch (state) {
        case PromiseState::pending:
            return "pending";
        case PromiseState::fulfilled:
            return "fulfilled";
        case PromiseState::rejected:
            return "rejected";
    }
    // A value outside the three named states, such as one cast from 7, falls through the switch
    // and prints as its number, "7".
    return std::to_string(static_cast<int32_t>(state));
}

// Routes to onfulfill or onreject by the flag fixed at construction; the promise is held strongly,
// so an executor that keeps a Settle keeps its promise alive.
void Promise::Settle::operator()(std::any value) const {
    if (fulfil_) {
        promise_->onfulfill(std::move(value));
    } else {
        promise_->onreject(std::move(value));
    }
}

std::shared_ptr<Promise> Promise::create(Executor executor) {
    // Built with new because the constructor is protected, which make_shared cannot reach.
    std::shared_ptr<Promise> promise(new Promise());
    // The executor runs only when the scheduler reaches this job, so right after create the
    // promise is still pending, even one made by resolve or reject.
    Promises::queue([promise, executor = std::move(executor)] {
        executor(Settle(promise, true), Settle(promise, false));
        // Deferring next until the executor returns lets the following queued job start once the
        // deferred calls before it have run, so one scheduler step chains through every queued
        // executor.
        Promises::defer([](const std::any&) { Promises::next(); });
    });
    return promise;
}

std::shared_ptr<Promise> Promise::then(Reaction on_fulfilled, Reaction on_rejected) {
    switch (state) {
        case PromiseState::pending:
            // A pending promise parks both reactions, dropping null ones, and returns a follower
            // that takes on this promise's outcome when it settles.
            add_fulfill(std::move(on_fulfilled));
            add_reject(std::move(on_rejected));
            return new_linked_promise();
        case PromiseState::fulfilled:
            // Already settled: the reaction is deferred with the current result instead of running
            // now, and the returned promise is a fresh one that carries that same result, not
            // anything the reaction does.
            Promises::defer(std::move(on_fulfilled), result);
            return resolve(result);
        case PromiseState::rejected:
            break;
    }
    Promises::defer(std::move(on_rejected), result);
    return reject(result);
}

std::shared_ptr<Promise> Promise::error(Reaction on_rejected) {
    switch (state) {
        case PromiseState::pending:
            // Only a reject reaction is parked; the returned promise resolves with null when the
            // parent settles, whichever way it settles.
            add_reject(std::move(on_rejected));
            return new_linked_resolve_empty();
        case PromiseState::fulfilled:
            // A fulfilled promise leaves the handler nothing to do; the new promise passes the
            // result on.
            return resolve(result);
        case PromiseState::rejected:
            break;
    }
    Promises::defer(std::move(on_rejected), result);
    return reject(result);
}

void Promise::add_settle(Reaction f) {
    if (state != PromiseState::pending) {
        // Deferred with the result as it stands now, so a reaction registered late still sees the
        // outcome, one scheduler pass later.
        Promises::defer(std::move(f), result);
    } else {
        settle_reactions.push_back(std::move(f));
    }
}

std::shared_ptr<Promise> Promise::new_linked(Link link) {
    // The reaction holds its parent weakly, so that a parent that never settles
    // does not keep itself alive through it. The parent is alive whenever the
    // reaction runs inside its settle call; a reaction deferred because the
    // parent had already settled falls back on the outcome seen then.
    auto parent = shared_from_this();
    return create([parent, link](const Settle& resolve, const Settle& reject) {
        std::weak_ptr<Promise> weak = parent;
        std::optional<PromiseState> seen;
        // An outcome the parent already had when this executor ran is recorded here; a parent that
        // is still pending leaves it empty.
        if (parent->state != PromiseState::pending) seen = parent->state;
        parent->add_settle([weak, seen, link, resolve, reject](const std::any& value) {
            auto now = weak.lock();
            // Example: a parent that is fulfilled before this executor runs gives seen = fulfilled
            // and a deferred reaction; if the parent is freed before that call, follow still
            // resolves.
            PromiseState outcome = now ? now->state : seen.value_or(PromiseState::rejected);
            switch (link) {
                // follow mirrors the parent; the other links force one outcome, and the _empty
                // ones settle with null in place of the parent's result.
                case Link::follow:
                    if (outcome == PromiseState::fulfilled) {
                        resolve(value);
                    } else {
                        reject(value);
                    }
                    break;
                case Link::resolve:
                    resolve(value);
                    break;
                case Link::reject:
                    reject(value);
                    break;
                case Link::resolve_empty:
                    resolve();
                    break;
                case Link::reject_empty:
                    reject();
                    break;
            }
        });
    });
}

std::shared_ptr<Promise> Promise::new_linked_promise() {
    return new_linked(Link::follow);
}
std::shared_ptr<Promise> Promise::new_linked_resolve() {
    return new_linked(Link::resolve);
}
std::shared_ptr<Promise> Promise::new_linked_reject() {
    return new_linked(Link::reject);
}
std::shared_ptr<Promise> Promise::new_linked_resolve_empty() {
    return new_linked(Link::resolve_empty);
}
std::shared_ptr<Promise> Promise::new_linked_reject_empty() {
    return new_linked(Link::reject_empty);
}

void Promise::add_fulfill(Reaction f) {
    // A null reaction is dropped, so then(nullptr) adds nothing to the list.
    if (f) fulfill_reactions.push_back(std::move(f));
}

void Promise::add_reject(Reaction f) {
    if (!f) return;
    // Any non-null reject reaction marks the promise as handled, which keeps the check in
    // onexception from raising.
    was_caught = true;
    reject_reactions.push_back(std::move(f));
}

void Promise::onfulfill(std::any value) {
    settle(PromiseState::fulfilled, std::move(value), fulfill_reactions);
}

void Promise::onreject(std::any value) {
    settle(PromiseState::rejected, std::move(value), reject_reactions);
}

void Promise::settle(PromiseState outcome, std::any value, std::deque<Reaction>& reactions) {
    auto keep = shared_from_this();  // a reaction may drop the last other owner
    // The state is set before any reaction runs, so a reaction that calls then or add_settle on
    // this promise sees it settled and has its reaction deferred.
    state = outcome;
    result = std::move(value);
    // Reactions added while the list runs are run by the same loop.
    while (!reactions.empty()) {
        Reaction f = std::move(reactions.front());
        reactions.pop_front();
        // Each reaction gets its own copy, so a reaction that settles this promise again does not
        // change the value the current call is reading.
        std::any current = result;
        f(current);
    }
    // Settle reactions run after the outcome's own reactions; the list for the other outcome is
    // left untouched.
    onsettle();
}

void Promise::onsettle() {
    // Held so that a settle reaction that drops the last other owner cannot free the promise while
    // the loop runs.
    auto keep = shared_from_this();
    while (!settle_reactions.empty()) {
        Reaction f = std::move(settle_reactions.front());
        settle_reactions.pop_front();
        std::any current = result;
        f(current);
    }
}

void Promise::onexception(std::any err) {
    // Held strongly: the check never waits in the list, since a pending promise
    // is rejected right below.
    auto self = shared_from_this();
    add_settle([self](const std::any&) {
        // Raises only for a rejection that had no reject reaction added; a fulfilled promise
        // passes the check.
        if (self->state == PromiseState::rejected && !self->was_caught) {
            throw PromiseError::UnhandledPromiseRejection(self->toString());
        }
    });
    // Rejecting runs the check right away through onsettle; on a promise that is already settled,
    // add_settle defers the check instead and err is not used.
    if (state == PromiseState::pending) onreject(std::move(err));
}

std::string Promise::state_string() const {
    return to_string(state);
}

std::string Promise::toString() const {
    // Example: a rejected promise whose result is the string "oops" gives "Promise {
    // state:rejected, result:oops }".
    return "Promise { state:" + state_string() + ", result:" + value_text(result) + " }";
}

std::shared_ptr<Promise> Promise::resolve(std::any value) {
    // Settles only when its queued executor runs, one scheduler job later.
    return create([value = std::move(value)](const Settle& ok, const Settle&) { ok(value); });
}

std::shared_ptr<Promise> Promise::reject(std::any value) {
    return create([value = std::move(value)](const Settle&, const Settle& no) { no(value); });
}

std::shared_ptr<Promise> Promise::all(std::vector<std::shared_ptr<Promise>> list) {
    return create([list = std::move(list)](const Settle& ok, const Settle& no) {
        struct Tally {
            size_t fulfilled = 0;
            std::vector<std::any> results;
            int outcome = 0;  // 0 open, 1 fulfilled, 2 rejected
        };
        // Shared by every input's reactions; outcome makes the first rejection, or the last
        // fulfilment, final, so every later call does nothing.
        auto tally = std::make_shared<Tally>();
        size_t total = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            // The error handler sits on the promise that then returns, which follows this input,
            // so a rejection reaches it one link later than a fulfilment reaches the first
            // handler.
            list[i]
                ->then([tally, total, i, ok](const std::any& v) {
                    if (tally->outcome != 0) return;
                    ++tally->fulfilled;
                    // Results grow to the highest index seen so far. Example: with three inputs,
                    // input 2 fulfilling first sizes results to 3 and fills slot 2; the call that
                    // brings fulfilled to 3 hands the full vector, in input order, to ok.
                    if (tally->results.size() <= i) tally->results.resize(i + 1);
                    tally->results[i] = v;
                    if (tally->fulfilled == total) {
                        tally->outcome = 1;
                        ok(tally->results);
                    }
                })
                ->error([tally, no](const std::any& v) {
                    if (tally->outcome != 0) return;
                    tally->outcome = 2;
                    no(v);
                });
        }
    });
}

std::shared_ptr<Promise> Promise::race(std::vector<std::shared_ptr<Promise>> list) {
    return create([list = std::move(list)](const Settle& ok, const Settle& no) {
        // One flag shared by all inputs: the first input to settle, either way, settles the race,
        // and every later reaction returns at once.
        auto settled = std::make_shared<bool>(false);
        for (const auto& input : list) {
            input
                ->then([settled, ok](const std::any& v) {
                    if (*settled) return;
                    *settled = true;
                    ok(v);
                })
                ->error([settled, no](const std::any& v) {
                    if (*settled) return;
                    *settled = true;
                    no(v);
                });
        }
    });
}

// The checks run in this order and match exact stored types only; any type not listed gives
// "[object]".
std::string value_text(const std::any& value) {
    if (!value.has_value()) return "null";
    if (auto* s = std::any_cast<std::string>(&value)) return *s;
    // A null C string prints as "null".
    if (auto* s = std::any_cast<const char*>(&value)) return *s ? *s : "null";
    if (auto* b = std::any_cast<bool>(&value)) return *b ? "true" : "false";
    if (auto* d = std::any_cast<double>(&value)) return text::number(*d);
    if (auto* f = std::any_cast<float>(&value)) return text::number(*f);
    if (auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
    if (auto* i = std::any_cast<int64_t>(&value)) return std::to_string(*i);
    if (auto* j = std::any_cast<types::Json>(&value)) return types::json_text(*j);
    if (auto* j = std::any_cast<types::JsonPtr>(&value)) return *j ? types::json_text(**j) : "null";
    if (auto* e = std::any_cast<types::Error>(&value)) return e->text();
    if (auto* e = std::any_cast<DebugError>(&value)) return e->text();
    if (auto* e = std::any_cast<PromiseError>(&value)) return e->text();
    if (auto* e = std::any_cast<TextError>(&value)) return e->text();
    if (auto* v = std::any_cast<std::shared_ptr<buffers::ArrayBufferView>>(&value)) {
        return *v ? (*v)->toString() : "null";
    }
    if (auto* p = std::any_cast<std::shared_ptr<Promise>>(&value))
        return *p ? (*p)->toString() : "null";
    // A vector prints its values recursively, with commas and no spaces; example: {1,
    // std::string("a"), {}} gives "[1,a,null]".
    if (auto* list = std::any_cast<std::vector<std::any>>(&value)) {
        std::string out = "[";
        for (size_t i = 0; i < list->size(); ++i) {
            if (i > 0) out += ",";
            out += value_text((*list)[i]);
        }
        return out + "]";
    }
    return "[object]";
}

}  // namespace loom::api
