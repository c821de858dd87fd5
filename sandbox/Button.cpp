#include "sandbox/Button.h"

#include "engine/Camera.h"
#include "engine/EngineEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "platform/ProcessState.h"
#include "render/Matrix.h"
#include "render/Spatial.h"
#include "render/Transform.h"
#include "render/Vector.h"

namespace {

const bool registered =
    (loom::ProcessState::on_reset([] { Button::anyButtonPressed = false; }), true);

}  // namespace

std::shared_ptr<Button> Button::create(kiln::SpriteOptions options, Action action) {
    std::shared_ptr<Button> made(new Button());
    made->construct(options);
    made->action = std::move(action);
    return made;
}

// Only the scene's forwarders are bound: they call the hooks below.
void Button::init() {
    kiln::Sprite::init();
    listen(kiln::EngineEvent::mousedown, {}, true);
    listen(kiln::EngineEvent::mouseup, {}, true);
}

void Button::ondestroy() {
    kiln::Sprite::ondestroy();
    unlisten(kiln::EngineEvent::mousedown, {}, true);
    unlisten(kiln::EngineEvent::mouseup, {}, true);
}

void Button::onmousedown(const kiln::MouseEvent& event) {
    auto point = kiln::Kiln::camera->screen_point_to_world(*event.pos);
    // The test runs in the button's own space, where its quad spans (0, 0) to its size, so a
    // turned, scaled or parented button is hit exactly where it is drawn.
    auto inverse = pigment::Matrix::create();
    inverse->getInverse(*get_transform()->get_world()->get_matrix());
    point->transform(*inverse);
    const auto& extent = *size;
    if (point->x() > 0 && point->x() < extent.x() && point->y() > 0 && point->y() < extent.y()) {
        // Held for the call: an action may replace or drop the button's action, itself.
        if (const Action held = action) held(event);
        anyButtonPressed = true;
    }
}

void Button::onmouseup(const kiln::MouseEvent& /*event*/) {
    anyButtonPressed = false;
}
