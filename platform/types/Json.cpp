#include "platform/types/Json.h"

#include "platform/text/Number.h"

namespace loom::types {

namespace {

// The reader's own document builder, counting how deep it is inside arrays
// and objects.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool start_object(std::size_t length) {
        enter();
        return Base::start_object(length);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t length) {
        enter();
        return Base::start_array(length);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    void enter() {
        if (++depth_ > json_max_depth) throw JsonTooDeep();
    }

    size_t depth_ = 0;
};

}  // namespace

JsonTooDeep::JsonTooDeep()
    : std::runtime_error("nested deeper than " + std::to_string(json_max_depth) + " levels") {}

Json read_json_value(std::string_view text) {
    Json value;
    DepthLimitedBuilder builder(value, true);
    // Not strict: the first value is the result and the rest is left unread.
    Json::sax_parse(text.data(), text.data() + text.size(), &builder,
                    nlohmann::detail::input_format_t::json, false);
    return value;
}

std::string json_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return text::number(value.get<double>());
    return value.dump();
}

}  // namespace loom::types
