/*
 * Builds the assertion texts through the platform helpers and throws them as DebugError, so
 * neither failure path returns.
 */
#include "utilities/base/DebugError.h"

#include "platform/api/Debug.h"

namespace kiln {

void DebugError::fail(std::string_view condition, std::string_view reason) {
    throw assertion(loom::api::assertion_text(condition, reason));
}

void DebugError::fail_null(std::string_view name, std::string_view reason) {
    throw null_assertion(loom::api::null_assertion_text(name, reason));
}

}  // namespace kiln
