#include "platform/systems/audio/AudioSource.h"

#include <utility>

#include "platform/types/AudioData.h"

namespace loom::systems::audio {

AudioSource::AudioSource(Loom* app, std::shared_ptr<types::AudioData> data)
    : app(app), data(std::move(data)) {}

void AudioSource::destroy() {
    if (data) data->destroy();
    data = nullptr;
}

}  // namespace loom::systems::audio
