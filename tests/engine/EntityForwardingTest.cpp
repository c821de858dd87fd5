#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/KeyEvent.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "tests/engine/SceneFixture.h"

namespace {

using cellarnix::test::Log;
using kiln::EngineEvent;
using kiln::Entity;

class EntityForwarding : public cellarnix::test::SceneFixture {
protected:
    void press() {
        engine.emit(EngineEvent::mousedown, static_cast<const kiln::MouseEvent*>(&mouse));
    }

    // Counts the handlers bound to `event` on `scene` that are `entity`'s forwarders.
    static size_t forwarders(const std::shared_ptr<kiln::Scene>& scene,
                             const kiln::EntityPtr& entity, const std::string& op) {
        auto records = scene->connections(kiln::Emitter::Handler(entity, op, {}));
        return records ? records->size() : 0;
    }

    std::shared_ptr<kiln::Scene> scene = running_scene();
    kiln::MouseEvent mouse;
    const std::string no_source =
        "   i / entity / entity has no parent or scene, currently no core events will reach it.";
};

// The hook runs once per press and the entity re-emits the same record on itself after it;
// with the hook also bound as the entity's own handler it runs twice.
TEST_F(EntityForwarding, TheHookRunsThenTheEntityReEmitsTheRecord) {
    auto button = entity("button", {.scene = scene});
    engine.emit(EngineEvent::update, 0.0);
    const kiln::MouseEvent* seen = nullptr;
    button->on(EngineEvent::mousedown, kiln::Emitter::Handler([&](const std::any& data) {
                   seen = std::any_cast<const kiln::MouseEvent*>(data);
                   log.push_back("own 17");
               }));
    auto hook = kiln::Emitter::Handler(button.get(), "onmousedown", [&](const std::any& data) {
        button->onmousedown(*std::any_cast<const kiln::MouseEvent*>(data));
    });
    button->listen(EngineEvent::mousedown, hook, true);
    take();
    press();
    EXPECT_EQ(take(), (Log{"button onmousedown", "own 17"}));
    EXPECT_EQ(seen, &mouse);

    button->unlisten(EngineEvent::mousedown, hook, true);
    button->listen(EngineEvent::mousedown, hook, false);
    press();
    EXPECT_EQ(take(), (Log{"button onmousedown", "own 17", "button onmousedown"}));

    button->unlisten(EngineEvent::mousedown, hook, false);
    press();
    EXPECT_EQ(take(), (Log{})) << "from the next dispatch on";
}

// Only an active, inited and started entity is served, by its own flags: a child is served
// through its root's scene while its parent is inactive.
TEST_F(EntityForwarding, OnlyTheEntitysOwnFlagsCount) {
    auto parent = entity("parent", {.scene = scene});
    auto child = entity("child", {.parent = parent});
    auto waiting = entity("waiting", {.scene = scene});
    engine.emit(EngineEvent::update, 0.0);
    auto late = entity("late", {.scene = scene});
    for (const auto& e : {parent, child, waiting, late})
        e->listen(EngineEvent::mousedown, {}, true);
    waiting->set_active(false);
    parent->set_active(false);
    take();
    press();
    EXPECT_EQ(take(), (Log{"child onmousedown"})) << "late is not yet inited";
    EXPECT_TRUE(traces.empty());
}

// Ids without a forwarder bind only on the entity itself; a free entity logs once per listen,
// and unlisten never logs.
TEST_F(EntityForwarding, WithoutAForwarderOrASourceOnlyTheEntityListens) {
    auto free = entity("free", {.no_scene = loom::types::Json(true)});
    auto rooted = entity("rooted", {.scene = scene});
    int own = 0;
    kiln::Emitter::Handler counter([&own](const std::any&) { ++own; });
    free->listen(EngineEvent::mousedown, counter);
    free->listen(EngineEvent::window, counter);
    EXPECT_EQ(traces, (std::vector<std::string>{no_source, no_source}));
    free->unlisten(EngineEvent::window, counter);
    EXPECT_EQ(traces.size(), 2u);

    rooted->listen(EngineEvent::window, counter);
    rooted->listen(EngineEvent::update, counter);
    EXPECT_EQ(forwarders(scene, rooted, "_keyup"), 0u);
    EXPECT_EQ(scene->connections(counter)->size(), 0u);
    free->emit(EngineEvent::mousedown);
    EXPECT_EQ(own, 1);
}

// A root added to a scene again loses its forwarders and has to listen again; a destroyed
// child takes its forwarders off its root's scene.
TEST_F(EntityForwarding, SceneChangesAndDestroyTakeTheForwardersAway) {
    auto root = entity("root", {.scene = scene});
    auto child = entity("child", {.parent = root});
    engine.emit(EngineEvent::update, 0.0);
    root->listen(EngineEvent::mousedown, {}, true);
    child->listen(EngineEvent::mousedown, {}, true);
    child->listen(EngineEvent::keyup, {}, true);
    EXPECT_EQ(forwarders(scene, child, "_mousedown"), 1u);
    EXPECT_EQ(forwarders(scene, child, "_keyup"), 1u);

    scene->remove(root);
    scene->add(root);
    EXPECT_EQ(forwarders(scene, root, "_mousedown"), 0u);
    EXPECT_EQ(forwarders(scene, child, "_mousedown"), 1u) << "bound on its root's scene";

    child->destroy();
    EXPECT_EQ(forwarders(scene, child, "_mousedown"), 0u);
    EXPECT_EQ(forwarders(scene, child, "_keyup"), 0u);
    take();
    press();
    EXPECT_EQ(take(), Log{});
}

}  // namespace
