#pragma once

#include <cstdint>
#include <string>

#include "platform/Thrown.h"
#include "platform/types/Json.h"

namespace loom::types {

// The platform's error values: an operation that cannot be carried out
// (`error`), start-up that cannot go on (`init`) and a text that does not
// parse (`parse`). Each carries one value; they are thrown, never returned.
class Error : public TaggedError {
public:
    enum class Kind : int32_t { error = 0, init = 1, parse = 2 };

    static Error error(Json value) { return Error(Kind::error, std::move(value)); }
    static Error init(Json value) { return Error(Kind::init, std::move(value)); }
    static Error parse(Json value) { return Error(Kind::parse, std::move(value)); }

    Kind kind() const { return kind_; }
    const Json& value() const { return value_; }

private:
    Error(Kind kind, Json value);

    Kind kind_;
    Json value_;
};

}  // namespace loom::types
