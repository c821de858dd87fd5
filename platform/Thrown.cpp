/*
 * Caches text() for what(), answering "error" when text() throws.
 */
#include "platform/Thrown.h"

namespace loom {

const char* Thrown::what() const noexcept {
    try {
        what_ = text();
    } catch (...) {
        return "error";
    }
    return what_.c_str();
}

}  // namespace loom
