/*
 * Tests the platform core's life on the recording parts: start-up order, the runtime's duty to set
 * os and platform, routing of window and input events, extensions, timestamps and the base-62
 * unique ids. Most tests swap the fixture's runtime script, run the core once and compare the call
 * log, often filtered through only so that platform log lines do not matter. Routing is checked as
 * an order: the file module, then the host, then each extension, and an event dispatched from
 * inside a receiver is routed completely before the outer event goes on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Timer.h"
#include "platform/core/Extension.h"
#include "platform/core/native/Runtime.h"
#include "platform/systems/audio/Audio.h"
#include "platform/types/Config.h"
#include "platform/types/Error.h"
#include "tests/platform/LoomHarness.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::CoreTest;
using cellarnix::test::then_shutdown;
using loom::Loom;
using loom::api::DebugError;
using loom::api::Timer;
using loom::types::SystemEventType;

// The calls that are in `keep`, in order.
Calls only(const Calls& calls, const std::vector<std::string>& keep) {
    // Keeps order and duplicates: filtering {"a","b","a"} by {"a"} gives {"a","a"}.
    Calls out;
    for (const auto& call : calls) {
        if (std::find(keep.begin(), keep.end(), call) != keep.end()) out.push_back(call);
    }
    return out;
}

using LoomLifecycle = CoreTest;

TEST_F(LoomLifecycle, StartsUpTicksOnceAndShutsDownInOrder) {
    run();
    // The whole log is compared, so any extra or reordered call fails: start-up events, the
    // missing user file, the config hook, one scripted tick, and then the ordered shutdown.
    EXPECT_EQ(calls, then_shutdown({"io se_init", "host se_init", "io se_ready", "host se_ready",
                                    "     i / loom / config / user config will be null! / "
                                    "error(data_load file cannot be opened `config.json`)",
                                    "config user=null", "runtime ready", "ready", "runtime run",
                                    "io se_tick", "host se_tick", "ontickstart", "update", "tick",
                                    "ontickend"}));
    // The host's ready hook ran while core->ready was still false; the core is marked ready only
    // afterwards.
    EXPECT_FALSE(host.core_ready_during_ready);
    EXPECT_TRUE(core->ready);
    EXPECT_TRUE(core->shutting_down);
    EXPECT_TRUE(core->has_shutdown);
    // Shutdown leaves the audio system inactive.
    EXPECT_FALSE(core->audio->active);
    EXPECT_EQ(host.app, core.get());
}

TEST_F(LoomLifecycle, OnTheBaseRuntimeTheCoreTicksOnceAndShutsDown) {
    // The scripted runtime is replaced by the base native one, whose own loop then drives the
    // core.
    Loom::set_runtime_factory(
        [](Loom* app) { return std::make_shared<loom::core::native::Runtime>(app); });
    run();
    EXPECT_EQ(core->runtime->name, "native");
    EXPECT_EQ(core->os, "linux");
    EXPECT_EQ(core->platform, "linux");
    // Only the native runtime's own log lines and a few host calls are kept, to check their
    // relative order.
    EXPECT_EQ(
        only(calls, {"  i / runtime / runtime / native / ready", "ready", "ontickstart",
                     "ondestroy", "  i / runtime / runtime / native / shutdown / immediate=false"}),
        (Calls{"  i / runtime / runtime / native / ready", "ready", "ontickstart", "ondestroy",
               "  i / runtime / runtime / native / shutdown / immediate=false"}));
}

TEST_F(LoomLifecycle, ANullHostIsANullAssertion) {
    try {
        Loom::create(nullptr);
        FAIL() << "no error";
    } catch (const DebugError& e) {
        // The null host is rejected inside create itself, before any core exists.
        EXPECT_EQ(e.text(), "null_assertion(_host was null ( loom App instance was null! ))");
    }
}

TEST_F(LoomLifecycle, ARuntimeThatLeavesOsOrPlatformNullStopsStartUp) {
    struct Case {
        bool clear_os;
        const char* text;
    };
    for (Case c : {Case{true,
                        "null_assertion(os was null ( init - Runtime didn't set the app.os "
                        "value! ))"},
                   Case{false,
                        "null_assertion(platform was null ( init - Runtime didn't set the "
                        "app.platform value! ))"}}) {
        SCOPED_TRACE(c.text);
        // The log is cleared for each case, so the check below sees only that case's calls.
        calls.clear();
        Loom::set_runtime_factory([&](Loom* app) {
            auto runtime = std::make_shared<cellarnix::test::ScriptedRuntime>(app, calls, script);
            (c.clear_os ? app->os : app->platform).reset();
            return runtime;
        });
        core = Loom::create(&host);
        try {
            core->run();
            FAIL() << "no error";
        } catch (const DebugError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        // The assertion fires before any event is routed, so not even the file module's init line
        // appears.
        EXPECT_TRUE(calls.empty());  // nothing was dispatched
    }
}

TEST_F(LoomLifecycle, ASecondReadyEventIsAnAssertion) {
    run();
    try {
        // The core has already had its ready event from run, so a second one is refused.
        core->dispatch_event(SystemEventType::se_ready);
        FAIL() << "no error";
    } catch (const DebugError& e) {
        EXPECT_EQ(e.text(),
                  "assertion(had_ready_event == false ( loom; the ready event should not be fired "
                  "repeatedly ))");
    }
}

TEST_F(LoomLifecycle, WindowAndInputEventsCarryTheirRecords) {
    std::vector<std::string> seen;
    auto input = std::make_shared<loom::types::InputEvent>();
    host.on_event = [&](const loom::types::SystemEvent& e) {
        // Window records are compared through their text, and input events are checked to carry
        // the same record and no window record.
        if (e.type == SystemEventType::se_window) seen.push_back(e.window->to_string());
        if (e.type == SystemEventType::se_input) {
            seen.push_back(e.input == input && !e.window ? "the input record" : "another record");
        }
    };
    bool active_when_minimized = true;
    script = [&](Loom& c) {
        c.dispatch_window_event(loom::types::WindowEventType::we_minimized, 1.5, 3, 10, 20);
        // Audio activity is read right after the minimise event, while the script is still inside
        // the run.
        active_when_minimized = c.audio->active;
        // A restore event without a position passes nullopt for x and y; only its routing is
        // checked, not its text.
        c.dispatch_window_event(loom::types::WindowEventType::we_restored, 2, 3, std::nullopt,
                                std::nullopt);
        c.dispatch_input_event(input);
    };
    run();
    EXPECT_FALSE(active_when_minimized);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0],
              "{ \"WindowEvent\":true, \"type\":\"we_minimized\", \"window\":3, \"x\":10, "
              "\"y\":20, \"time\":1.5 }");
    EXPECT_EQ(seen[2], "the input record");
    // Each event reaches the file module first and then the host.
    EXPECT_EQ(only(calls, {"io se_window", "host se_window", "io se_input", "host se_input"}),
              (Calls{"io se_window", "host se_window", "io se_window", "host se_window",
                     "io se_input", "host se_input"}));
}

TEST_F(LoomLifecycle, TimestampsCountFromTheRuntimeStartStamp) {
    // The manual clock reads 4 and the runtime start stamp is 1.5, so a timestamp is 4 - 1.5 =
    // 2.5.
    clock.set(4);
    loom::core::native::Runtime::timestamp_start = 1.5;
    EXPECT_EQ(Loom::get_timestamp(), 2.5);
    run();
    // The manual clock does not move during the run, so the core's time is still 2.5 afterwards.
    EXPECT_EQ(core->get_time(), 2.5);
    EXPECT_EQ(Timer::timestamp(), 2.5);  // timers run on the same timestamp
}

// Extensions get every event after the host, frozen ticks included.
class Recorder : public loom::core::Extension {
public:
    explicit Recorder(Calls& calls) : calls(calls) {}
    void onevent(const loom::types::SystemEvent& event) override {
        // Logs each event with the prefix "ext ", so its lines are told apart from the host's and
        // the file module's.
        calls.push_back("ext " + loom::types::to_string(event.type));
    }
    Calls& calls;
};

TEST_F(LoomLifecycle, ExtensionsAreCreatedByNameAndRoutedToAfterTheHost) {
    // define registers a factory under a name; the core creates the extensions listed by name in
    // Config::extensions.
    loom::core::Extension::define("Recorder", [this] { return std::make_shared<Recorder>(calls); });
    loom::types::Config::extensions = {"Recorder"};
    script = [](Loom& c) {
        // The core is frozen before the tick, and the extension must still receive that tick.
        c.set_freeze(true);
        tick(c);
    };
    run();
    ASSERT_EQ(core->extensions.size(), 1u);
    EXPECT_EQ(only(calls, {"io se_init", "host se_init", "ext se_init", "io se_tick",
                           "host se_tick", "ext se_tick"}),
              (Calls{"io se_init", "host se_init", "ext se_init", "io se_tick", "host se_tick",
                     "ext se_tick"}));
}

// A receiver that dispatches another event (freezing the core when its window is minimised)
// does not take the routed event from the receivers after it.
TEST_F(LoomLifecycle, AnEventDispatchedByAReceiverLeavesTheRoutedOneToTheRest) {
    // The host's handler freezes the core on each window event, which dispatches an se_freeze
    // event from inside the routing of the window event.
    loom::core::Extension::define("Recorder", [this] { return std::make_shared<Recorder>(calls); });
    loom::types::Config::extensions = {"Recorder"};
    std::vector<std::string> windows;
    host.on_event = [&](const loom::types::SystemEvent& e) {
        if (e.type == SystemEventType::se_window) {
            core->set_freeze(true);
            windows.push_back(e.window ? e.window->to_string() : "no record");
        }
    };
    script = [](Loom& c) {
        c.dispatch_window_event(loom::types::WindowEventType::we_minimized, 1.5, 3, 10, 20);
    };
    run();
    EXPECT_EQ(only(calls, {"host se_window", "host se_freeze", "ext se_window", "ext se_freeze"}),
              (Calls{"host se_window", "host se_freeze", "ext se_freeze", "ext se_window"}));
    // The host saw the window event once, with its record intact.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0],
              "{ \"WindowEvent\":true, \"type\":\"we_minimized\", \"window\":3, \"x\":10, "
              "\"y\":20, \"time\":1.5 }");
}

TEST_F(LoomLifecycle, AnExtensionThatCannotBeCreatedStopsStartUp) {
    // This factory is defined but returns nullptr, while "Missing" below is never defined; the two
    // cases give different errors.
    loom::core::Extension::define("Null", [] { return nullptr; });
    struct Case {
        const char* name;
        const char* text;
    };
    for (Case c : {Case{"Missing",
                        "error(Extension `Missing`: Type not found via "
                        "Type.resolveClass!)"},
                   Case{"Null", "error(Extension `Null`: Instance was null on calling new()!)"}}) {
        SCOPED_TRACE(c.name);
        loom::types::Config::extensions = {c.name};
        core = Loom::create(&host);
        try {
            core->run();
            FAIL() << "no error";
        } catch (const loom::types::Error& e) {
            EXPECT_EQ(e.text(), c.text);
        }
    }
}

TEST(LoomUniqueId, WritesIntegersInBase62) {
    struct Case {
        double value;
        const char* text;
    };
    // Digits run 0-9, A-Z, a-z for values 0 to 61; 62.9 loses its fraction, and 62 = 1×62 + 0
    // gives "10".
    for (Case c : {Case{0, "0"}, Case{9, "9"}, Case{10, "A"}, Case{35, "Z"}, Case{36, "a"},
                   Case{61, "z"}, Case{62, "10"}, Case{3843, "zz"}, Case{3844, "100"},
                   Case{62.9, "10"}, Case{2147483646, "2LKcb0"}}) {
        EXPECT_EQ(Loom::make_uniqueid(c.value), c.text) << c.value;
    }
}

TEST(LoomUniqueId, ValuesWithoutDigitsGiveTheEmptyText) {
    // Negative values, NaN and both infinities all yield the empty text.
    for (double v :
         {-1.0, -70.0, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Loom::make_uniqueid(v), "") << v;
    }
}

TEST(LoomUniqueId, WithoutAValueTakesARandomInteger) {
    const std::regex base62("[0-9A-Za-z]{1,6}");
    for (int k = 0; k < 100; ++k) {
        std::string id = Loom::make_uniqueid();
        EXPECT_TRUE(std::regex_match(id, base62)) << id;
        // Ids shorter than six characters are compared as the empty text, so they always pass.
        // Six-character ids are compared as text, which matches numeric order because the digit
        // characters 0-9, A-Z, a-z are in ascending ASCII order, so the value is at most the id of
        // 2147483646.
        EXPECT_LE(id.size() < 6 ? std::string() : id, std::string("2LKcb0")) << id;
    }
}

}  // namespace
