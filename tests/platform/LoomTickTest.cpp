/*
 * These tests check the order of work within one Loom tick. A due timer runs first, then the
 * promise callbacks, then the callbacks queued with next, then the host's tick hooks, and last the
 * callbacks queued with defer. Each case sets host hooks or a script for the CoreTest harness,
 * which records everything into calls. The tests compare the tail after a marker line, completed
 * with then_shutdown, against the order expected. Further cases cover how start-up drains the
 * queues, frozen ticks, asking for shutdown from the game or twice, and quit or terminating
 * events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Loom.h"
#include "platform/api/Promise.h"
#include "platform/api/Timer.h"
#include "tests/platform/LoomHarness.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::CoreTest;
using cellarnix::test::then_shutdown;
using loom::Loom;
using loom::api::Timer;
using loom::types::SystemEventType;

// What a tick did, from the routed tick on: the core's work is logged by
// callbacks, the host's tick by its hooks.
class LoomTick : public CoreTest {
protected:
    void log(const std::string& what) { calls.push_back(what); }
    // Captures `what` by value so the callback can outlive the caller's string and run later from
    // a queue.
    Loom::Callback logs(const std::string& what) {
        return [this, what] { log(what); };
    }
    // The markers, the queued callbacks, the host's own hooks and the start
    // of the runtime's loop: no routed events, log lines, updates or renders.
    static Calls work(const Calls& calls) {
        Calls out;
        for (const auto& call : calls) {
            // For example, "host se_tick", "runtime x", "update" and lines starting with a space
            // are dropped, while "ontickstart", "N1" and "runtime run" are kept.
            bool other = call.rfind("io ", 0) == 0 || call.rfind("host ", 0) == 0 ||
                         (call.rfind("runtime ", 0) == 0 && call != "runtime run") ||
                         call.rfind("config ", 0) == 0 || call.rfind(" ", 0) == 0 ||
                         call == "update" || call == "tick";
            if (!other) out.push_back(call);
        }
        return out;
    }
};

TEST_F(LoomTick, TimersThenPromisesThenQueuedCallsThenTheHost) {
    script = [this](Loom& c) {
        Timer::delay(0.5, [this] {
            log("timer");
            Loom::next(logs("next from timer"));
            Loom::defer(logs("defer from timer"));
            loom::api::Promise::resolve()->then([this](const std::any&) { log("promise"); });
        });
        // Queued between ticks, this runs in the first tick, after the routed se_tick and before
        // ontickstart.
        Loom::next(logs("next from between ticks"));
        // The expected log shows that after this 0.5 the first tick does not yet run the timer;
        // the further 0.25 makes it due.
        clock.advance(0.5);
        log("-- not yet due");
        tick(c);
        clock.advance(0.25);
        log("-- due");
        // In this tick the timer runs, then the promise it resolved, then its next callback, then
        // the host hooks; its defer comes only after ontickend.
        tick(c);
    };
    run();
    EXPECT_EQ(
        calls_from("-- not yet due"),
        (then_shutdown({"-- not yet due", "io se_tick", "host se_tick", "next from between ticks",
                        "ontickstart", "update", "tick", "ontickend", "-- due", "io se_tick",
                        "host se_tick", "timer", "promise", "next from timer", "ontickstart",
                        "update", "tick", "ontickend", "defer from timer"})));
}

TEST_F(LoomTick, QueuedCallbacksRunInTheTickThatTheQueueOrderGives) {
    int ticks = 0;
    host.on_tick = [&] {
        // Only the first host tick queues work, so the later ticks show where the nested callbacks
        // land.
        if (++ticks != 1) return;
        Loom::next([this] {
            log("next from tick");
            Loom::next(logs("next from next"));
            Loom::defer(logs("defer from next"));
        });
        Loom::defer([this] {
            log("defer from tick");
            Loom::defer(logs("defer from defer"));
        });
    };
    script = [this](Loom& c) {
        for (const char* marker : {"== 1", "== 2", "== 3"}) {
            log(marker);
            tick(c);
        }
    };
    run();
    // A next queued in a tick waits for the following tick, while a defer runs at that tick's end.
    // A defer queued during the defer pass waits for the next tick's end, after defers queued
    // earlier in the order.
    EXPECT_EQ(work(calls_from("== 1")),
              (Calls{"== 1", "ontickstart", "ontickend", "defer from tick",  //
                     "== 2", "next from tick", "ontickstart", "ontickend", "defer from defer",
                     "defer from next",  //
                     "== 3", "next from next", "ontickstart", "ontickend", "ondestroy"}));
}

TEST_F(LoomTick, StartUpStepsEmptyBothQueuesInTurn) {
    host.on_ready = [this] {
        Loom::next([this] {
            log("N1");
            Loom::next(logs("N2"));
        });
        Loom::defer([this] {
            log("D1");
            Loom::defer(logs("D2"));
            // Waits for the step after the ready event.
            Loom::next([this] {
                log("N3");
                Loom::defer([this] {
                    log("D4");
                    // Waits for the first tick.
                    Loom::next(logs("N5"));
                });
            });
        });
    };
    run();
    // Start-up empties the next queue, including callbacks it adds to itself, and then the defer
    // queue. It does this again for N3 and D4 before "runtime run", but N5, queued in that later
    // defer pass, runs only in the first tick.
    EXPECT_EQ(work(calls), (Calls{"ready", "N1", "N2", "D1", "D2", "N3", "D4", "runtime run", "N5",
                                  "ontickstart", "ontickend", "ondestroy"}));
}

TEST_F(LoomTick, AFrozenTickIsRoutedButDoesNoWork) {
    script = [this](Loom& c) {
        EXPECT_TRUE(c.set_freeze(true));
        Timer::delay(0.1, logs("timer"));
        Loom::next(logs("next"));
        Loom::defer(logs("defer"));
        loom::api::Promise::resolve()->then([this](const std::any&) { log("promise"); });
        clock.advance(1);
        log("-- frozen");
        tick(c);
        EXPECT_FALSE(c.set_freeze(false));
        log("-- thawed");
        tick(c);
    };
    run();
    // The frozen tick is still routed to io and host, but no timer, promise, queue or hook runs.
    // All of that work runs in the first tick after thawing, in the usual order, and se_unfreeze
    // is routed as soon as set_freeze(false) is called.
    EXPECT_EQ(calls_from("-- frozen"),
              (then_shutdown({"-- frozen", "io se_tick", "host se_tick", "io se_unfreeze",
                              "host se_unfreeze", "-- thawed", "io se_tick", "host se_tick",
                              "timer", "promise", "next", "ontickstart", "update", "tick",
                              "ontickend", "defer"})));
    // se_freeze is routed before the "-- frozen" marker, so it is checked with called rather than
    // in the compared tail.
    EXPECT_TRUE(called("host se_freeze"));
}

TEST_F(LoomTick, AnEventDispatchedWhileATickIsRoutedKeepsTheTicksWork) {
    bool first = true;
    host.on_event = [&](const loom::types::SystemEvent& e) {
        if (e.type == SystemEventType::se_tick && first) {
            first = false;
            core->set_freeze(false);  // refills the routed record
        }
    };
    run();
    // se_unfreeze is routed in the middle of the first tick, yet the tick's work still follows it.
    EXPECT_EQ(calls_from("runtime run"),
              (then_shutdown({"runtime run", "io se_tick", "host se_tick", "io se_unfreeze",
                              "host se_unfreeze", "ontickstart", "update", "tick", "ontickend"})));
}

TEST_F(LoomTick, AShutdownAskedByTheGameHappensInTheNextTicksQueue) {
    int ticks = 0;
    host.on_tick = [&] {
        if (++ticks == 1) {
            Loom* c = core.get();
            // The shutdown runs in the next tick's queue pass. That tick still runs the due timer
            // before it, but no host tick hook or defer runs, so ticks stays 1.
            Loom::next([c] { c->shutdown(); });
            Timer::delay(0, logs("timer"));
            Loom::defer(logs("defer after the request"));
        }
    };
    script = [this](Loom& c) {
        tick(c);
        clock.advance(1);
        log("-- shutdown tick");
        tick(c);
        EXPECT_TRUE(c.has_shutdown);
    };
    run();
    EXPECT_EQ(calls_from("-- shutdown tick"),
              (then_shutdown({"-- shutdown tick", "io se_tick", "host se_tick", "timer"})));
    EXPECT_EQ(ticks, 1);
}

TEST_F(LoomTick, ShutdownRunsOnceAndOnlyLogsLaterCalls) {
    run();
    // run() has already shut down, so this second call only logs one info line. Its five leading
    // spaces are the padding Debug gives "Loom".
    core->shutdown();
    Calls expected = then_shutdown({});
    expected.push_back("     i / loom / shutdown / called again, already shutting down - ignoring");
    EXPECT_EQ(calls_from("ondestroy"), expected);
}

TEST_F(LoomTick, QuitAndTerminatingEventsShutDownAtOnce) {
    struct Case {
        SystemEventType type;
        const char* routed;
        bool immediate;
    };
    // se_quit expects immediate false and se_app_terminating true; the flag is passed on to
    // then_shutdown for the expected shutdown lines.
    for (Case c : {Case{SystemEventType::se_quit, "se_quit", false},
                   Case{SystemEventType::se_app_terminating, "se_app_terminating", true}}) {
        SCOPED_TRACE(c.routed);
        // run() is called once per case, so the log is cleared to start each case fresh.
        calls.clear();
        script = [c](Loom& core) { core.dispatch_event(c.type); };
        run();
        EXPECT_EQ(calls_from("runtime run"),
                  then_shutdown({"runtime run", std::string("io ") + c.routed,
                                 std::string("host ") + c.routed},
                                c.immediate));
    }
}

}  // namespace
