#pragma once

#include <cstdint>
#include <string>

#include "platform/Thrown.h"

namespace loom::api::buffers {

// The error value of the buffers' range checks; its text form is
// "RangeError(<message>)".
class TAError : public TaggedError {
  public:
    enum class Kind : int32_t { RangeError = 0 };

    static TAError RangeError(std::string message);

    Kind kind() const { return Kind::RangeError; }
    const std::string& message() const { return carried(); }

  private:
    explicit TAError(std::string message);
};

}  // namespace loom::api::buffers
