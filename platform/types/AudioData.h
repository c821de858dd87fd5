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

    // Drops the id and the samples, and takes the bytes from every holder of
    // the same sample view.
    void destroy();
};

}  // namespace loom::types
