#pragma once

#include <optional>

namespace loom::modules::interfaces {

// Options of whole-file loads and saves. Byte mode ("rb", "wb") is chosen when
// `binary` is present and not 0 as an integer.
struct DataOptions {
    std::optional<double> binary;

    bool is_binary() const;
};

}  // namespace loom::modules::interfaces
