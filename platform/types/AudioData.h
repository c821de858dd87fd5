#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/buffers/ArrayBufferView.h"

namespace loom::types {

// STAND-IN for the decoded or streamed sound, until the audio system exists:
// only what the sound asset needs of it (an id, the samples, and `destroy`).
class AudioData {
public:
    std::optional<std::string> id;
    std::shared_ptr<api::buffers::ArrayBufferView> samples;

    // Set by the first `destroy`.
    bool destroyed = false;

    // Drops the id and the samples, and takes the bytes from every holder of
    // the same sample view. The record is shared (a sound asset and the source
    // playing it both hold it), so only the first call does anything.
    void destroy();
};

}  // namespace loom::types
