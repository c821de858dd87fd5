#pragma once

#include <any>
#include <memory>
#include <string>

namespace pigment {
class Vector;
}

namespace kiln {

// Base of the physics engines a game adds to the physics manager; every hook is empty.
class PhysicsEngine : public std::enable_shared_from_this<PhysicsEngine> {
public:
    PhysicsEngine();
    virtual ~PhysicsEngine() = default;

    std::string name = "engine";

    // Second construction step, run by the manager's `add_engine`: registers `render_event` for
    // the engine's render event. The handler holds the engine weakly, so a dropped engine leaves
    // it inert.
    void construct();

    virtual void init() {}
    virtual void process() {}
    virtual void update() {}
    virtual void render() {}
    virtual void destroy() {}
    // The render event's handler; it ignores its data and does not consult `draw`.
    void render_event(const std::any& data);

    bool get_paused() const { return paused_; }
    bool set_paused(bool paused) { return paused_ = paused; }
    bool get_draw() const { return draw_; }
    bool set_draw(bool draw) { return draw_ = draw; }
    const std::shared_ptr<pigment::Vector>& get_gravity() const { return gravity_; }
    // Keeps the given vector itself.
    const std::shared_ptr<pigment::Vector>& set_gravity(std::shared_ptr<pigment::Vector> gravity);

private:
    bool paused_ = false;
    std::shared_ptr<pigment::Vector> gravity_;
    bool draw_ = true;
};

}  // namespace kiln
