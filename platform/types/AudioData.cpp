#include "platform/types/AudioData.h"

namespace loom::types {

void AudioData::destroy() {
    if (destroyed) return;
    destroyed = true;
    id.reset();
    if (samples) samples->buffer.reset();
    samples.reset();
}

}  // namespace loom::types
