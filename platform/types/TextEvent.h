#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace loom::types {

// Text being edited (with the edited range) or entered; every field starts
// absent.
struct TextEvent {
    std::optional<TextEventType> type;
    std::optional<std::string> text;
    std::optional<int32_t> start;
    std::optional<int32_t> length;

    void set(TextEventType type, std::string text, int32_t start, int32_t length);
    // The text stands unescaped; an absent one prints as "null" in quotes.
    std::string to_string() const;
};

}  // namespace loom::types
