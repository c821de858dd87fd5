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
    api::Debug::assert_not_null(id, "_id");
    api::Debug::assert_not_null(system, "_system");
    this->system = std::move(system);
    this->id = *id;
}

std::shared_ptr<api::Promise> Asset::reload_through(Source source, Store store, std::any record) {
    using api::Promise;
    return Promise::create(
        [source = std::move(source), store = std::move(store), record = std::move(record)](
            const Promise::Settle& resolve, const Promise::Settle& reject) {
            std::shared_ptr<Promise> value = source();
            value->then(
                [store, record, resolve](const std::any& v) {
                    store(v);
                    resolve(record);
                },
                [reject](const std::any& e) { reject(e); });
        });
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
