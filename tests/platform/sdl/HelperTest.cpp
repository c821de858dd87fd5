#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/TextError.h"
#include "platform/sdl/Glue.h"
#include "platform/sdl/Helper.h"

namespace {

using loom::sdl::Event;
using loom::sdl::Helper;

// SDL runs watches inside SDL_PushEvent on the pushing thread, and timers on
// its own timer thread.
class SdlHelper : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    static void push(uint32_t type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
};

// Counts calls and lets the test wait for the SDL thread to make them.
struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;

    void add() {
        std::lock_guard guard(lock);
        ++count;
        changed.notify_all();
    }
    bool wait_for(int n) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return count >= n; });
    }
    int seen() {
        std::lock_guard guard(lock);
        return count;
    }
};

struct Seen {
    std::string userdata;
    uint32_t type;
};

TEST_F(SdlHelper, WatchesSeeLifecycleEventsWithTheirUserData) {
    std::vector<Seen> seen;
    Helper::WatchCallback watch([&](const std::any& userdata, const Event& event) {
        seen.push_back({std::any_cast<std::string>(userdata), event.type()});
        return 0;
    });
    EXPECT_FALSE(Helper::watch_callback_set());
    EXPECT_EQ(Helper::add_event_watch(watch, std::string("first")), 0);
    EXPECT_TRUE(Helper::watch_callback_set());
    EXPECT_EQ(Helper::add_event_watch(watch, std::string("second")), 1);
    EXPECT_EQ(Helper::event_watchs().at(1).watchid, 1);

    push(SDL_APP_LOWMEMORY);
    push(SDL_USEREVENT);  // not a lifecycle event: no watch is asked
    push(SDL_APP_TERMINATING);
    push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].userdata, "first");
    EXPECT_EQ(seen[0].type, static_cast<uint32_t>(SDL_APP_LOWMEMORY));
    EXPECT_EQ(seen[1].userdata, "second");
    EXPECT_EQ(seen[2].type, static_cast<uint32_t>(SDL_APP_TERMINATING));
    EXPECT_EQ(seen[5].type, static_cast<uint32_t>(SDL_APP_DIDENTERFOREGROUND));
}

TEST_F(SdlHelper, TheGlueCallbackIsInstalledOnce) {
    static std::vector<int32_t> probed;
    probed.clear();
    Helper::add_event_watch(Helper::WatchCallback([](const std::any&, const Event&) { return 0; }),
                            {});
    loom::sdl::sdl_set_event_watch_callback([](int32_t id, const Event&) -> int32_t {
        probed.push_back(id);
        return 1;
    });
    Helper::add_event_watch(Helper::WatchCallback([](const std::any&, const Event&) { return 0; }),
                            {});
    push(SDL_APP_LOWMEMORY);
    EXPECT_EQ(probed, (std::vector<int32_t>{0, 1}));
}

TEST_F(SdlHelper, DeletingAWatch) {
    struct Owner {
        int calls = 0;
        int32_t on_event(const std::any&, const Event&) { return ++calls; }
    } owner;
    const std::string missing = "Can't find event watch to remove, was it added?";
    auto handler = Helper::WatchCallback::member(&owner, &Owner::on_event, "on_event");
    try {
        Helper::del_event_watch(handler);
        FAIL() << "no error for a watch never added";
    } catch (const loom::TextError& e) {
        EXPECT_EQ(e.text(), missing);
    }

    Helper::add_event_watch(handler, {});
    push(SDL_APP_LOWMEMORY);
    EXPECT_EQ(owner.calls, 1);
    // Another handle on the same operation of the same owner finds it.
    Helper::del_event_watch(Helper::WatchCallback::member(&owner, &Owner::on_event, "on_event"));
    EXPECT_TRUE(Helper::event_watchs().empty());
    push(SDL_APP_LOWMEMORY);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_THROW(Helper::del_event_watch(handler), loom::TextError);

    // A watch without a function is found by an absent function, and answers 0.
    int32_t id = Helper::add_event_watch(Helper::WatchCallback(), {});
    EXPECT_EQ(Helper::event_watch_callback(id, Event{}), 0);
    Helper::del_event_watch(Helper::WatchCallback());
    EXPECT_TRUE(Helper::event_watchs().empty());
}

TEST_F(SdlHelper, StaleIdsStopTimersAndPassEvents) {
    EXPECT_EQ(Helper::event_watch_callback(42, Event{}), 1);
    EXPECT_EQ(Helper::timer_callback(42), 0);
    EXPECT_FALSE(Helper::remove_timer(42));
}

TEST_F(SdlHelper, TimerCallbackGetsTheIntervalItWasAddedWith) {
    std::vector<std::pair<int32_t, int>> calls;
    // An hour: SDL never fires it during the test; the callback is called directly.
    int32_t id = Helper::add_timer(
        3600000, Helper::TimerCallback([&](int32_t interval, const std::any& userdata) {
            calls.emplace_back(interval, std::any_cast<int>(userdata));
            return static_cast<int32_t>(calls.size()) * 10;
        }),
        7);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(Helper::timer_callback_set());
    EXPECT_EQ(Helper::timers().at(id).interval, 3600000);
    EXPECT_EQ(Helper::timer_callback(id), 10);
    EXPECT_EQ(Helper::timer_callback(id), 20);
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int>>{{3600000, 7}, {3600000, 7}}));

    EXPECT_TRUE(Helper::remove_timer(id));
    EXPECT_EQ(Helper::timer_callback(id), 0);
    EXPECT_FALSE(Helper::remove_timer(id));
}

TEST_F(SdlHelper, QuitForgetsTimersButNotWatches) {
    auto never = Helper::TimerCallback([](int32_t, const std::any&) { return 0; });
    int32_t id = Helper::add_timer(3600000, never, {});
    Helper::add_event_watch(Helper::WatchCallback(), {});
    Helper::quit();
    EXPECT_TRUE(Helper::timers().empty());
    EXPECT_FALSE(Helper::timer_callback_set());
    EXPECT_FALSE(Helper::remove_timer(id));
    EXPECT_EQ(Helper::event_watchs().size(), 1u);
    EXPECT_TRUE(Helper::watch_callback_set());
}

TEST_F(SdlHelper, TimersRunOnSdlsThreadUntilTheyAnswerZero) {
    Calls calls;
    Helper::add_timer(1, Helper::TimerCallback([&](int32_t, const std::any&) {
                          calls.add();
                          return calls.seen() < 3 ? 1 : 0;
                      }),
                      {});
    ASSERT_TRUE(calls.wait_for(3));
    SDL_Quit();  // joins the timer thread
    EXPECT_EQ(calls.seen(), 3);
}

// An error must not unwind into SDL: the watch passes the event on, the timer stops.
TEST_F(SdlHelper, ErrorsInCallbacksStayOutOfSdl) {
    testing::internal::CaptureStderr();
    int watched = 0;
    Helper::add_event_watch(Helper::WatchCallback([&](const std::any&, const Event&) -> int32_t {
                                ++watched;
                                throw loom::TextError("watch broke");
                            }),
                            {});
    push(SDL_APP_LOWMEMORY);
    push(SDL_APP_LOWMEMORY);
    EXPECT_EQ(watched, 2);

    Calls calls;
    Helper::add_timer(1, Helper::TimerCallback([&](int32_t, const std::any&) -> int32_t {
                          calls.add();
                          throw loom::TextError("timer broke");
                      }),
                      {});
    ASSERT_TRUE(calls.wait_for(1));
    SDL_Quit();
    EXPECT_EQ(calls.seen(), 1);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("SDL event watch 0 failed: watch broke"), std::string::npos) << errors;
    EXPECT_NE(errors.find("failed: timer broke"), std::string::npos) << errors;
}

// Timers firing on SDL's thread while the main thread adds and removes others.
TEST_F(SdlHelper, RegistriesHoldUpUnderConcurrentTimers) {
    // Shared with the callbacks: one already running when its timer is removed may still
    // count after the test has returned.
    auto ticks = std::make_shared<Calls>();
    auto tick = Helper::TimerCallback([ticks](int32_t, const std::any&) {
        ticks->add();
        return 1;
    });
    std::vector<int32_t> ids;
    for (int round = 0; round < 200; ++round) {
        ids.push_back(Helper::add_timer(1, tick, round));
        if (round % 3 == 2) {
            EXPECT_TRUE(Helper::remove_timer(ids.front()));
            ids.erase(ids.begin());
        }
    }
    // Waits for a tick itself: a timer added later may fire first when the timer thread
    // takes up its pending timers in one go.
    EXPECT_TRUE(ticks->wait_for(1));
    for (int32_t id : ids) EXPECT_TRUE(Helper::remove_timer(id));
}

}  // namespace
