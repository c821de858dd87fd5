/*
 * Builds an Error from a kind and a Json value, handing the kind's name and the value's text to
 * TaggedError and keeping both.
 */
#include "platform/types/Error.h"

namespace loom::types {

namespace {
const char* kind_name(Error::Kind kind) {
    switch (kind) {
        case Error::Kind::error: return "error";
        case Error::Kind::init: return "init";
        case Error::Kind::parse: return "parse";
    }
    // Reached only for a Kind holding a value that none of the three cases names; it then reads as
    // "error".
    return "error";
}
}  // namespace

// The base class is built before the members, so json_text reads value before it is moved into
// value_.
Error::Error(Kind kind, Json value)
    : TaggedError(kind_name(kind), json_text(value)), kind_(kind), value_(std::move(value)) {}

}  // namespace loom::types
