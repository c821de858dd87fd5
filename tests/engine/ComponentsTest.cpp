/*
 * Tests an entity's component store inside a running scene from the scene fixture: adding to a
 * started entity, replacement by name, generated names, removal and its reported failures, updates
 * that change the store mid-walk, and lookups through children. The fixture's log records each
 * step, with entity steps as "name step" and bare component names from the update test's
 * components. Each test starts from an empty log because the constructor runs one update and then
 * takes the log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "tests/engine/SceneFixture.h"

namespace {

using cellarnix::test::Log;
using kiln::Component;

class ComponentsTest : public cellarnix::test::SceneFixture {
protected:
    // The default member initializers below run before this body, so `owner` already exists and
    // this first update starts it. `take` then drops that setup from the log.
    ComponentsTest() {
        engine.emit(kiln::EngineEvent::update, 0.0);
        take();
    }

    std::shared_ptr<kiln::Scene> scene = running_scene();
    std::shared_ptr<cellarnix::test::RecordingEntity> owner = entity("owner", {.scene = scene});
};

// A component added to an entity that is already inited and started is told at once, in the order
// onadded, init, onreset.
TEST_F(ComponentsTest, AddingToAStartedEntityRunsAddedInitAndResetAtOnce) {
    ASSERT_TRUE(owner->inited && owner->started);
    take();
    auto c = component("c");
    EXPECT_EQ(owner->add(c), c);
    EXPECT_EQ(take(), (Log{"c onadded", "c init", "c onreset"}));
    EXPECT_EQ(c->get_entity(), owner);
    EXPECT_EQ(c->toString(), "kiln Component: c on owner / id: " + c->id);
}

// The second "a" takes the first's slot, so the keys stay in the order a, b. The replaced
// component still reports `owner` as its entity.
TEST_F(ComponentsTest, ASecondComponentOfANameReplacesTheFirstInItsPlace) {
    auto first = component("a");
    owner->add(first);
    owner->add(component("b"));
    auto second = component("a");
    owner->add(second);
    EXPECT_EQ(owner->get("a"), second);
    EXPECT_EQ(owner->get_components().keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first->get_entity(), owner) << "the replaced one is not told";
}

// Both a missing name and an empty one yield a generated name that is non-empty and differs from
// the id.
TEST_F(ComponentsTest, AComponentWithoutANameIsNamedByAFreshId) {
    for (const kiln::ComponentOptions& options :
         {kiln::ComponentOptions{}, kiln::ComponentOptions{.name = ""}}) {
        Component c(options);
        EXPECT_FALSE(c.name.empty());
        EXPECT_FALSE(c.id.empty());
        EXPECT_NE(c.name, c.id);
    }
}

// `remove` calls onremoved before detaching, and the entity is null afterwards. A second remove of
// "c" fails with the trace shown, and a null add is refused with its own trace; the count stays at
// 1 through both.
TEST_F(ComponentsTest, RemovingDetachesAfterOnRemovedAndAMissingNameIsReported) {
    auto c = std::make_shared<cellarnix::test::RecordingComponent>(log, "c");
    owner->add(c);
    take();
    EXPECT_TRUE(owner->remove("c"));
    EXPECT_EQ(take(), (Log{"c onremoved"}));
    EXPECT_EQ(c->get_entity(), nullptr);
    EXPECT_EQ(owner->component_count, 0);

    traces.clear();
    owner->add(component("kept"));
    EXPECT_FALSE(owner->remove("c"));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "attempt to remove c from owner failed because that component was not "
                          "attached to this entity"}));
    EXPECT_EQ(positions.back().class_name, "kiln.components.Components");
    EXPECT_EQ(owner->component_count, 1);
    take();
    engine.emit(kiln::EngineEvent::update, 0.0);
    EXPECT_EQ(take(), (Log{"owner update", "kept update"})) << "the count still lets it run";

    traces.clear();
    EXPECT_EQ(owner->add(nullptr), nullptr);
    EXPECT_EQ(traces, (std::vector<std::string>{"attempt to add null component to owner"}));
    EXPECT_EQ(owner->component_count, 1);
}

// A component's update that takes most of the store away, passed and ahead, or replaces one the
// walk has passed: every component still there is updated once in its place, one removed before
// its turn is not, one added or put in a passed one's place meanwhile is, and the next update
// walks the order as it now stands.
TEST_F(ComponentsTest, AnUpdateThatChangesMostOfTheStoreKeepsTheWalkInItsPlace) {
    // `at` is the index whose update runs the hook. `remove` and `replace` are indices the hook
    // removes and then adds again under the same name, and the hook always adds "late" last.
    // `expected` and `next` are the component names logged by the first and second updates.
    struct Case {
        const char* name;
        int at;
        std::vector<int> remove;
        std::vector<int> replace;
        Log expected;
        Log next;
    };
    // Case 1 as an example: c5's update removes c0–c3, c6 and c8 and adds late. The walk has
    // already logged c0 through c5, skips the removed c6 and c8, logs c7, c9 and late, and the
    // next update walks c4, c5, c7, c9, late.
    const Case cases[] = {
        {"most, passed and ahead",
         5,
         {0, 1, 2, 3, 6, 8},
         {},
         {"c0", "c1", "c2", "c3", "c4", "c5", "c7", "c9", "late"},
         {"c4", "c5", "c7", "c9", "late"}},
        {"itself and all before it",
         4,
         {0, 1, 2, 3, 4},
         {},
         {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "late"},
         {"c5", "c6", "c7", "c8", "c9", "late"}},
        {"all but the first, then replaces it",
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0},
         {"c0", "c0", "late"},
         {"c0", "late"}},
        {"replaces passed ones after removing most",
         7,
         {1, 2, 3, 5, 8, 9},
         {0, 6},
         {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c0", "c6", "late"},
         {"c0", "c4", "c6", "c7", "late"}},
    };
    // Logs its name and then runs its hook, emptying it first, so each hook runs at most once.
    struct Named : Component {
        Named(Log& log, const std::string& name, std::function<void()> hook)
            : Component(kiln::ComponentOptions{.name = name}), log(log), hook(std::move(hook)) {}
        void update(double) override {
            log.push_back(name);
            if (auto run = std::exchange(hook, nullptr)) run();
        }
        Log& log;
        std::function<void()> hook;
    };
    // Each case uses a fresh holder with ten components c0–c9 and destroys it at the end, so cases
    // do not see each other.
    for (const Case& c : cases) {
        auto holder = entity(std::string("holder ") + c.name, {.scene = scene});
        for (int k = 0; k < 10; ++k) {
            std::function<void()> hook;
            if (k == c.at) {
                // The holder is captured as a raw pointer; the local `shared_ptr` keeps it alive
                // while the updates run.
                hook = [&, holder = holder.get()] {
                    for (int gone : c.remove) holder->remove("c" + std::to_string(gone));
                    for (int again : c.replace) {
                        holder->add(
                            std::make_shared<Named>(log, "c" + std::to_string(again), nullptr));
                    }
                    holder->add(std::make_shared<Named>(log, "late", nullptr));
                };
            }
            holder->add(std::make_shared<Named>(log, "c" + std::to_string(k), hook));
        }
        // The entities' own steps are logged with their names; the components' without a space.
        const auto updated = [&] {
            engine.emit(kiln::EngineEvent::update, 0.0);
            Log names;
            for (const std::string& entry : take()) {
                if (entry.find(' ') == std::string::npos) names.push_back(entry);
            }
            return names;
        };
        EXPECT_EQ(updated(), c.expected) << c.name;
        EXPECT_EQ(updated(), c.next) << c.name;
        holder->destroy();
        take();
    }
}

// Lookups through the children, depth first: the entity's own component wins.
TEST_F(ComponentsTest, LookupsThroughChildrenGoDepthFirst) {
    // The tree is owner, then first with grandchild and second. Plain `get` checks only the owner;
    // with children it finds grandchild's "m" before second's, depth first, until owner gains its
    // own "m".
    auto first = entity("first", {.parent = owner});
    auto second = entity("second", {.parent = owner});
    auto grandchild = entity("grandchild", {.parent = first});
    auto deep = grandchild->add(component("m"));
    auto on_second = second->add(component("m"));
    auto only_second = second->add(component("s"));

    EXPECT_EQ(owner->get("m"), nullptr);
    EXPECT_EQ(owner->get("m", true), deep);
    auto own = owner->add(component("m"));
    EXPECT_EQ(owner->get("m", true), own);

    using List = std::vector<std::shared_ptr<Component>>;
    struct Case {
        std::string name;
        bool include_children;
        bool first_only;
        List expected;
    };
    // With first-only and no children, a miss gives a single null element; with children, a miss
    // gives an empty list. Without first-only, all matches come back in depth-first order.
    for (const Case& c : std::vector<Case>{
             {"none", false, true, List{nullptr}},
             {"m", true, false, List{own, deep, on_second}},
             {"m", true, true, List{own}},
             {"s", true, true, List{only_second}},
             {"none", true, true, List{}},
             {"none", true, false, List{}},
         }) {
        EXPECT_EQ(owner->get_any(c.name, c.include_children, c.first_only), c.expected)
            << c.name << " " << c.include_children << " " << c.first_only;
    }
    // A component's `get` asks its entity, which searches the children and finds second's "s".
    EXPECT_EQ(own->get("s", true), only_second) << "a component's shortcut asks its entity";
}

}  // namespace
