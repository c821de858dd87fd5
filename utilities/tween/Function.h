#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/NamedValues.h"

namespace kiln::tween {

class Function;
using FunctionPtr = std::shared_ptr<Function>;

// A function a method tween calls with its tweened arguments. It has no named values of its
// own; it is a target for its identity.
class Function : public NamedValues {
public:
    using Arguments = std::vector<loom::types::Json>;

    static FunctionPtr create(std::function<void(const Arguments&)> call) {
        return std::make_shared<Function>(std::move(call));
    }
    explicit Function(std::function<void(const Arguments&)> call) : call(std::move(call)) {}

    loom::types::Json get_property(std::string_view /*name*/) const override { return nullptr; }
    void set_property(std::string_view name, const loom::types::Json& /*value*/) override {
        invalid_field(name);
    }

    std::function<void(const Arguments&)> call;
};

}  // namespace kiln::tween
