#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace loom::api {
class Promise;
}
namespace loom::systems::io {
class IO;
}

namespace loom::systems::assets {

class Assets;

// The base of every asset record: what was asked for, by whom, and whether it
// holds its data. Records are shared: they are made with std::make_shared, and
// every load answers with a promise of the record itself.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    // Throws "_id was null", then "_system was null".
    Asset(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
          types::AssetType type = types::AssetType::at_unknown);
    virtual ~Asset() = default;

    std::shared_ptr<Assets> system;
    // As requested, not the path.
    std::string id;
    // Kept in step with the kind's value by its setter.
    bool loaded = false;
    types::AssetType type = types::AssetType::at_unknown;

    // Releases the kind's value; the record can be reloaded afterwards.
    virtual void destroy() {}

protected:
    // A promise of the record's new value.
    using Source = std::function<std::shared_ptr<api::Promise>()>;
    using Store = std::function<void(const std::any& value)>;

    // A promise that, once its executor runs, asks `source` for the new value,
    // stores it and resolves with `record`; a rejection passes on unchanged and
    // stores nothing.
    static std::shared_ptr<api::Promise> reload_through(Source source, Store store,
                                                        std::any record);

    // The file path of the id under the system's current root.
    std::string path() const;
    // The IO system of the system's platform core.
    std::shared_ptr<io::IO> io() const;

    template <class Kind>
    std::shared_ptr<Kind> self() {
        return std::static_pointer_cast<Kind>(shared_from_this());
    }
};

}  // namespace loom::systems::assets
