#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/api/Promise.h"

namespace loom {
class Loom;
}

namespace loom::systems::assets {

// STAND-IN for the JSON asset kind, to be replaced when the asset kinds are
// built: only its processor, which the platform core uses for the user
// configuration file.
class AssetJSON {
public:
    // A promise of the JSON value that the bytes (a Uint8Array) hold. Null
    // bytes reject with `error("AssetJSON: data was null")`; a text that is
    // not, as a whole, one valid JSON value rejects with `parse` carrying the
    // reader's message.
    static std::shared_ptr<api::Promise> processor(Loom* app, const std::string& id,
                                                   const std::any& data);
};

}  // namespace loom::systems::assets
