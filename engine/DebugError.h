#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/Thrown.h"

namespace kiln {

// The assertion error of the engine layers; nothing in the system catches it.
// Texts come from loom::api::assertion_text and null_assertion_text.
class DebugError : public loom::TaggedError {
  public:
    enum class Kind : int32_t { assertion = 0, null_assertion = 1 };

    static DebugError assertion(std::string text) {
        return DebugError(Kind::assertion, std::move(text));
    }
    static DebugError null_assertion(std::string text) {
        return DebugError(Kind::null_assertion, std::move(text));
    }

    Kind kind() const { return kind_; }

  private:
    DebugError(Kind kind, std::string text)
        : TaggedError(kind == Kind::assertion ? "assertion" : "null_assertion", std::move(text)),
          kind_(kind) {}

    Kind kind_;
};

}  // namespace kiln
