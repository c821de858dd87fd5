/*
 * Holds a file's contents as a parsed JSON asset record. `load` makes a record and calls `reload`,
 * which passes `processor` to `from_file` and `take_json` to `reload_into`. The bytes read for the
 * id become a `JsonPtr`, and `take_json` moves that value into the record. `set_json` is the one
 * writer of `json` and `loaded`, so a null value clears both, which is how `destroy` works.
 */
#include "platform/systems/assets/AssetJSON.h"

#include <string_view>

#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"

namespace loom::systems::assets {

namespace {
using View = std::shared_ptr<api::buffers::ArrayBufferView>;
}  // namespace

AssetJSON::AssetJSON(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                     types::Json json)
    : Asset(std::move(system), id, types::AssetType::at_json) {
    // The default json is null, so a record built without a value starts unloaded.
    set_json(std::move(json));
}

std::shared_ptr<api::Promise> AssetJSON::load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id) {
    // The record is created here and handed straight to `reload`, whose promise is what the caller
    // gets.
    return std::make_shared<AssetJSON>(std::move(system), id)->reload();
}

std::shared_ptr<api::Promise> AssetJSON::processor(Loom*, const std::string& id,
                                                   const std::any& data) {
    using api::Promise;
    // The pointer form of any_cast returns null rather than throwing when the data holds another
    // type, so wrong-typed data takes the same rejection as a null view.
    const View* view = std::any_cast<View>(&data);
    if (view == nullptr || !*view) {
        return Promise::reject(types::Error::error("AssetJSON: data was null"));
    }
    // The view is copied into the executor's capture so that its bytes stay alive after `data` is
    // gone.
    View bytes = *view;
    return Promise::create(
        [bytes, id](const Promise::Settle& resolve, const Promise::Settle& reject) {
            // Only the view's window is read, as raw chars, without any decoding.
            auto window = bytes->window();
            std::string_view text(reinterpret_cast<const char*>(window.data()), window.size());
            types::JsonPtr value;
            try {
                // The first value is read and the rest left: a comment or stray
                // text after it is no error.
                value = std::make_shared<types::Json>(types::read_json_value(text));
            } catch (const types::Json::exception& e) {
                // Besides syntax errors, the reader throws for numbers out of range.
                reject(types::Error::parse(e.what()));
                // Returning here keeps `resolve` from also running after a rejection.
                return;
            } catch (const types::JsonTooDeep& e) {
                // With id "a.json", the message is "JSON `a.json` is " followed by the reader's
                // what() text.
                reject(types::Error::parse("JSON `" + id + "` is " + e.what()));
                return;
            }
            // The pointer is moved out, so the reader that takes it over holds the only reference.
            resolve(std::move(value));
        });
}

std::shared_ptr<api::Promise> AssetJSON::reload() {
    // Passing `take_json` as the setter means every successful parse ends in `set_json`.
    return reload_into<types::JsonPtr>(from_file(&AssetJSON::processor), &AssetJSON::take_json);
}

void AssetJSON::destroy() {
    set_json(nullptr);
}

void AssetJSON::take_json(types::JsonPtr value) {
    // A null pointer becomes a null Json, which leaves the record unloaded.
    set_json(value ? std::move(*value) : types::Json());
}

const types::Json& AssetJSON::set_json(types::Json value) {
    // `loaded` is computed before the move, because a moved-from value should not be read.
    loaded = !value.is_null();
    json = std::move(value);
    return json;
}

}  // namespace loom::systems::assets
