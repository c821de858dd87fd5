#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/Thrown.h"

namespace loom {

// The two assertion values shared by the platform's and the engine's
// assertion errors; each layer derives its own type (`Derived`) from it.
template <class Derived>
class AssertionError : public TaggedError {
public:
    enum class Kind : int32_t { assertion = 0, null_assertion = 1 };

    static Derived assertion(std::string text) { return Derived(Kind::assertion, std::move(text)); }
    static Derived null_assertion(std::string text) {
        return Derived(Kind::null_assertion, std::move(text));
    }

    Kind kind() const { return kind_; }

protected:
    AssertionError(Kind kind, std::string text)
        : TaggedError(kind == Kind::assertion ? "assertion" : "null_assertion", std::move(text)),
          kind_(kind) {}

private:
    Kind kind_;
};

}  // namespace loom
