/*
 * Gives the base physics engine its default gravity, pointing down the y axis at 9.8, and its
 * render hookup.
 */
#include "engine/PhysicsEngine.h"

#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "render/Vector.h"

namespace kiln {

PhysicsEngine::PhysicsEngine() {
    set_gravity(pigment::Vector::create(0, -9.8, 0, 0));
}

void PhysicsEngine::construct() {
    // weak_from_this is empty until a shared_ptr owns the engine, so this cannot run from the
    // constructor.
    std::weak_ptr<PhysicsEngine> weak = weak_from_this();
    Kiln::on(EngineEvent::render, Kiln::Handler(weak, "render_event", [weak](const std::any& data) {
                 if (auto self = weak.lock()) self->render_event(data);
             }));
}

void PhysicsEngine::render_event(const std::any& /*data*/) {
    render();
}

const std::shared_ptr<pigment::Vector>& PhysicsEngine::set_gravity(
    std::shared_ptr<pigment::Vector> gravity) {
    gravity_ = std::move(gravity);
    return gravity_;
}

}  // namespace kiln
