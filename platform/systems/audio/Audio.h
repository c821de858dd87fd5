#pragma once

#include "platform/types/SystemEvent.h"

namespace loom {
class Loom;
}

namespace loom::systems::audio {

// STAND-IN for the platform audio system, to be replaced when the audio
// system is built: no module and no sound, only the suspend and resume that
// follow the window.
class Audio {
public:
    explicit Audio(Loom* app);

    Loom* app = nullptr;
    bool active = true;

    // Suspends on a minimised window, resumes on a restored one.
    void onevent(const types::SystemEvent& event);
    void shutdown();
};

}  // namespace loom::systems::audio
