#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Emitter.h"
#include "engine/PhysicsEngine.h"
#include "platform/api/Timer.h"

namespace kiln {

class Engine;

// Ids on the physics manager's own emitter.
namespace PhysicsEvent {
constexpr int32_t step_start = 1;
constexpr int32_t step_end = 2;
}  // namespace PhysicsEvent

// The physics manager: a fixed-rate step on the engine timers, announced on its own emitter,
// and the engine's per-frame calls passed on to every physics engine a game added.
class Physics {
public:
    static constexpr const char* tag_physics = "physics";

    explicit Physics(Engine* core) : core(core) {}
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;
    // Its step timer calls back into it.
    ~Physics() { stop_timer(); }

    Engine* core = nullptr;
    std::vector<std::shared_ptr<PhysicsEngine>> engines;
    double step_rate = 1.0 / 60;
    double step_delta = 1.0 / 60;
    std::shared_ptr<loom::api::Timer> timer;
    Emitter emitter;

    void init() { engines.clear(); }
    // Restarts the step at `step_rate`; a rate of 0 leaves it stopped.
    void reset();
    void fixed_update();
    // Makes an engine of class T from its one construction argument, initialises and keeps it.
    template <class T, class... Data>
    std::shared_ptr<T> add_engine(Data&&... data) {
        static_assert(std::is_base_of_v<PhysicsEngine, T>, "a physics engine derives from PhysicsEngine");
        auto engine = std::make_shared<T>(std::forward<Data>(data)...);
        engine->construct();
        engine->init();
        engines.push_back(engine);
        return engine;
    }
    void update();
    void process();
    void render();
    // Stops the step and destroys every engine; the engines stay listed.
    void destroy();

    void on(int32_t event, Emitter::Handler handler) { emitter.on(event, std::move(handler)); }
    bool off(int32_t event, const Emitter::Handler& handler) { return emitter.off(event, handler); }
    void emit(int32_t event, const std::any& data = {}) { emitter.emit(event, data); }

    double set_step_rate(double seconds);

private:
    void stop_timer();
    double announced_step() const;
};

}  // namespace kiln
