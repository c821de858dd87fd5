#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/TextEventType.h"

namespace kiln {

// Entered or edited text, refilled in place.
struct TextEvent {
    std::string text;
    std::optional<TextEventType> type;
    double timestamp = 0;
    int32_t window_id = 0;
    int32_t start = 0;
    int32_t length = 0;

    void set(std::string text, int32_t start, int32_t length, TextEventType type, double timestamp,
             int32_t window_id);
};

}  // namespace kiln
