#pragma once

#include <any>
#include <memory>
#include <utility>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "utilities/base/resource/Resource.h"
#include "engine/resource/ResourceOptions.h"
#include "platform/api/Promise.h"

namespace kiln::resource {

// A resource whose data is one asset record of type `AssetT`, loaded through the asset system.
// `Kind` is the resource class itself; it says how its asset is loaded (`load_asset`) and may
// add to what arrives (`take_asset`) and to what `clear` releases (`release`).
template <class Kind, class AssetT>
class AssetResource : public Resource {
public:
    std::shared_ptr<AssetT> asset;

    // Destroys the asset and drops it.
    void clear() override {
        if (asset) asset->destroy();
        asset = nullptr;
        static_cast<Kind*>(this)->release();
    }

    // Clears at once; once the executor runs, loads the asset of the id. Fulfils with the
    // resource when it has arrived; rejects with the asset system's error, leaving the resource
    // failed. An asset that arrives for a load that went stale is destroyed.
    std::shared_ptr<loom::api::Promise> reload() override {
        auto self = std::static_pointer_cast<Kind>(shared_from_this());
        return start_load<Kind>([self](const std::shared_ptr<Load>& load) {
            self->load_asset()->then(
                [self, load](const std::any& value) {
                    auto arrived = std::any_cast<std::shared_ptr<AssetT>>(value);
                    if (!load->current()) {
                        arrived->destroy();
                        return;
                    }
                    self->asset = std::move(arrived);
                    self->take_asset();
                    load->succeed();
                },
                [load](const std::any& error) { load->fail(error); });
        });
    }

protected:
    // Writes the kind into the record, runs the base's construction and takes the record's
    // asset when it is of the kind's type.
    static std::shared_ptr<Kind> build(ResourceOptions& options, ResourceType type) {
        options.resource_type = type;
        std::shared_ptr<Kind> made(new Kind());
        made->construct_resource(options, Kiln::resources);
        if (options.asset) made->asset = std::dynamic_pointer_cast<AssetT>(*options.asset);
        return made;
    }

    void release() {}
    void take_asset() {}
};

}  // namespace kiln::resource
