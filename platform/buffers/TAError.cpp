/*
 * Builds the buffers' range errors, each tagged "RangeError" through its constructor.
 */
#include "platform/buffers/TAError.h"

#include <utility>

namespace loom::api::buffers {

TAError::TAError(std::string message) : TaggedError("RangeError", std::move(message)) {}

// Buffer checks construct errors through this factory.
TAError TAError::RangeError(std::string message) {
    return TAError(std::move(message));
}

}  // namespace loom::api::buffers
