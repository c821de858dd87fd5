#pragma once

#include <cstdint>
#include <memory>

namespace opengl {

// The binding's integer out-parameter: a reference to an integer variable.
class IntRef {
  public:
    // A reference to a new variable holding `value`.
    static IntRef fromInt(int32_t value) { return IntRef(std::make_shared<int32_t>(value)); }

    int32_t& value() const { return *value_; }

  private:
    explicit IntRef(std::shared_ptr<int32_t> value) : value_(std::move(value)) {}

    std::shared_ptr<int32_t> value_;
};

}  // namespace opengl
