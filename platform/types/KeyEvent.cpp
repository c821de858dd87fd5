/*
 * Fills and prints the key record. set writes every field at once, so after it none is absent.
 */
#include "platform/types/KeyEvent.h"

#include <utility>

#include "platform/text/Record.h"

namespace loom::types {

void KeyEvent::set(KeyEventType type, int32_t keycode, int32_t scancode, bool repeat,
                   std::shared_ptr<ModState> mod) {
    this->type = type;
    this->keycode = keycode;
    this->scancode = scancode;
    this->repeat = repeat;
    this->mod = std::move(mod);
}

// An absent type prints as ke_unknown; absent numbers and flags go to the record's optional
// writers.
std::string KeyEvent::to_string() const {
    text::Record record("KeyEvent");
    record.text("type", types::to_string(type.value_or(KeyEventType::ke_unknown)))
        .optional_number("keycode", keycode)
        .optional_number("scancode", scancode)
        .optional_boolean("repeat", repeat);
    // Without a modifier record the field is still written, as null, unlike the envelopes, which
    // leave absent records out.
    if (mod) {
        record.raw("mod", mod->to_string());
    } else {
        record.null("mod");
    }
    return record.str();
}

}  // namespace loom::types
