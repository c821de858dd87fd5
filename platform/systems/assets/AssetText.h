#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/systems/assets/Asset.h"

namespace loom {
class Loom;
}
namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::systems::assets {

// The text of a file.
class AssetText : public Asset {
public:
    AssetText(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
              std::optional<std::string> text = std::nullopt);

    // Written only through `set_text`; an empty text counts as loaded.
    std::optional<std::string> text;

    static std::shared_ptr<api::Promise> load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id);
    // A promise of the text that the data (a Uint8Array) holds; the view
    // gives up its buffer. Null data rejects with
    // "AssetText processor: data was null".
    static std::shared_ptr<api::Promise> processor(Loom* app, const std::string& id,
                                                   const std::any& data);
    // The bytes of the view's window as text, taken as they are.
    static std::string text_of(const api::buffers::ArrayBufferView& view);

    // Keeps the old text, and `loaded`, until the new one arrives.
    std::shared_ptr<api::Promise> reload();
    void destroy() override;
    const std::optional<std::string>& set_text(std::optional<std::string> value);
};

}  // namespace loom::systems::assets
