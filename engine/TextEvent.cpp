/*
 * Refills one text event in place, field by field, so the same object can carry each new entry or
 * edit.
 */
#include "engine/TextEvent.h"

#include <utility>

namespace kiln {

void TextEvent::set(std::string text, int32_t start, int32_t length, TextEventType type,
                    double timestamp, int32_t window_id) {
    this->text = std::move(text);
    this->start = start;
    this->length = length;
    this->type = type;
    this->timestamp = timestamp;
    this->window_id = window_id;
}

}  // namespace kiln
