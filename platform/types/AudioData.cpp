#include "platform/types/AudioData.h"

namespace loom::types {

void AudioData::destroy() {
    id.reset();
    if (samples) samples->buffer.reset();
    samples.reset();
}

}  // namespace loom::types
