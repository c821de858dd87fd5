/*
 * Fills and prints the text record. set writes all four fields, after which none is absent.
 */
#include "platform/types/TextEvent.h"

#include <utility>

#include "platform/text/Record.h"

namespace loom::types {

void TextEvent::set(TextEventType type, std::string text, int32_t start, int32_t length) {
    this->type = type;
    this->text = std::move(text);
    this->start = start;
    this->length = length;
}

// An absent type prints as te_unknown, and absent numbers go to the record's optional writer.
std::string TextEvent::to_string() const {
    return text::Record("TextEvent")
        .text("type", types::to_string(type.value_or(TextEventType::te_unknown)))
        .text("text", text.value_or("null"))
        .optional_number("start", start)
        .optional_number("length", length)
        .str();
}

}  // namespace loom::types
