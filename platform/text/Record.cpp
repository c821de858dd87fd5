/*
 * Builds a record's text in one string: the constructor writes the opening name, every typed
 * setter formats its value and appends it through raw as ", \"field\":value", and str adds the
 * closing brace. Field names and values are appended as given.
 */
#include "platform/text/Record.h"

#include "platform/text/Number.h"

namespace loom::text {

Record::Record(std::string_view name) {
    out_ = "{ \"";
    out_ += name;
    // The name field is always present, so every later field can begin with ", ".
    out_ += "\":true";
}

Record& Record::raw(std::string_view field, std::string_view value) {
    out_ += ", \"";
    out_ += field;
    out_ += "\":";
    out_ += value;
    return *this;
}

// text::number prints 1.0 as "1" and NaN as "nan".
Record& Record::number(std::string_view field, double value) { return raw(field, text::number(value)); }

Record& Record::integer(std::string_view field, long long value) {
    return raw(field, std::to_string(value));
}

Record& Record::boolean(std::string_view field, bool value) {
    return raw(field, value ? "true" : "false");
}

Record& Record::text(std::string_view field, std::string_view value) {
    std::string quoted = "\"";
    quoted += value;
    quoted += '"';
    return raw(field, quoted);
}

Record& Record::null(std::string_view field) { return raw(field, "null"); }

}  // namespace loom::text
