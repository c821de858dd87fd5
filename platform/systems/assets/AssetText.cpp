/*
 * Holds a file's text as an asset record, built the same way as the JSON record. `load` makes a
 * record and calls `reload`, which passes `processor` to `from_file` and `set_text` to
 * `reload_into`. The processor copies the view's bytes into a string and then drops the view's
 * buffer. `set_text` writes `text` and `loaded` together, so nullopt clears both.
 */
#include "platform/systems/assets/AssetText.h"

#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"

namespace loom::systems::assets {

namespace {
using View = std::shared_ptr<api::buffers::ArrayBufferView>;
}  // namespace

AssetText::AssetText(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                     std::optional<std::string> text)
    : Asset(std::move(system), id, types::AssetType::at_text) {
    // The default is nullopt, so a record built without text starts unloaded.
    set_text(std::move(text));
}

std::shared_ptr<api::Promise> AssetText::load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id) {
    return std::make_shared<AssetText>(std::move(system), id)->reload();
}

std::shared_ptr<api::Promise> AssetText::processor(Loom*, const std::string&,
                                                   const std::any& data) {
    // Wrong-typed data yields null here and rejects in the same way as a null view.
    const View* view = std::any_cast<View>(&data);
    if (view == nullptr || !*view) {
        return api::Promise::reject(types::Error::error("AssetText processor: data was null"));
    }
    // The text is copied out before the buffer is reset, because the window reads from that
    // buffer.
    std::string text = text_of(**view);
    (*view)->buffer.reset();
    return api::Promise::resolve(std::move(text));
}

std::string AssetText::text_of(const api::buffers::ArrayBufferView& view) {
    auto bytes = view.window();
    // Each byte is copied as it is; an empty window gives "", which still counts as loaded.
    return std::string(bytes.begin(), bytes.end());
}

std::shared_ptr<api::Promise> AssetText::reload() {
    return reload_into<std::string>(from_file(&AssetText::processor), &AssetText::set_text);
}

void AssetText::destroy() {
    set_text(std::nullopt);
}

const std::optional<std::string>& AssetText::set_text(std::optional<std::string> value) {
    // Only nullopt counts as not loaded; an empty string sets `loaded` to true.
    loaded = value.has_value();
    text = std::move(value);
    return text;
}

}  // namespace loom::systems::assets
