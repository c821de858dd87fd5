/*
 * Overwrites each field of the reused key record, so nothing of the last key event remains.
 */
#include "engine/KeyEvent.h"

#include <utility>

namespace kiln {

void KeyEvent::set(int32_t keycode, int32_t scancode, bool repeat,
                   std::shared_ptr<loom::types::ModState> mod, InteractState state,
                   double timestamp, int32_t window_id) {
    this->keycode = keycode;
    this->scancode = scancode;
    this->repeat = repeat;
    // Moved in: the record holds the same modifier object, with no extra reference taken.
    this->mod = std::move(mod);
    this->state = state;
    this->timestamp = timestamp;
    this->window_id = window_id;
}

}  // namespace kiln
