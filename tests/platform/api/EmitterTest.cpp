#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/api/Emitter.h"
#include "tests/support/CallLog.h"

namespace {

using loom::api::Emitter;
using H = Emitter::EventHandler;

constexpr int32_t kEvent = 1;
constexpr int32_t kOther = 2;

class EmitterTest : public testing::Test, public cellarnix::test::CallLog {
protected:
    Emitter emitter;
};

TEST_F(EmitterTest, CallsHandlersInBindingOrderWithTheData) {
    std::vector<int> seen;
    emitter.on(kEvent, H([&](const std::any& d) { seen.push_back(std::any_cast<int>(d)); }));
    emitter.on(kEvent, H([&](const std::any& d) { seen.push_back(std::any_cast<int>(d) * 10); }));
    emitter.emit(kEvent, 4);
    emitter.emit(kOther, 5);
    EXPECT_EQ(seen, (std::vector<int>{4, 40}));
}

TEST_F(EmitterTest, OnIgnoresAHandlerAlreadyBound) {
    H a = named("a");
    emitter.on(kEvent, a);
    emitter.on(kEvent, a);
    EXPECT_EQ(emitter.handlers(kEvent).size(), 1u);
    ASSERT_EQ(emitter.connected().size(), 1u);
    EXPECT_EQ(emitter.connected()[0]->event, kEvent);

    // The same handler on another event is a second binding, recorded first.
    emitter.on(kOther, a);
    ASSERT_EQ(emitter.connected().size(), 2u);
    EXPECT_EQ(emitter.connected()[0]->event, kOther);

    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EmitterTest, OffAnswersWhetherTheEventHasBindings) {
    H a = named("a"), b = named("b");
    EXPECT_FALSE(emitter.off(kEvent, a));

    emitter.on(kEvent, a);
    emitter.on(kOther, a);
    // An unbound handler: true, and nothing changes.
    EXPECT_TRUE(emitter.off(kEvent, b));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    // The connection record goes at once; the binding at the next call.
    EXPECT_TRUE(emitter.off(kEvent, a));
    ASSERT_EQ(emitter.connected().size(), 1u);
    EXPECT_EQ(emitter.connected()[0]->event, kOther);
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    // Removing the last handler removed the event's entry.
    EXPECT_FALSE(emitter.off(kEvent, a));
    EXPECT_TRUE(emitter.handlers(kEvent).empty());
}

TEST_F(EmitterTest, RemovalDuringDispatchWaitsForTheEndOfTheEmit) {
    H b = named("b");
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("a");
                   emitter.off(kEvent, b);
               }));
    emitter.on(kEvent, b);
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // Applied by the closing check of that emit.
    EXPECT_EQ(emitter.handlers(kEvent).size(), 1u);
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EmitterTest, RemovalAppliedMidWalkMissesNoHandlerStillBound) {
    // `a` unbinds itself and then binds elsewhere, which applies the removal
    // while the walk is past `a`: `b` and `c` are still called.
    H a;
    a = H([&](const std::any&) {
        calls.push_back("a");
        emitter.off(kEvent, a);
        emitter.on(kOther, named("x"));
    });
    emitter.on(kEvent, a);
    emitter.on(kEvent, named("b"));
    emitter.on(kEvent, named("c"));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
}

TEST_F(EmitterTest, AHandlerRemovedMidWalkBeforeItsTurnIsNotCalled) {
    // `a` unbinds `b`, then applies that removal with a second `off`.
    H b = named("b");
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("a");
                   emitter.off(kEvent, b);
                   emitter.off(kOther, b);
               }));
    emitter.on(kEvent, b);
    emitter.on(kEvent, named("c"));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EmitterTest, HandlersBoundDuringDispatchAreCalledByIt) {
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("a");
                   for (int i = 0; i < 20; ++i) emitter.on(kEvent, named("n" + std::to_string(i)));
               }));
    emitter.emit(kEvent);
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls.back(), "n19");
}

TEST_F(EmitterTest, DispatchKeepsWalkingTheListItStartedWith) {
    // The only handler unbinds itself and binds `b` anew: the event's entry is
    // dropped and a new list made, which this emit does not walk.
    H a;
    a = H([&](const std::any&) {
        calls.push_back("a");
        emitter.off(kEvent, a);
        emitter.on(kEvent, named("b"));
        emitter.on(kEvent, named("c"));
    });
    emitter.on(kEvent, a);
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
}

TEST_F(EmitterTest, AThrowingHandlerLeavesTheRemovalForTheNextCall) {
    H b = named("b");
    emitter.on(kEvent, H([&](const std::any&) {
                   emitter.off(kEvent, b);
                   throw std::runtime_error("boom");
               }));
    emitter.on(kEvent, b);
    EXPECT_THROW(emitter.emit(kEvent), std::runtime_error);
    EXPECT_EQ(emitter.handlers(kEvent).size(), 2u);
    emitter.emit(kOther);
    EXPECT_EQ(emitter.handlers(kEvent).size(), 1u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EmitterTest, HandlersOfOneOwnerAreFoundAgainByIdentity) {
    struct Listener {
        int ended = 0;
        void on_end(const std::any&) { ++ended; }
    } listener;
    emitter.on(kEvent, H::member(&listener, &Listener::on_end, "on_end"));
    emitter.emit(kEvent);
    EXPECT_TRUE(emitter.off(kEvent, H::member(&listener, &Listener::on_end, "on_end")));
    emitter.emit(kEvent);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_TRUE(emitter.handlers(kEvent).empty());
}

TEST(EmitterEnded, AHandlerThatFreesTheEmitterEndsItsDispatch) {
    // The emitter is held by value inside an owner, as a parcel, the resource cache or the
    // audio system hold theirs; a handler frees it mid-emit. The rest of the dispatch must
    // not run and nothing of the freed emitter may be read (the sanitizer build reports it).
    struct Owner {
        Emitter emitter;
    };
    struct Row {
        const char* name;
        // Binds the handlers; `end` frees the owner. Runs `emit` and answers the calls made.
        std::function<void(Emitter&, std::vector<std::string>&, const std::function<void()>& end)>
            bind;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"the first handler drops the owner",
         [](Emitter& e, std::vector<std::string>& calls, const std::function<void()>& end) {
             e.on(kEvent, H([&calls, end](const std::any&) {
                      calls.push_back("ends");
                      end();
                  }));
             e.on(kEvent, H([&calls](const std::any&) { calls.push_back("after"); }));
         },
         {"ends"}},
        {"a removal is pending when the owner goes",
         [](Emitter& e, std::vector<std::string>& calls, const std::function<void()>& end) {
             H after([&calls](const std::any&) { calls.push_back("after"); });
             e.on(kEvent, H([&e, &calls, end, after](const std::any&) {
                      calls.push_back("ends");
                      e.off(kEvent, after);
                      e.on(kOther, H([](const std::any&) {}));
                      end();
                  }));
             e.on(kEvent, after);
         },
         {"ends"}},
        {"a handler of a nested emit drops the owner",
         [](Emitter& e, std::vector<std::string>& calls, const std::function<void()>& end) {
             e.on(kEvent, H([&e, &calls](const std::any&) {
                      calls.push_back("outer");
                      e.emit(kOther);
                  }));
             e.on(kEvent, H([&calls](const std::any&) { calls.push_back("outer after"); }));
             e.on(kOther, H([&calls, end](const std::any&) {
                      calls.push_back("ends");
                      end();
                  }));
             e.on(kOther, H([&calls](const std::any&) { calls.push_back("inner after"); }));
         },
         {"outer", "ends"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto owner = std::make_unique<Owner>();
        std::vector<std::string> calls;
        row.bind(owner->emitter, calls, [&owner] { owner.reset(); });
        owner->emitter.emit(kEvent);
        EXPECT_FALSE(owner);
        EXPECT_EQ(calls, row.want);
    }

    // The emitter alone in a unique owner, dropped by its only handler.
    auto alone = std::make_unique<Emitter>();
    int called = 0;
    alone->on(kEvent, H([&](const std::any&) {
                  ++called;
                  alone.reset();
              }));
    alone->emit(kEvent);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(alone);
}

}  // namespace
