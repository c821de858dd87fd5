#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ResourceStats.h"
#include "utilities/base/ResourceEvent.h"
#include "utilities/base/resource/LoadOptions.h"
#include "utilities/base/resource/Resource.h"
#include "utilities/base/resource/ResourceCache.h"
#include "platform/api/DispatchList.h"
#include "platform/api/Emitter.h"

namespace loom::api {
class Promise;
}

namespace pigment {
class BitmapFont;
class Shader;
class Texture;
}  // namespace pigment

namespace kiln {

class Parcel;
namespace resource {
class AudioResource;
class BytesResource;
class JSONResource;
class TextResource;
}  // namespace resource

// The engine's resource cache: every resource by id, shared by reference count. Each change is
// reported on `emitter` (a `ResourceEvent` id, preceded by `any`), and `stats` counts the cached
// resources by kind.
class Resources : public resource::ResourceCache, public std::enable_shared_from_this<Resources> {
public:
    using Handler = loom::api::Emitter::EventHandler;

    // The tracked parcels, in tracking order; a parcel is found in it without a search, since
    // every parcel made is tracked and stays so until untracked.
    loom::api::DispatchList<std::shared_ptr<Parcel>> parcels;
    ResourceStats stats;
    loom::api::Emitter emitter;

    // Fails "parcels.indexOf(_cache) == -1" for a parcel tracked already.
    void track(const std::shared_ptr<Parcel>& parcel);
    void untrack(const std::shared_ptr<Parcel>& parcel);

    // Caches the resource under its id; an id that is cached already fails the assertion
    // "!cache.exists(resource.id)".
    void add(const std::shared_ptr<resource::Resource>& resource) override;
    // Forgets the resource; fails "cache.exists(resource.id)" unless it is the one cached under
    // its id. False when a listener of the removed event removed it first.
    bool remove(const resource::Resource& resource) override;
    // The resource's destroy or invalidate, by id; false when the id is not cached.
    bool destroy(const std::string& id, bool force = false);
    bool invalidate(const std::string& id);

    void on(ResourceEvent event, Handler handler);
    void off(ResourceEvent event, const Handler& handler);
    // Emits `any`, then `event`, both with `payload`.
    void emit(ResourceEvent event, const std::any& payload) override;

    // Promises of the resource `id`, each fulfilling with the kind's pointer. A cached resource
    // of the kind gains a reference and its promise settles as its load does: at once when it
    // has loaded, when its load settles while one is under way, and with the stored error when
    // it failed. Otherwise a new resource is made, cached and loaded. An id cached as another
    // kind fails "!cache.exists(resource.id)" before anything is made. A null id fails
    // "_id was null".
    std::shared_ptr<loom::api::Promise> load_bytes(const std::optional<std::string>& id);
    std::shared_ptr<loom::api::Promise> load_text(const std::optional<std::string>& id);
    std::shared_ptr<loom::api::Promise> load_json(const std::optional<std::string>& id);
    std::shared_ptr<loom::api::Promise> load_texture(const std::optional<std::string>& id,
                                                     const LoadOptions& options = {}) override;
    std::shared_ptr<loom::api::Promise> load_font(const std::optional<std::string>& id,
                                                  const LoadOptions& options = {});
    // A new shader needs `frag_id` and `vert_id`.
    std::shared_ptr<loom::api::Promise> load_shader(const std::optional<std::string>& id,
                                                    const LoadOptions& options);
    std::shared_ptr<loom::api::Promise> load_audio(const std::optional<std::string>& id,
                                                   const LoadOptions& options = {});

    std::shared_ptr<resource::Resource> fetch(const std::string& id) const { return get(id); }
    // The cached resource when it is of the kind (render textures are textures), else null.
    std::shared_ptr<resource::BytesResource> bytes(const std::string& id) const;
    std::shared_ptr<resource::TextResource> text(const std::string& id) const;
    std::shared_ptr<resource::JSONResource> json(const std::string& id) const;
    std::shared_ptr<pigment::Texture> texture(const std::string& id) const;
    std::shared_ptr<pigment::BitmapFont> font(const std::string& id) const;
    std::shared_ptr<pigment::Shader> shader(const std::string& id) const;
    std::shared_ptr<resource::AudioResource> audio(const std::string& id) const;

    void update_stats(const resource::Resource& resource, int32_t amount);

private:
    // The typed loaders' common steps; `make` builds the new resource on a miss.
    template <class Kind, class Make>
    std::shared_ptr<loom::api::Promise> load(const std::optional<std::string>& id, Make make);
};

}  // namespace kiln
