#include "platform/types/Json.h"

#include "platform/text/Number.h"

namespace loom::types {

std::string json_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return text::number(value.get<double>());
    return value.dump();
}

}  // namespace loom::types
