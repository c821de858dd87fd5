#pragma once

#include "platform/AssertionError.h"

namespace kiln {

// The assertion error of the engine layers; nothing in the system catches it.
// Texts come from loom::api::assertion_text and null_assertion_text.
class DebugError : public loom::AssertionError<DebugError> {
    friend class loom::AssertionError<DebugError>;
    using AssertionError::AssertionError;
};

}  // namespace kiln
