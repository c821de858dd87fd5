/*
 * Checks the promise scheduler by the order in which things happen. Promise::create queues its
 * executor as a job, Promises::step runs the queued jobs with the calls deferred between them, and
 * Promises::next runs a single job alone. Reactions added to a pending promise run inside the
 * onfulfill or onreject call that settles it, while those added to a settled one wait for the next
 * step. The promises made by then, error, all, race and the linking calls need a step of their own
 * to settle, so most tests drive them with steps_until_settled.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/api/Promise.h"
#include "platform/api/PromiseError.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/types/Error.h"

namespace {

using loom::api::Promise;
using loom::api::Promises;
using loom::api::PromiseState;
using Settle = Promise::Settle;

// Throws std::bad_any_cast when the value is not an int, and that fails the calling test.
int as_int(const std::any& v) {
    return std::any_cast<int>(v);
}

// Steps the scheduler until `p` settles; the number of steps it took.
int steps_until_settled(const std::shared_ptr<Promise>& p, int limit = 10) {
    // Steps before it looks, so a promise that is already settled still costs one step and returns
    // 1. A result of -1 means it stayed pending for all `limit` steps, as a promise waiting on a
    // parent that never settles does.
    for (int steps = 1; steps <= limit; ++steps) {
        Promises::step();
        if (p->state != PromiseState::pending) return steps;
    }
    return -1;
}

// The executor does not run inside create: it waits in the job queue, so the promise stays pending
// with an empty result until the first step runs it.
TEST(Promise, ExecutorWaitsForTheNextStep) {
    int runs = 0;
    auto p = Promise::create([&](const Settle& ok, const Settle&) {
        ++runs;
        ok(1);
    });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(p->state, PromiseState::pending);
    // An empty result prints as null, the same text value_text gives an empty std::any.
    EXPECT_EQ(p->toString(), "Promise { state:pending, result:null }");
    EXPECT_EQ(steps_until_settled(p), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(as_int(p->result), 1);
}

// resolve(5) is still pending when then is called, so the reaction is registered rather than
// deferred, and it runs inside the fulfilment made by resolve's job.
TEST(Promise, ReactionsOnAPendingPromiseRunInsideTheSettleCall) {
    auto p = Promise::resolve(5);
    std::vector<int> seen;
    auto chained = p->then([&](const std::any& v) {
        // The state is already fulfilled when the reaction runs, so the settle call sets state and
        // result before it walks its reactions.
        EXPECT_EQ(p->state, PromiseState::fulfilled);
        seen.push_back(as_int(v));
    });
    EXPECT_TRUE(seen.empty());
    Promises::next();  // only the job, no deferred calls
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(chained->state, PromiseState::pending);  // its own job has not run
    EXPECT_EQ(steps_until_settled(chained), 1);
    EXPECT_EQ(as_int(chained->result), 5);
}

// Once p is settled, then and add_settle queue deferred calls instead of registering reactions,
// and nothing runs until a step.
TEST(Promise, ReactionsOnASettledPromiseAreDeferred) {
    auto p = Promise::resolve(std::string("ok"));
    Promises::step();
    ASSERT_EQ(p->toString(), "Promise { state:fulfilled, result:ok }");

    std::vector<std::string> seen;
    auto chained =
        p->then([&](const std::any& v) { seen.push_back(std::any_cast<std::string>(v)); });
    p->add_settle([&](const std::any&) { seen.push_back("settle"); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(steps_until_settled(chained), 1);
    // Both deferred reactions ran in the order they were added, and the chained promise settled
    // within that same step.
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "settle"}));
    EXPECT_EQ(std::any_cast<std::string>(chained->result), "ok");

    // add_fulfill looks at no state: it waits for the next fulfilment.
    int late = 0;
    // add_fulfill only appends to the list that onfulfill walks, so it runs on neither the step
    // nor the earlier fulfilment, but it does run inside a later onfulfill made by hand.
    p->add_fulfill([&](const std::any&) { ++late; });
    Promises::step();
    EXPECT_EQ(late, 0);
    p->onfulfill(std::string("again"));
    EXPECT_EQ(late, 1);
}

TEST(Promise, ThenCarriesTheParentsResultDownTheChain) {
    auto p = Promise::resolve(3);
    std::vector<std::string> order;
    std::any g_saw;
    auto last =
        p->then([&](const std::any&) { order.push_back("f"); })->then([&](const std::any& v) {
            order.push_back("g");
            g_saw = v;
        });
    EXPECT_GT(steps_until_settled(last), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"f", "g"}));
    EXPECT_EQ(as_int(g_saw), 3);
    EXPECT_EQ(as_int(last->result), 3);

    // A rejection without a handler passes down the chain unchanged.
    auto failed =
        Promise::reject(loom::types::Error::error("x"))->then([](const std::any&) { FAIL(); });
    EXPECT_GT(steps_until_settled(failed), 0);
    EXPECT_EQ(failed->state, PromiseState::rejected);
    // value_text writes an Error as its kind followed by its text in parentheses, here error(x).
    EXPECT_EQ(loom::api::value_text(failed->result), "error(x)");
}

// The handler runs only for the rejection, since a call on the fulfilled side too would make
// handled 5 (1 + 4). Both resulting promises are fulfilled with an empty result, whichever way
// their parent went.
TEST(Promise, ErrorOnAPendingPromiseFulfilsEmptyEitherWay) {
    int handled = 0;
    auto fulfilled = Promise::resolve(3)->error([&](const std::any&) { ++handled; });
    auto rejected = Promise::reject(4)->error([&](const std::any& v) { handled += as_int(v); });
    steps_until_settled(fulfilled);
    steps_until_settled(rejected);
    EXPECT_EQ(handled, 4);
    for (const auto& p : {fulfilled, rejected}) {
        EXPECT_EQ(p->state, PromiseState::fulfilled);
        EXPECT_FALSE(p->result.has_value());
    }
}

// On an already settled parent, error still calls its handler only for a rejection, but the new
// promise copies the parent's state and result instead of fulfilling empty.
TEST(Promise, ErrorOnASettledPromise) {
    auto ok = Promise::resolve(3);
    auto no = Promise::reject(4);
    Promises::step();
    int handled = 0;
    auto after_ok = ok->error([&](const std::any&) { ++handled; });
    auto after_no = no->error([&](const std::any& v) { handled += as_int(v); });
    steps_until_settled(after_ok);
    steps_until_settled(after_no);
    EXPECT_EQ(handled, 4);
    EXPECT_EQ(after_ok->state, PromiseState::fulfilled);
    EXPECT_EQ(as_int(after_ok->result), 3);
    EXPECT_EQ(after_no->state, PromiseState::rejected);
    EXPECT_EQ(as_int(after_no->result), 4);
}

TEST(Promise, OneStepRunsEveryQueuedExecutorWithTheDeferredCallsBetween) {
    std::vector<std::string> order;
    std::vector<std::shared_ptr<Promise>> made;
    for (std::string name : {"a", "b", "c"}) {
        made.push_back(Promise::create([&order, name](const Settle& ok, const Settle&) {
            order.push_back(name);
            Promises::defer(
                [&order, name](const std::any&) { order.push_back(name + "-deferred"); });
            ok();
        }));
    }
    Promises::step();
    // Each deferred call runs right after the job that deferred it and before the next job, not
    // once the whole queue has drained.
    EXPECT_EQ(order,
              (std::vector<std::string>{"a", "a-deferred", "b", "b-deferred", "c", "c-deferred"}));
    for (const auto& p : made) EXPECT_EQ(p->state, PromiseState::fulfilled);
}

TEST(Promise, AJobQueuedAfterTheChainEndedWaitsForTheNextStep) {
    std::shared_ptr<Promise> late;
    // The chain's last `next` finds the queue empty; a promise made by a
    // deferred call after that waits.
    Promises::defer([&](const std::any&) {
        Promises::defer([&](const std::any&) { late = Promise::resolve(1); });
    });
    Promises::step();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->state, PromiseState::pending);
    EXPECT_EQ(steps_until_settled(late), 1);

    // One made by an executor joins the running chain.
    std::shared_ptr<Promise> inner;
    auto outer = Promise::create([&](const Settle& ok, const Settle&) {
        inner = Promise::resolve(2);
        ok();
    });
    Promises::step();
    EXPECT_EQ(outer->state, PromiseState::fulfilled);
    EXPECT_EQ(inner->state, PromiseState::fulfilled);
}

// The second call is not ignored: no(2) overwrites both state and result. The settle reaction runs
// once, with the first value, while the reject reaction, which the fulfilment did not run, runs on
// the rejection.
TEST(Promise, ASecondSettleRunsOnlyWhatIsStillRegistered) {
    std::vector<std::string> order;
    auto p = Promise::create([](const Settle& ok, const Settle& no) {
        ok(1);
        no(2);
    });
    p->add_fulfill(
        [&](const std::any& v) { order.push_back("fulfil " + std::to_string(as_int(v))); });
    p->add_reject(
        [&](const std::any& v) { order.push_back("reject " + std::to_string(as_int(v))); });
    p->add_settle(
        [&](const std::any& v) { order.push_back("settle " + std::to_string(as_int(v))); });
    Promises::step();
    EXPECT_EQ(p->state, PromiseState::rejected);
    EXPECT_EQ(as_int(p->result), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"fulfil 1", "settle 1", "reject 2"}));
}

// A reaction added while onfulfill walks its list is reached in that same walk, so one onfulfill
// call gives 1 then 2.
TEST(Promise, ReactionsAddedWhileTheListRunsRunInTheSamePass) {
    std::vector<int> order;
    auto p = Promise::create([](const Settle&, const Settle&) {});
    p->add_fulfill([&](const std::any&) {
        order.push_back(1);
        p->add_fulfill([&](const std::any&) { order.push_back(2); });
    });
    p->onfulfill(0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Promise, NullReactionsChangeNothing) {
    auto p = Promise::create([](const Settle&, const Settle&) {});
    p->add_fulfill(nullptr);
    p->add_reject(nullptr);
    EXPECT_TRUE(p->fulfill_reactions.empty());
    EXPECT_TRUE(p->reject_reactions.empty());
    // A null reject reaction neither joins the list nor sets was_caught; only a real one sets it.
    EXPECT_FALSE(p->was_caught);
    p->add_reject([](const std::any&) {});
    EXPECT_TRUE(p->was_caught);

    Promises::queue(nullptr);
    Promises::defer(nullptr);
    EXPECT_EQ(Promises::calls.size(), 1u);  // p's own job
    EXPECT_TRUE(Promises::defers.empty());
}

// For each link the parent either fulfils or rejects with 9, as listed, and is either still
// pending or already settled when the link is made. The linked promise must reach the listed
// state, and it keeps the 9 only for the non-empty variants.
TEST(Promise, LinkedPromisesFollowTheirTable) {
    struct Case {
        const char* name;
        std::shared_ptr<Promise> (Promise::*link)();
        bool parent_fulfils;
        PromiseState state;
        bool keeps_result;
    } cases[] = {
        {"promise/ok", &Promise::new_linked_promise, true, PromiseState::fulfilled, true},
        {"promise/no", &Promise::new_linked_promise, false, PromiseState::rejected, true},
        {"resolve/no", &Promise::new_linked_resolve, false, PromiseState::fulfilled, true},
        {"reject/ok", &Promise::new_linked_reject, true, PromiseState::rejected, true},
        {"resolve_empty/no", &Promise::new_linked_resolve_empty, false, PromiseState::fulfilled,
         false},
        {"reject_empty/ok", &Promise::new_linked_reject_empty, true, PromiseState::rejected, false},
    };
    for (const auto& c : cases) {
        for (bool settled_first : {false, true}) {
            auto parent = c.parent_fulfils ? Promise::resolve(9) : Promise::reject(9);
            if (settled_first) Promises::step();
            // Calls the linking member through the table's pointer. With settled_first the parent
            // is already settled, so the link's reaction is deferred; otherwise it runs inside the
            // parent's settle call.
            auto linked = ((*parent).*c.link)();
            EXPECT_GT(steps_until_settled(linked), 0) << c.name;
            EXPECT_EQ(linked->state, c.state) << c.name << " settled first: " << settled_first;
            EXPECT_EQ(linked->result.has_value(), c.keeps_result) << c.name;
        }
    }
}

TEST(Promise, AChainSettlesWhenNobodyHoldsTheParent) {
    // Pending parent: its reaction runs inside its own settle call.
    auto chained = Promise::resolve(5)->then(nullptr);
    EXPECT_GT(steps_until_settled(chained), 0);
    EXPECT_EQ(as_int(chained->result), 5);

    // Settled parent dropped before the deferred link reaction runs.
    auto parent = Promise::reject(6);
    Promises::step();
    auto linked = parent->new_linked_promise();
    // Dropping the test's last reference before the deferred reaction runs does not stop it: the
    // linked promise still settles rejected with 6.
    parent.reset();
    EXPECT_GT(steps_until_settled(linked), 0);
    EXPECT_EQ(linked->state, PromiseState::rejected);
    EXPECT_EQ(as_int(linked->result), 6);
}

// An empty input list gives all and race nothing to wait on, and no later job settles them either,
// just as with a reaction whose parent never settles.
TEST(Promise, AllAndRaceOfNothingStayPending) {
    auto all = Promise::all({});
    auto race = Promise::race({});
    // A parent that never settles, with a reaction waiting on it.
    auto never = Promise::create([](const Settle&, const Settle&) {});
    auto waiting = never->then([](const std::any&) {});
    for (int i = 0; i < 5; ++i) Promises::step();
    EXPECT_EQ(all->state, PromiseState::pending);
    EXPECT_EQ(race->state, PromiseState::pending);
    EXPECT_EQ(waiting->state, PromiseState::pending);
}

// all settles only when its last input does, and its result follows the order of the inputs, not
// the order in which they settled.
TEST(Promise, AllKeepsInputOrder) {
    std::vector<Settle> keep;
    auto a = Promise::create([&](const Settle& ok, const Settle&) { keep.push_back(ok); });
    auto b = Promise::resolve(std::string("b"));
    auto all = Promise::all({a, b});
    Promises::step();
    EXPECT_EQ(b->state, PromiseState::fulfilled);
    EXPECT_EQ(all->state, PromiseState::pending);
    ASSERT_EQ(keep.size(), 1u);
    // Calling the kept settle function settles a directly, outside any step, and all settles
    // within that same call.
    keep[0](std::string("a"));
    EXPECT_EQ(all->state, PromiseState::fulfilled);
    // value_text writes a list in brackets, comma-separated and without spaces.
    EXPECT_EQ(loom::api::value_text(all->result), "[a,b]");
}

// The first rejection settles all at once; fulfilments and rejections that come after it change
// neither its state nor its result.
TEST(Promise, AllRejectsWithTheFirstRejection) {
    std::vector<Settle> oks, nos;
    std::vector<std::shared_ptr<Promise>> inputs;
    for (int i = 0; i < 3; ++i) {
        inputs.push_back(Promise::create([&](const Settle& ok, const Settle& no) {
            oks.push_back(ok);
            nos.push_back(no);
        }));
    }
    auto all = Promise::all(inputs);
    Promises::step();
    oks[0](1);
    nos[1](std::string("first"));
    EXPECT_EQ(all->state, PromiseState::rejected);
    oks[2](3);
    nos[0](std::string("second"));
    EXPECT_EQ(all->state, PromiseState::rejected);
    EXPECT_EQ(loom::api::value_text(all->result), "first");
}

// The second input settles first, in both directions, and the first input's later ok(1) changes
// nothing.
TEST(Promise, RaceTakesTheFirstToSettleEitherWay) {
    for (bool first_fulfils : {true, false}) {
        std::vector<Settle> oks, nos;
        auto make = [&] {
            return Promise::create([&](const Settle& ok, const Settle& no) {
                oks.push_back(ok);
                nos.push_back(no);
            });
        };
        auto a = make();
        auto b = make();
        auto race = Promise::race({a, b});
        Promises::step();
        if (first_fulfils) {
            oks[1](2);
        } else {
            nos[1](2);
        }
        oks[0](1);
        EXPECT_EQ(race->state, first_fulfils ? PromiseState::fulfilled : PromiseState::rejected);
        EXPECT_EQ(as_int(race->result), 2);
    }
}

// onexception rejects the promise. With no reject reaction registered it throws a PromiseError
// that names the promise; with one registered, as error adds, it calls that reaction instead.
TEST(Promise, OnexceptionReportsOnlyUnhandledRejections) {
    auto unhandled = Promise::create([](const Settle&, const Settle&) {});
    try {
        unhandled->onexception(std::string("bad"));
        FAIL();
    } catch (const loom::api::PromiseError& e) {
        EXPECT_EQ(e.text(), "UnhandledPromiseRejection(Promise { state:rejected, result:bad })");
    }

    auto handled = Promise::create([](const Settle&, const Settle&) {});
    std::string seen;
    handled->error([&](const std::any& v) { seen = std::any_cast<std::string>(v); });
    EXPECT_NO_THROW(handled->onexception(std::string("bad")));
    EXPECT_EQ(seen, "bad");

    // On a settled promise the check is deferred and the state kept.
    auto settled = Promise::reject(std::string("old"));
    Promises::step();
    // On a settled promise the check is deferred, so the throw comes out of the next step and the
    // old result stays.
    EXPECT_NO_THROW(settled->onexception(std::string("new")));
    EXPECT_THROW(Promises::step(), loom::api::PromiseError);
    EXPECT_EQ(std::any_cast<std::string>(settled->result), "old");
}

// An exception from the executor propagates out of step, and the promise is left pending.
TEST(Promise, NothingCatchesAnExecutorsError) {
    auto p =
        Promise::create([](const Settle&, const Settle&) { throw loom::types::Error::init("x"); });
    EXPECT_THROW(Promises::step(), loom::types::Error);
    EXPECT_EQ(p->state, PromiseState::pending);
}

TEST(Promise, ValueTexts) {
    using loom::api::value_text;
    // Empty gives null, a whole double loses its decimals, Json is written compact, an Error as
    // kind(text) and a Uint8Array by its byte length and length. A PromiseState outside the
    // enumerators prints as its number.
    EXPECT_EQ(value_text({}), "null");
    EXPECT_EQ(value_text(std::string("ok")), "ok");
    EXPECT_EQ(value_text(1.0), "1");
    EXPECT_EQ(value_text(true), "true");
    EXPECT_EQ(value_text(loom::types::Json{{"a", 1}}), R"({"a":1})");
    EXPECT_EQ(value_text(loom::types::Error::parse("bad")), "parse(bad)");
    EXPECT_EQ(value_text(loom::api::buffers::Uint8Array::create(2)),
              "Uint8Array [byteLength:2, length:2]");
    EXPECT_EQ(loom::api::to_string(static_cast<PromiseState>(7)), "7");
}

}  // namespace
