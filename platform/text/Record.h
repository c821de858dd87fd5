#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace loom::text {

// Builds the printed form of a record:
// { "Name":true, "field":value, "kind":"text" }
class Record {
public:
    explicit Record(std::string_view name);

    Record& number(std::string_view field, double value);
    Record& integer(std::string_view field, long long value);
    Record& boolean(std::string_view field, bool value);
    // A text in double quotes.
    Record& text(std::string_view field, std::string_view value);
    // A value written as it stands (already in its printed form).
    Record& raw(std::string_view field, std::string_view value);
    Record& null(std::string_view field);

    template <class T>
    Record& optional_number(std::string_view field, const std::optional<T>& value) {
        return value ? number(field, static_cast<double>(*value)) : null(field);
    }
    Record& optional_boolean(std::string_view field, const std::optional<bool>& value) {
        return value ? boolean(field, *value) : null(field);
    }

    std::string str() const { return out_ + " }"; }

private:
    std::string out_;
};

}  // namespace loom::text
