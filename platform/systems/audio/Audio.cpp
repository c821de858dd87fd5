#include "platform/systems/audio/Audio.h"

namespace loom::systems::audio {

Audio::Audio(Loom* app) : app(app) {}

void Audio::onevent(const types::SystemEvent& event) {
    if (event.type != types::SystemEventType::se_window || !event.window) return;
    if (event.window->type == types::WindowEventType::we_minimized) active = false;
    if (event.window->type == types::WindowEventType::we_restored) active = true;
}

void Audio::shutdown() {
    active = false;
}

}  // namespace loom::systems::audio
