#include "sandbox/Anchor.h"

#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "engine/Screen.h"

std::shared_ptr<Anchor> Anchor::create(pigment::VectorPtr screenPos) {
    std::shared_ptr<Anchor> made(new Anchor());
    kiln::EntityOptions none;
    made->construct(none, false);
    made->screenPos = std::move(screenPos);
    made->place();
    return made;
}

void Anchor::place() {
    const auto& screen = *kiln::Kiln::screen;
    // One component at a time: each assignment moves the transform and what hangs from it.
    get_pos()->set_x(screen.width * screenPos->x());
    get_pos()->set_y(screen.height * screenPos->y());
}

void Anchor::onwindowsized(const loom::types::WindowEvent& /*event*/) {
    place();
}

// Only the scene's forwarder is bound: it calls `onwindowsized`.
void Anchor::init() {
    kiln::Entity::init();
    listen(kiln::EngineEvent::window_sizechanged, {}, true);
}

void Anchor::ondestroy() {
    kiln::Entity::ondestroy();
    unlisten(kiln::EngineEvent::window_sizechanged, {}, true);
}
