#pragma once

#include <memory>

namespace loom {
class Loom;
}
namespace loom::types {
class AudioData;
}

namespace loom::systems::audio {

// STAND-IN for a sound source until the audio system is built: the sound it plays, shared with
// the asset that loaded it, and its destroy. It plays nothing.
class AudioSource {
public:
    AudioSource(Loom* app, std::shared_ptr<types::AudioData> data);

    Loom* app = nullptr;
    std::shared_ptr<types::AudioData> data;

    // Destroys the sound (once, whoever else destroys it too) and lets go of it.
    void destroy();
};

}  // namespace loom::systems::audio
