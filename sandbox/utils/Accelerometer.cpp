/*
 * Keeps the static tilt readings of Accelerometer. onaccel copies gamepad axis values into x, y
 * and z. dispose unbinds the handler from the engine's gamepad axis event. A hook set on process
 * reset puts all three readings back to 0.
 */
#include "sandbox/utils/Accelerometer.h"

#include <any>

#include "engine/EngineEvent.h"
#include "engine/GamepadEvent.h"
#include "engine/Kiln.h"
#include "platform/ProcessState.h"

namespace utils {

namespace {

// One identity for the handler, so that `dispose` unbinds what a registration bound.
kiln::Kiln::Handler handler() {
    // The handler has no owner and a fixed name, and it is rebuilt on each call.
    return kiln::Kiln::Handler(
        nullptr, "utils.Accelerometer.onaccel", [](const std::any& data) {
            // Only a payload holding a const GamepadEvent pointer reaches onaccel; the pointer
            // form of any_cast gives null for any other payload, which is then ignored.
            if (const auto* event = std::any_cast<const kiln::GamepadEvent*>(&data)) {
                Accelerometer::onaccel(**event);
            }
        });
}

// The reset hook is registered during static initialisation; the comma expression yields true, so
// registering it can initialise a namespace-scope constant.
const bool registered = (loom::ProcessState::on_reset([] {
                              Accelerometer::x = 0;
                              Accelerometer::y = 0;
                              Accelerometer::z = 0;
                          }),
                          true);

}  // namespace

void Accelerometer::onaccel(const kiln::GamepadEvent& event) {
    if (event.type != kiln::GamepadEventType::axis) return;
    switch (event.axis) {
        case 0: x = event.value; break;
        case 1: y = event.value; break;
        case 2: z = event.value; break;
        default: break;
    }
}

void Accelerometer::dispose() {
    kiln::Kiln::off(kiln::EngineEvent::gamepadaxis, handler());
}

}  // namespace utils
