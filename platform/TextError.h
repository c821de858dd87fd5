#pragma once

#include <string>
#include <utility>

#include "platform/Thrown.h"

namespace loom {

// An error value that is nothing but a text; its text form is the text itself.
class TextError : public Thrown {
  public:
    explicit TextError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }
    std::string text() const override { return message_; }

  private:
    std::string message_;
};

}  // namespace loom
