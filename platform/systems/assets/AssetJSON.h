#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/systems/assets/Asset.h"
#include "platform/types/Json.h"

namespace loom {
class Loom;
}

namespace loom::systems::assets {

// A parsed JSON document. A document that is just null leaves the record
// unloaded.
class AssetJSON : public Asset {
public:
    AssetJSON(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
              types::Json json = nullptr);

    // Written only through `set_json`; null means none.
    types::Json json;

    static std::shared_ptr<api::Promise> load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id);
    // A promise of the JSON value that the data (a Uint8Array) holds, parsed
    // when the promise's executor runs; the view is left as it is. The value
    // comes as a `types::JsonPtr` for its reader to take over. Null data
    // rejects with `error("AssetJSON: data was null")`. The first JSON value
    // of the text is the result and what follows it is ignored; a text that
    // does not begin with a valid value rejects with `parse` carrying the
    // reader's message, one nested past `types::json_max_depth` with `parse`
    // naming the id and the limit.
    static std::shared_ptr<api::Promise> processor(Loom* app, const std::string& id,
                                                   const std::any& data);

    // Keeps the old value, and `loaded`, until the new one arrives.
    std::shared_ptr<api::Promise> reload();
    void destroy() override;
    const types::Json& set_json(types::Json value);

private:
    // Takes over a value the processor parsed.
    void take_json(types::JsonPtr value);
};

}  // namespace loom::systems::assets
