/*
 * Exercises the Events bus: exact and wildcard listeners, case-insensitive filter matching, queued
 * events drained by process, scheduled events fired by timers, ids, tagging of properties, and
 * clearing or destroying. The fixture installs a Kiln utils object also used by pigment's
 * services, a counting random source for ids, and a Kiln timer, then drives time by setting a
 * manual clock and updating the platform timers. Listeners made by named append strings to calls,
 * so tests compare the exact order of delivery. Several tests reach into the bus's containers
 * directly to check what is stored or dropped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "utilities/GeneralRandom.h"
#include "platform/api/Debug.h"
#include "render/Services.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Thrown.h"

namespace {

using kiln::EventProperties;
using kiln::Events;
using loom::types::Json;

class EventsTest : public testing::Test {
protected:
    void SetUp() override {
        // One utils object is shared by Kiln and pigment's services.
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
        // Every id differs.
        kiln::utils::GeneralRandom::set_source([n = 0]() mutable { return ++n / 1024.0; });
        // A fresh Kiln timer for each test; scheduled events fire only after tick_to has set the
        // clock and updated the platform timers.
        kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
    }

    // A listener that logs its name, and the "n" field of the properties when set.
    kiln::EventListener named(const std::string& name) {
        // name is captured by value; with properties holding "n" the entry is the name followed by
        // that string, so named("star") with props(":fired") logs "star:fired", and null
        // properties log the bare name.
        return [this, name](const EventProperties& p) {
            calls.push_back(p && p->contains("n") ? name + (*p)["n"].get<std::string>() : name);
        };
    }

    // Wraps the one-field record {"n": n} in the shared pointer form that listeners receive.
    static EventProperties props(const std::string& n) {
        return std::make_shared<Json>(Json{{"n", n}});
    }

    // Sets an absolute time rather than a step, so tick_to(1.5) after tick_to(0.5) moves the clock
    // by one second, then runs every timer that has come due.
    void tick_to(double seconds) {
        clock.set(seconds);
        loom::api::Timer::update();
    }

    cellarnix::test::ManualClock clock;
    // Default-constructed for each test.
    Events bus;
    std::vector<std::string> calls;
};

// The same pair of listeners hears one event by all three routes: fire at once, queue then
// process, and a schedule one second ahead reached at 1.5 s. On each route the star listener runs
// before the exact one, although it was registered later.
TEST_F(EventsTest, AStarListenerHearsEveryEventBeforeTheExactListeners) {
    bus.listen("jump", named("exact"));
    bus.listen("*", named("star"));
    EXPECT_TRUE(bus.fire("jump", props(":fired")));
    bus.queue("jump", props(":queued"));
    bus.process();
    bus.schedule(1.0, "jump", props(":scheduled"));
    tick_to(1.5);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"star:fired", "exact:fired", "star:queued", "exact:queued",
                                        "star:scheduled", "exact:scheduled"}));

    // fire answers whether any list of listeners matched: false on an empty bus, true for "other"
    // because the star filter matches it.
    calls.clear();
    Events quiet;
    EXPECT_FALSE(quiet.fire("nobody"));
    EXPECT_TRUE(bus.fire("other"));  // only the star hears it
    EXPECT_EQ(calls, (std::vector<std::string>{"star"}));
}

// From the cases: a star stands for any run of characters, a dot for any one character (so "a.c*"
// matches "xabcx" but not "ac"), letter case is ignored, and the match may lie anywhere in the
// name.
TEST_F(EventsTest, FiltersIgnoreCaseAndMatchAnywhere) {
    struct Case {
        const char* filter;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"walk*", "player.WALKING.left", true},
        {"walk*", "run", false},
        {"a.c*", "xabcx", true},
        {"a.c*", "ac", false},
        {"*end", "the END", true},
        {"a*c", "a-b-c", true},
        {"(*", "(anything", false},  // not a valid pattern
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bus.does_filter_event(c.filter, c.name), c.matches) << c.filter << " " << c.name;
    }

    // Exact names are compared as they are.
    bus.listen("Jump", named("exact"));
    // With only the exact "Jump" registered, "jump" and "Jump2" match no list, so both fires
    // answer false.
    EXPECT_FALSE(bus.fire("jump"));
    EXPECT_FALSE(bus.fire("Jump2"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, AnInvalidFilterWarnsOnceAndMatchesNothing) {
    std::vector<std::string> lines;
    // Routes debug output into lines so that the warning can be counted.
    loom::api::Debug::set_trace(
        [&](const std::string& line, const loom::api::TracePosition&) { lines.push_back(line); });
    // Registering "[*" warns once at once; firing "[x" afterwards adds no line and reaches only
    // the star listener, and the broken connection can still be removed by its id.
    std::string id = bus.listen("[*", named("broken"));
    bus.listen("*", named("star"));
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 checks that the line starts with the expected text.
    EXPECT_EQ(lines[0].rfind("   i / events / the filter \"[*\" is not a valid pattern", 0), 0u)
        << lines[0];
    EXPECT_TRUE(bus.fire("[x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"star"}));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(bus.unlisten(id));
}

// A filter is compiled when it is first registered and that pattern serves every fire and
// every further listener of the same text, until the bus is cleared.
TEST_F(EventsTest, AFilterIsCompiledOnceAndReusedUntilTheBusClears) {
    bus.listen("walk*", named("a"));
    // filter_patterns maps the filter text to its compiled pattern; the pointer is kept so a later
    // lookup can show it is the same object.
    const auto compiled = bus.filter_patterns.at("walk*");
    ASSERT_NE(compiled, nullptr);
    bus.listen("walk*", named("b"));
    EXPECT_TRUE(bus.fire("walking"));
    EXPECT_FALSE(bus.fire("run"));
    EXPECT_TRUE(bus.does_filter_event("walk*", "WALK"));
    EXPECT_EQ(bus.filter_patterns.at("walk*"), compiled);
    EXPECT_EQ(bus.filter_patterns.size(), 1u) << "exact names and fired names add nothing";
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // Clearing drops the pattern cache with the listeners.
    bus.clear();
    EXPECT_TRUE(bus.filter_patterns.empty());
}

// A filter whose last listener leaves is forgotten with its pattern, also when it leaves during
// a fire of that filter (the fire forgets it after its walk); an exact name's emptied list stays.
// What fire answers is the same either way.
TEST_F(EventsTest, AFilterGoesWithItsLastListenerAndAnExactNameStays) {
    // The two filter listeners share one list and one pattern; after a leaves, the pattern pointer
    // is unchanged, and only when b leaves do both the list and the pattern go.
    const std::string a = bus.listen("enemy.7.*", named("a"));
    const std::string b = bus.listen("enemy.7.*", named("b"));
    const std::string name = bus.listen("enemy.7.hit", named("exact"));
    const auto compiled = bus.filter_patterns.at("enemy.7.*");
    EXPECT_TRUE(bus.unlisten(a));
    EXPECT_EQ(bus.filter_patterns.at("enemy.7.*"), compiled) << "one listener still there";
    EXPECT_TRUE(bus.unlisten(b));
    EXPECT_TRUE(bus.unlisten(name));
    EXPECT_FALSE(bus.event_filters.contains("enemy.7.*"));
    EXPECT_FALSE(bus.filter_patterns.contains("enemy.7.*"));
    EXPECT_TRUE(bus.event_slots.contains("enemy.7.hit"));
    EXPECT_TRUE(bus.fire("enemy.7.hit"));
    EXPECT_FALSE(bus.fire("enemy.7.died"));
    EXPECT_TRUE(calls.empty());

    // Listening again compiles it afresh.
    bus.listen("enemy.7.*", named("again"));
    EXPECT_NE(bus.filter_patterns.at("enemy.7.*"), nullptr);
    EXPECT_TRUE(bus.fire("enemy.7.died"));
    EXPECT_EQ(calls, (std::vector<std::string>{"again"}));

    // Leaving during its own fire: a listener registered on it in the same walk is still called,
    // and the list goes once the fire has walked it.
    calls.clear();
    bus.clear();
    std::string once;
    // once is reassigned inside the handler, so the second unlisten removes the re-registered
    // connection; the re-registration happens only on the first call, and both listeners run in
    // this one fire.
    once = bus.listen("boss.*", [&](const EventProperties&) {
        calls.push_back("once");
        bus.unlisten(once);
        EXPECT_TRUE(bus.event_filters.contains("boss.*")) << "the running fire walks it";
        if (calls.size() == 1) {
            once = bus.listen("boss.*", [&](const EventProperties&) {
                calls.push_back("re-registered");
                bus.unlisten(once);
            });
        }
    });
    EXPECT_TRUE(bus.fire("boss.down"));
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "re-registered"}));
    EXPECT_TRUE(bus.event_filters.empty());
    EXPECT_TRUE(bus.filter_patterns.empty());
    EXPECT_FALSE(bus.fire("boss.down"));
}

// unlisten answers whether it removed a connection, so it is true once per id, for exact names and
// filters alike.
TEST_F(EventsTest, UnlistenRemovesTheConnectionOnce) {
    std::string id = bus.listen("jump", named("a"));
    EXPECT_TRUE(bus.unlisten(id));
    EXPECT_FALSE(bus.unlisten(id));
    EXPECT_FALSE(bus.unlisten("never-issued"));
    EXPECT_TRUE(bus.event_connections.empty());
    // The name's emptied list stays: a fire still reaches it and calls nobody.
    EXPECT_TRUE(bus.fire("jump"));
    EXPECT_TRUE(calls.empty());

    std::string filter = bus.listen("ju*", named("f"));
    EXPECT_TRUE(bus.unlisten(filter));
    EXPECT_FALSE(bus.unlisten(filter));
}

// listen does not merge equal listeners: each call gets its own id and fire calls the listener
// once per connection.
TEST_F(EventsTest, TheSameListenerTwiceIsTwoConnections) {
    auto listener = named("a");
    std::string first = bus.listen("jump", listener);
    std::string second = bus.listen("jump", listener);
    EXPECT_NE(first, second);
    bus.fire("jump");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
}

// Ids are drawn at random and may meet: a connection listened under an id already held takes its
// place under that id (the earlier one stays listed and is called), and of queued events that
// share an id the oldest goes first.
TEST_F(EventsTest, AnIdDrawnTwiceFindsTheLatestConnectionAndTheOldestQueuedEvent) {
    // A constant source makes every draw equal, so every id drawn from here on is the same text.
    kiln::utils::GeneralRandom::set_source([] { return 0.5; });
    const std::string id = bus.listen("jump", named("a"));
    // The second listen returns the same id and replaces the first in event_connections, which
    // keeps one entry; unlisten then removes b, while a stays in the name's list and fire still
    // calls it.
    ASSERT_EQ(bus.listen("jump", named("b")), id);
    EXPECT_EQ(bus.event_connections.size(), 1u);
    EXPECT_TRUE(bus.unlisten(id));
    EXPECT_FALSE(bus.unlisten(id));
    bus.fire("jump");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    calls.clear();
    bus.listen("x", named("x"));
    // All three queued events share the id; dequeue drops the oldest, "1", so process delivers
    // "x2" then "x3".
    for (const char* n : {"1", "2", "3"}) ASSERT_EQ(bus.queue("x", props(n)), id);
    EXPECT_TRUE(bus.dequeue(id));
    bus.process();
    EXPECT_EQ(calls, (std::vector<std::string>{"x2", "x3"}));
}

// The third argument of fire tags the properties with _event_name_ and _event_connection_count_
// before each list runs; the filter list, walked first, has one connection and the exact list two.
// With null properties a new record is made and passed to every listener.
TEST_F(EventsTest, TaggingWritesTheNameAndTheCountOfEachList) {
    std::vector<Json> seen;
    auto record = [&](const EventProperties& p) { seen.push_back(*p); };
    bus.listen("hit*", record);
    bus.listen("hit", record);
    bus.listen("hit", record);
    EXPECT_TRUE(bus.fire("hit", nullptr, true));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Json{{"_event_name_", "hit"}, {"_event_connection_count_", 1}}));
    EXPECT_EQ(seen[1], (Json{{"_event_name_", "hit"}, {"_event_connection_count_", 2}}));
    EXPECT_EQ(seen[2], seen[1]);

    // The caller's record is tagged in place.
    auto mine = props("x");
    // The caller's record is written into, so afterwards it holds the count of the last list
    // walked, 2, next to its own "n".
    bus.fire("hit", mine, true);
    EXPECT_EQ((*mine)["_event_connection_count_"], 2);
    EXPECT_EQ((*mine)["n"], "x");
    // Untagged, a null stays null.
    bus.listen("plain", [&](const EventProperties& p) { EXPECT_EQ(p, nullptr); });
    bus.fire("plain");
}

// In the first fire self runs once and removes itself, and later never runs because remover takes
// it out before its turn; next, between them, is not skipped. The second fire shows that self is
// gone for good.
TEST_F(EventsTest, RemovalsDuringAFireMissNoListenerStillRegistered) {
    std::string self_id, later_id;
    bus.listen("go", [&](const EventProperties&) {
        calls.push_back("self");
        bus.unlisten(self_id);
    });
    // Only one connection exists at this point, so the first entry of event_connections is the one
    // just listened.
    self_id = (*bus.event_connections.begin())->id;
    bus.listen("go", [&](const EventProperties&) {
        calls.push_back("remover");
        bus.unlisten(later_id);
    });
    bus.listen("go", named("next"));
    later_id = bus.listen("go", named("later"));
    bus.fire("go");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "next"}));
    calls.clear();
    bus.fire("go");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "next"}));
}

// A listener added to the same name during its fire is called later in that same fire.
TEST_F(EventsTest, ListenersAddedDuringAFireOfTheirNameRunInIt) {
    bus.listen("go", [&](const EventProperties&) {
        calls.push_back("a");
        if (calls.size() == 1) bus.listen("go", named("added"));
    });
    bus.fire("go");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "added"}));
}

// The star listener queues "later" while handling A; that event waits for the next process. The
// first process delivers A and X, B having been dequeued, the second delivers C, and the queue
// count ends at 0.
TEST_F(EventsTest, QueuedEventsFireAtTheNextProcessInOrder) {
    bus.listen("*", [&](const EventProperties& p) {
        calls.push_back((*p)["n"].get<std::string>());
        if ((*p)["n"] == "A") bus.queue("later", props("C"));
    });
    EXPECT_FALSE(bus.dequeue("none"));
    bus.queue("a", props("A"));
    std::string b = bus.queue("b", props("B"));
    bus.queue("x", props("X"));
    EXPECT_TRUE(bus.dequeue(b));
    EXPECT_FALSE(bus.dequeue(b));
    EXPECT_TRUE(calls.empty());
    bus.process();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "X"}));
    bus.process();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "X", "C"}));
    EXPECT_EQ(bus.event_queue_count, 0);
}

// clear inside a listener empties the queue, and process stops there instead of delivering
// "second".
TEST_F(EventsTest, ProcessStopsWhenAListenerEmptiesTheQueue) {
    bus.listen("first", [&](const EventProperties&) {
        calls.push_back("first");
        bus.clear();
    });
    bus.listen("second", named("second"));
    bus.queue("first");
    bus.queue("second");
    bus.process();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(bus.event_queue.empty());
}

// Both are due at 1.0: nothing fires at 0.5, the update at 1.5 fires "tick" once, the update at
// 5.0 does not fire it again, and the cancelled entry never fires.
TEST_F(EventsTest, ScheduledEventsFireOnceAndCanBeCancelled) {
    bus.listen("*", named("heard"));
    std::string fired = bus.schedule(1.0, "tick");
    std::string cancelled = bus.schedule(1.0, "never");
    EXPECT_FALSE(fired.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(bus.unschedule(cancelled));
    EXPECT_FALSE(bus.unschedule(cancelled));
    tick_to(0.5);
    EXPECT_TRUE(calls.empty());
    tick_to(1.5);
    tick_to(5.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"heard"}));
    // A fired entry is gone: nothing is left to cancel.
    EXPECT_TRUE(bus.event_schedules.empty());
    EXPECT_FALSE(bus.unschedule(fired));
}

// destroy drops every connection, slot, filter, queued and scheduled event, so a later timer
// update and process deliver nothing, yet the same bus then takes new listeners as usual.
TEST_F(EventsTest, DestroyLeavesAnEmptyUsableBus) {
    bus.listen("*", named("old"));
    bus.listen("x", named("old-x"));
    bus.queue("x");
    bus.schedule(1.0, "x");
    bus.destroy();
    EXPECT_TRUE(bus.event_connections.empty());
    EXPECT_TRUE(bus.event_slots.empty());
    EXPECT_TRUE(bus.event_filters.empty());
    EXPECT_TRUE(bus.event_queue.empty());
    EXPECT_TRUE(bus.event_schedules.empty());
    tick_to(2.0);
    bus.process();
    EXPECT_TRUE(calls.empty());

    bus.listen("x", named("new"));
    bus.fire("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

// The bus is freed while a schedule is pending; updating the timers past its time calls no
// listener.
TEST_F(EventsTest, ABusGoneBeforeItsScheduledEventsLeavesNothingToFire) {
    auto owned = std::make_unique<Events>();
    owned->listen("x", named("x"));
    owned->schedule(1.0, "x");
    owned.reset();
    tick_to(2.0);
    EXPECT_TRUE(calls.empty());
}

// The null listener throws at listen before a connection is stored, so fire then finds no list for
// "x" and answers false.
TEST_F(EventsTest, ANullListenerIsRefusedWhenRegistered) {
    try {
        bus.listen("x", nullptr);
        FAIL() << "no assertion";
    } catch (const kiln::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(listener was null)");
    }
    EXPECT_TRUE(bus.event_connections.empty());
    EXPECT_FALSE(bus.fire("x"));
}

// Tagging writes two fields into the properties, so they must be a record or none; anything
// else fails before any listener runs, naming the event and what it was given.
TEST_F(EventsTest, TaggingPropertiesThatAreNotARecordFailsNamingTheEvent) {
    // Both a filter and an exact listener match "hit.now"; in every case the throw comes before
    // either runs and the given value is left as it was.
    bus.listen("hit*", named("filter"));
    bus.listen("hit.now", named("exact"));
    struct Case {
        Json given;
        std::string shown;
    };
    // Long values are cut in the message: a 100-character string shows as its opening quote, 63
    // characters and then "...".
    const Case cases[] = {
        {3, "3"},
        {"x", "\"x\""},
        {Json::array({1, 2}), "[1,2]"},
        {Json(std::string(100, 'a')), "\"" + std::string(63, 'a') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        auto given = std::make_shared<Json>(c.given);
        EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>(
                      [&] { bus.fire("hit.now", given, true); }),
                  "assertion(properties is a record ( events / tagging \"hit.now\" needs a "
                  "record of properties or none, was given " +
                      c.shown + " ))");
        EXPECT_EQ(*given, c.given);
    }
    EXPECT_TRUE(calls.empty());

    // A null value inside the pointer is none: it becomes the tagged record.
    auto none = std::make_shared<Json>();
    // The pointed-to null Json becomes the tagged record in place, and both listeners run, the
    // filter first.
    EXPECT_TRUE(bus.fire("hit.now", none, true));
    EXPECT_EQ((*none)["_event_name_"], "hit.now");
    EXPECT_EQ(calls, (std::vector<std::string>{"filter", "exact"}));
}

}  // namespace
