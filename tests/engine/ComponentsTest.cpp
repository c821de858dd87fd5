#include <gtest/gtest.h>

#include <memory>
#include <string>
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
    ComponentsTest() {
        engine.emit(kiln::EngineEvent::update, 0.0);
        take();
    }

    std::shared_ptr<kiln::Scene> scene = running_scene();
    std::shared_ptr<cellarnix::test::RecordingEntity> owner = entity("owner", {.scene = scene});
};

TEST_F(ComponentsTest, AddingToAStartedEntityRunsAddedInitAndResetAtOnce) {
    ASSERT_TRUE(owner->inited && owner->started);
    take();
    auto c = component("c");
    EXPECT_EQ(owner->add(c), c);
    EXPECT_EQ(take(), (Log{"c onadded", "c init", "c onreset"}));
    EXPECT_EQ(c->get_entity(), owner);
    EXPECT_EQ(c->toString(), "kiln Component: c on owner / id: " + c->id);
}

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

TEST_F(ComponentsTest, AComponentWithoutANameIsNamedByAFreshId) {
    for (const kiln::ComponentOptions& options :
         {kiln::ComponentOptions{}, kiln::ComponentOptions{.name = ""}}) {
        Component c(options);
        EXPECT_FALSE(c.name.empty());
        EXPECT_FALSE(c.id.empty());
        EXPECT_NE(c.name, c.id);
    }
}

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

// Lookups through the children, depth first: the entity's own component wins.
TEST_F(ComponentsTest, LookupsThroughChildrenGoDepthFirst) {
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
    EXPECT_EQ(own->get("s", true), only_second) << "a component's shortcut asks its entity";
}

}  // namespace
