/*
 * Builds entities and components whose engine hooks each append a "<name> <hook>" line to one
 * shared log, and collects debug traces for a test to check. Each fixture owns an engine built
 * with a null argument, and every helper hands the fixture's log to what it makes. The trace sink
 * is installed in the constructor and reset in the destructor, so traces cover one test only.
 * take() drains the log, so a test can check the hooks fired since its last check.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "engine/Scene.h"
#include "platform/api/Debug.h"

// Entities and scenes on an engine object that is made but never run: its emitter carries the
// engine events the tests raise by hand. Entities and components write their hooks into one log.
namespace cellarnix::test {

using Log = std::vector<std::string>;

// Each hook logs the component's name and the hook's name; onfixedupdate also logs the rate as
// std::to_string writes it, so a rate of 0.5 logs "0.500000".
class RecordingComponent : public kiln::Component {
public:
    RecordingComponent(Log& log, const std::string& name)
        : kiln::Component(kiln::ComponentOptions{.name = name}), log(log) {}

    void init() override { write("init"); }
    void update(double) override { write("update"); }
    void onadded() override { write("onadded"); }
    void onremoved() override { write("onremoved"); }
    void onfixedupdate(double rate) override { write("onfixedupdate " + std::to_string(rate)); }
    void onreset() override { write("onreset"); }
    void ondestroy() override { write("ondestroy"); }
    void entity_pos_change(const pigment::VectorPtr&) override { write("pos"); }

    // The prefix is the name given through ComponentOptions.
    void write(const std::string& what) { log.push_back(name + " " + what); }

    // Refers to the fixture's log, so the log must outlive the component.
    Log& log;
};

// Each hook logs the entity's current name; init, update and onreset then run an optional test
// hook, so a test can act on the entity from inside the engine's call.
class RecordingEntity : public kiln::Entity {
public:
    using Hook = std::function<void(RecordingEntity&)>;

    // Named `name` exactly, joined as the options say.
    static std::shared_ptr<RecordingEntity> make(Log& log, const std::string& name,
                                                 kiln::EntityOptions options = {}) {
        // The constructor is private, which rules out make_shared; construct runs once the log
        // reference is bound.
        std::shared_ptr<RecordingEntity> entity(new RecordingEntity(log));
        options.name = name;
        entity->construct(options);
        return entity;
    }

    void init() override { step("init", on_init); }
    void update(double) override { step("update", on_update); }
    void onfixedupdate(double rate) override { write("onfixedupdate " + std::to_string(rate)); }
    void onreset() override { step("onreset", on_reset); }
    void ondestroy() override { write("ondestroy"); }
    void onmousedown(const kiln::MouseEvent&) override { write("onmousedown"); }
    void onkeyup(const kiln::KeyEvent&) override { write("onkeyup"); }
    void onwindowsized(const loom::types::WindowEvent&) override { write("onwindowsized"); }

    // Records the events the entity emits on itself.
    void record_own_events() {
        // Every listened id logs "event <id>" with the numeric id and ignores the event's data.
        for (int32_t id : {kiln::EngineEvent::init, kiln::EngineEvent::reset,
                           kiln::EngineEvent::fixedupdate, kiln::EngineEvent::destroy}) {
            on(id, Handler([this, id](const std::any&) { write("event " + std::to_string(id)); }));
        }
    }

    // get_name is read at each write, so a renamed entity logs under its new name.
    void write(const std::string& what) { log.push_back(get_name() + " " + what); }

    Log& log;
    // Each hook runs after its log line; an empty hook is skipped.
    Hook on_init;
    Hook on_update;
    Hook on_reset;

private:
    explicit RecordingEntity(Log& log) : log(log) {}

    // The step line is logged before the hook runs, so lines the hook writes come after it.
    void step(const std::string& what, const Hook& hook) {
        write(what);
        // A copy: the hook may replace itself.
        if (Hook call = hook) call(*this);
    }
};

class SceneFixture : public testing::Test {
protected:
    // Trace lines and their positions are pushed in step, so index k of both vectors describes the
    // same trace.
    SceneFixture() {
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition& position) {
                traces.push_back(line);
                positions.push_back(position);
            });
    }
    // Without the reset the sink would keep writing into this fixture after it is gone.
    ~SceneFixture() override { loom::api::Debug::reset_trace(); }

    // A scene made after the engine initialised: inited and started at once.
    std::shared_ptr<kiln::Scene> running_scene(const std::string& name = "scene") {
        // The flag is raised only around the creation and then restored, so the engine's own state
        // does not change.
        const bool was = engine.inited;
        engine.inited = true;
        auto scene = kiln::Scene::create(name);
        engine.inited = was;
        return scene;
    }

    std::shared_ptr<RecordingEntity> entity(const std::string& name,
                                            kiln::EntityOptions options = {}) {
        return RecordingEntity::make(log, name, std::move(options));
    }

    std::shared_ptr<RecordingComponent> component(const std::string& name) {
        return std::make_shared<RecordingComponent>(log, name);
    }

    // The log since the last call.
    Log take() {
        // The swap leaves the log empty for the next part of the test.
        Log out;
        out.swap(log);
        return out;
    }

    kiln::Engine engine{nullptr};
    Log log;
    std::vector<std::string> traces;
    std::vector<loom::api::TracePosition> positions;
};

}  // namespace cellarnix::test
