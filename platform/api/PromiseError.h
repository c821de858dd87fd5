#pragma once

#include <cstdint>
#include <string>

#include "platform/Thrown.h"

namespace loom::api {

// Raised by a promise's `onexception` when a rejection has no handler.
class PromiseError : public TaggedError {
public:
    enum class Kind : int32_t { UnhandledPromiseRejection = 0 };

    static PromiseError UnhandledPromiseRejection(std::string detail) {
        return PromiseError(std::move(detail));
    }

    Kind kind() const { return Kind::UnhandledPromiseRejection; }

private:
    explicit PromiseError(std::string detail)
        : TaggedError("UnhandledPromiseRejection", std::move(detail)) {}
};

}  // namespace loom::api
