/*
 * Implements the shared base of asset records: the constructor checks its arguments, and
 * `reload_through` wraps a source's promise in a new one that stores the value into the record and
 * then resolves with the record itself. `from_file` builds a source that works out the path and
 * the IO system only when it is called, so it sees the system's root as it stands then.
 */
#include "platform/systems/assets/Asset.h"

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"

namespace loom::systems::assets {

Asset::Asset(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
             types::AssetType type)
    : type(type) {
    // The id is checked before the system, so a call with both null reports the id, and no member
    // is set before both checks pass.
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(system, "_system");
    this->system = std::move(system);
    this->id = *id;
}

std::shared_ptr<api::Promise> Asset::reload_through(
    Source source, std::function<void(const std::any& value)> store, std::any record) {
    using api::Promise;
    return Promise::create(
        [source = std::move(source), store = std::move(store), record = std::move(record)](
            const Promise::Settle& resolve, const Promise::Settle& reject) {
            // The source is asked only once the executor runs, and `store` runs before `resolve`,
            // so whatever follows the outer promise finds the record already holding its new
            // value.
            source()->then(
                [store, record, resolve](const std::any& value) {
                    store(value);
                    resolve(record);
                },
                [reject](const std::any& error) { reject(error); });
        });
}

Asset::Source Asset::from_file(io::IO::Processor processor, io::IO::Provider provider) {
    // Needs the record to be owned by a shared_ptr, as `load` does with std::make_shared; the
    // lambda holds it so the record outlives the pending load.
    auto record = shared_from_this();
    return [record, processor = std::move(processor), provider = std::move(provider)] {
        return record->io()->data_flow(record->path(), processor, provider);
    };
}

std::string Asset::path() const {
    return system->path(id);
}

std::shared_ptr<io::IO> Asset::io() const {
    api::Debug::assert_not_null(system->app, "app");
    api::Debug::assert_not_null(system->app->io, "app.io");
    return system->app->io;
}

}  // namespace loom::systems::assets
