#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "utilities/base/DebugError.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/TextError.h"
#include "platform/text/Base64.h"
#include "platform/text/ValueText.h"
#include "platform/types/Json.h"

namespace cellarnix::fuzz {

namespace {

// A map that reads from a text writes a text that reads back as the same map.
void check_round_trip(const loom::text::TextValue& value) {
    const auto* map = std::get_if<loom::text::TextMap>(&value);
    if (map == nullptr) return;
    auto again = loom::text::read_value_text(loom::text::write_value_text(*map));
    const auto* read = std::get_if<loom::text::TextMap>(&again);
    check(read != nullptr && *read == *map, "a map's value text reads back as the same map");
}

void read_value(std::string_view text) {
    try {
        check_round_trip(loom::text::read_value_text(text));
    } catch (const loom::TextError&) {
        // The reader's documented refusal of a text that is not a value text.
    }
}

}  // namespace

int fuzz_string_slot(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    // A slot file is Base64 of a value text; the bytes are also tried as a value text itself.
    read_value(file);
    try {
        const std::string decoded = loom::text::base64_decode(file);
        check(loom::text::base64_decode(loom::text::base64_encode(decoded)) == decoded,
              "Base64 of decoded bytes decodes to the same bytes");
        read_value(decoded);
    } catch (const loom::TextError&) {
        // Not Base64: the slot file is refused with the decoder's text.
    }
    return 0;
}

int fuzz_parcel_description(const uint8_t* data, size_t size) {
    // Read as the engine reads a parcel's JSON file.
    loom::types::Json description;
    try {
        description = loom::types::read_json_value({reinterpret_cast<const char*>(data), size});
    } catch (const loom::types::Json::exception&) {
        return 0;
    } catch (const loom::types::JsonTooDeep&) {
        return 0;
    }
    auto cache = std::make_shared<kiln::Resources>();
    auto parcel = kiln::Parcel::create(kiln::ParcelOptions{.system = cache, .id = "fuzz"});
    try {
        parcel->from_json(description);
    } catch (const kiln::DebugError&) {
        // A description of the wrong shape fails with its assertion; nothing else may escape.
        return 0;
    }
    for (const auto& items : {parcel->list.bytes, parcel->list.texts, parcel->list.jsons,
                              parcel->list.textures, parcel->list.fonts, parcel->list.shaders,
                              parcel->list.sounds}) {
        for (const auto& item : *items) check(item.id.has_value(), "every listed item has an id");
    }
    return 0;
}

}  // namespace cellarnix::fuzz
