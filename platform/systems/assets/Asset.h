#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/systems/io/IO.h"
#include "platform/types/Enums.h"

namespace loom::api {
class Promise;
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

    // A promise of this record. Once its executor runs, it asks `source` for
    // the new value, hands it to `setter` as a `Value` and resolves with the
    // record; a rejection passes on unchanged and stores nothing.
    template <class Value, class Kind, class Result, class Param>
    std::shared_ptr<api::Promise> reload_into(Source source, Result (Kind::*setter)(Param)) {
        auto record = self<Kind>();
        return reload_through(
            std::move(source),
            [record, setter](const std::any& value) {
                ((*record).*setter)(std::any_cast<Value>(value));
            },
            record);
    }

    // The IO system's data flow of the id's path, which is worked out from the
    // system's root at the time the source is asked.
    Source from_file(io::IO::Processor processor = nullptr, io::IO::Provider provider = nullptr);

    template <class Kind>
    std::shared_ptr<Kind> self() {
        return std::static_pointer_cast<Kind>(shared_from_this());
    }

private:
    // The file path of the id under the system's current root.
    std::string path() const;
    // The IO system of the system's platform core.
    std::shared_ptr<io::IO> io() const;

    static std::shared_ptr<api::Promise> reload_through(
        Source source, std::function<void(const std::any& value)> store, std::any record);
};

}  // namespace loom::systems::assets
