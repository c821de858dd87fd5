/*
 * Pins down the event emitter's bookkeeping and the naming of engine objects. Handlers are bound
 * to an integer id with on, run in binding order by emit, and unbound with off; off drops the
 * connection record at once but removes the list entry only at a later check. connections lists
 * records newest first. The dispatch tests bind and unbind from inside handlers to fix what a
 * running walk sees, and emitter_destroy voids records and makes later calls do nothing. The
 * CallLog base supplies named handlers that append their name to calls.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/Emitter.h"
#include "engine/Kiln.h"
#include "engine/Objects.h"
#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "utilities/GeneralRandom.h"
#include "render/Services.h"
#include "tests/support/CallLog.h"

namespace {

using kiln::Emitter;
using H = Emitter::Handler;

// These are two distinct ids, so a test can tell an emit or off of one from the other; neither is
// 0, the event a voided record reads.
constexpr int32_t kEvent = 1;
constexpr int32_t kOther = 2;

class EmitterTest : public testing::Test, public cellarnix::test::CallLog {
protected:
    Emitter emitter;
};

struct Owner {
    int seen = 0;
    void handle(const std::any&) { ++seen; }
    // Each call builds a new handler from this object and method, and the tests rely on two such
    // handlers comparing equal.
    H handler() { return H::member(this, &Owner::handle, "handle"); }
};

TEST_F(EmitterTest, AMethodBoundTwiceIsOneBindingAndOneRecord) {
    Owner owner;
    emitter.on(kEvent, owner.handler());
    // The second on with an equal handler binds nothing new, so one emit counts one call.
    emitter.on(kEvent, owner.handler());
    emitter.emit(kEvent, 7);
    EXPECT_EQ(owner.seen, 1);
    auto records = emitter.connections(owner.handler());
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 1u);
}

TEST_F(EmitterTest, ConnectionsListTheNewestBindingFirst) {
    H a = named("a");
    emitter.on(kEvent, a);
    emitter.on(kOther, named("b"));
    emitter.on(kOther, a);
    auto records = emitter.connections(a);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    // kOther was bound last, so its record comes first even though a was first bound to kEvent.
    EXPECT_EQ((*records)[0]->event, kOther);
    EXPECT_EQ((*records)[1]->event, kEvent);
    EXPECT_TRUE((*records)[0]->handler == a);
}

TEST_F(EmitterTest, HandlersGetTheDataInBindingOrder) {
    std::vector<int> seen;
    emitter.on(kEvent, H([&](const std::any& d) { seen.push_back(std::any_cast<int>(d)); }));
    emitter.on(kEvent, H([&](const std::any& d) { seen.push_back(-std::any_cast<int>(d)); }));
    emitter.emit(kEvent, 3);
    // Nothing is bound to kOther, so 9 reaches no handler.
    emitter.emit(kOther, 9);
    EXPECT_EQ(seen, (std::vector<int>{3, -3}));
}

TEST_F(EmitterTest, OffAnswersWhetherTheIdHadHandlers) {
    H a = named("a");
    EXPECT_FALSE(emitter.off(kEvent, a));
    emitter.on(kEvent, a);
    // This answers true because kEvent has handlers, though this handler was never bound; a still
    // runs at the next emit.
    EXPECT_TRUE(emitter.off(kEvent, named("stranger")));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    // The record goes at once, the binding at the next check, which an emit of
    // an id without handlers also runs: then the id has no entry left.
    EXPECT_TRUE(emitter.off(kEvent, a));
    EXPECT_TRUE(emitter.connections(a)->empty());
    // This emit runs the pending check, which removes a from kEvent's list and leaves kEvent with
    // no entry, so the next off answers false.
    emitter.emit(kOther);
    EXPECT_FALSE(emitter.off(kEvent, a));

    // Binding again makes a new list.
    emitter.on(kEvent, a);
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
}

TEST_F(EmitterTest, HandlersUnboundDuringADispatchStillRunInIt) {
    // The handlers are declared first so the lambdas can capture a and c by reference before they
    // are assigned.
    H a, c = named("c");
    a = H([&](const std::any&) {
        calls.push_back("a");
        emitter.off(kEvent, a);
    });
    emitter.on(kEvent, a);
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("b");
                   emitter.off(kEvent, c);
               }));
    emitter.on(kEvent, c);
    // a and c are unbound mid-walk yet both run; the second emit shows that only b is left bound.
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(EmitterTest, TwoRemovalsInOneDispatchSkipNoHandlerStillBound) {
    // The second `off` applies the first at once, while the walk is past the
    // handler it removes; `c` is still bound and must be called.
    H a = named("a"), b, c = named("c");
    b = H([&](const std::any&) {
        calls.push_back("b");
        emitter.off(kEvent, a);
        emitter.off(kEvent, b);
    });
    emitter.on(kEvent, a);
    emitter.on(kEvent, b);
    emitter.on(kEvent, c);
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST_F(EmitterTest, BindingDuringADispatch) {
    // Appended to the list being walked: runs in the same dispatch.
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("a");
                   emitter.on(kEvent, named("late"));
               }));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));

    // The only handler of kOther drops the id's list; a new list made during
    // the dispatch is not walked by it.
    calls.clear();
    H only;
    only = H([&](const std::any&) {
        calls.push_back("only");
        emitter.off(kOther, only);
        emitter.on(kOther, named("fresh"));
    });
    emitter.on(kOther, only);
    emitter.emit(kOther);
    EXPECT_EQ(calls, (std::vector<std::string>{"only"}));
    calls.clear();
    emitter.emit(kOther);
    EXPECT_EQ(calls, (std::vector<std::string>{"fresh"}));
}

TEST_F(EmitterTest, ANullHandlerIsRefusedWhenBound) {
    try {
        // on with an empty handler throws a DebugError with this text instead of binding it.
        emitter.on(kEvent, H{});
        FAIL() << "no assertion";
    } catch (const kiln::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(handler was null)");
    }
    emitter.emit(kEvent);  // nothing was bound
    // off of a null handler on an id with no handlers answers false.
    EXPECT_FALSE(emitter.off(kEvent, H{}));
}

TEST_F(EmitterTest, ADestroyedEmitterIsInertAndVoidsItsRecords) {
    H a = named("a");
    emitter.on(kEvent, a);
    // This leaves a removal pending, so destroy meets one that was never applied.
    emitter.off(kEvent, named("queued"));
    // The records are copied out, so the vector outlives destroy; its elements are shared records
    // that destroy changes in place.
    auto records = *emitter.connections(a);
    ASSERT_EQ(records.size(), 1u);

    emitter.emitter_destroy();
    // A voided record reads event 0 and holds an empty handler.
    EXPECT_EQ(records[0]->event, 0);
    EXPECT_FALSE(records[0]->handler);
    EXPECT_FALSE(emitter.connections(a).has_value());
    EXPECT_FALSE(emitter.off(kEvent, a));
    // After destroy, on binds nothing and emit calls nothing.
    emitter.on(kEvent, a);
    emitter.emit(kEvent);
    EXPECT_TRUE(calls.empty());
    emitter.emitter_destroy();  // a second destroy does nothing
}

TEST_F(EmitterTest, DestroyDuringADispatchLetsTheWalkFinish) {
    emitter.on(kEvent, H([&](const std::any&) {
                   calls.push_back("a");
                   // Destroying mid-walk still lets b run in this dispatch, while the on just
                   // after the destroy is ignored.
                   emitter.emitter_destroy();
                   emitter.on(kEvent, named("ignored"));
               }));
    emitter.on(kEvent, named("b"));
    emitter.emit(kEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    emitter.emit(kEvent);
    EXPECT_TRUE(calls.empty());
}

class ObjectsTest : public testing::Test {
protected:
    void SetUp() override {
        // The same Utils instance is installed for both kiln and pigment.
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
        // A constant random source makes every generated id the same string, the one the cases
        // expect.
        kiln::utils::GeneralRandom::set_source([] { return 0.25; });  // "aKeeF"
    }
};

TEST_F(ObjectsTest, NamesAndIds) {
    struct Case {
        std::optional<std::string> name, id;
        std::string want_name, want_id;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", "aKeeF"},
        {"scene", "", "scene", "aKeeF"},
        {"", "given", "", "given"},
    };
    for (const Case& c : cases) {
        kiln::Objects object(c.name, c.id);
        EXPECT_EQ(object.get_name(), c.want_name);
        EXPECT_EQ(object.get_id(), c.want_id);
    }
    kiln::Objects object;
    // Both setters return the value they stored.
    EXPECT_EQ(object.set_name("n"), "n");
    EXPECT_EQ(object.set_id("i"), "i");
    EXPECT_EQ(object.get_name(), "n");
    EXPECT_EQ(object.get_id(), "i");
}

TEST_F(ObjectsTest, AnOverriddenSetNameSeesLaterRenames) {
    struct Named : kiln::Objects {
        using Objects::Objects;
        std::vector<std::string> renames;
        // set_name is virtual, so the call through a base reference reaches this override.
        const std::string& set_name(std::string name) override {
            renames.push_back(name);
            return Objects::set_name(std::move(name));
        }
    };
    Named object("first", "id");
    EXPECT_EQ(object.get_name(), "first");
    kiln::Objects& base = object;
    base.set_name("second");
    // The constructor's name does not go through the override; only the later rename is recorded.
    EXPECT_EQ(object.renames, (std::vector<std::string>{"second"}));
    EXPECT_EQ(object.get_name(), "second");
}

}  // namespace
