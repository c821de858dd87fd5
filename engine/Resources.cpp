#include "engine/Resources.h"

#include <algorithm>

#include "utilities/base/DebugError.h"
#include "engine/resource/AudioResource.h"
#include "engine/resource/BytesResource.h"
#include "engine/resource/JSONResource.h"
#include "engine/resource/TextResource.h"
#include "platform/api/Promise.h"
#include "render/BitmapFont.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace kiln {

using loom::api::Promise;
using resource::Resource;

namespace {

template <class Kind>
std::shared_ptr<Kind> cached_as(const Resources& resources, const std::string& id) {
    return std::dynamic_pointer_cast<Kind>(resources.get(id));
}

}  // namespace

void Resources::track(const std::shared_ptr<Parcel>& parcel) {
    DebugError::assert_not_null(parcel, "_cache");
    DebugError::assert_that(!parcels.contains(parcel), "parcels.indexOf(_cache) == -1");
    parcels.push_back(parcel);
    emit(ResourceEvent::tracked, parcel.get());
}

void Resources::untrack(const std::shared_ptr<Parcel>& given) {
    DebugError::assert_not_null(given, "_cache");
    // `given` may be the list's own entry, which the erase moves or frees; the event carries it.
    const std::shared_ptr<Parcel> parcel = given;
    if (!parcels.erase_first(parcel)) return;
    emit(ResourceEvent::untracked, parcel.get());
}

void Resources::add(const std::shared_ptr<Resource>& given) {
    DebugError::assert_not_null(given, "resource");
    DebugError::assert_that(!has(given->id), "!cache.exists(resource.id)");
    // A listener may drop the cache, or whatever `given` refers to.
    auto self = weak_from_this().lock();
    const std::shared_ptr<Resource> resource = given;
    cache[resource->id] = resource;
    emit(ResourceEvent::added, resource.get());
    // Counted even when a listener removed it again: that removal counted it down.
    stats.count(resource->resource_type, 1);
}

bool Resources::remove(const Resource& resource) {
    auto found = cache.find(resource.id);
    // Another resource of the same id is not this one's to remove.
    DebugError::assert_that(found != cache.end() && found->second.get() == &resource,
                            "cache.exists(resource.id)");
    auto self = weak_from_this().lock();
    // The entry may hold the last owner of `resource`, which the caller still uses.
    const std::shared_ptr<Resource> keep = found->second;
    emit(ResourceEvent::removed, const_cast<Resource*>(&resource));
    // A listener that removed it already counted it down and emptied the entry (which may hold
    // another resource by now): this removal finds nothing left to remove.
    found = cache.find(resource.id);
    if (found == cache.end() || found->second != keep) return false;
    stats.count(resource.resource_type, -1);
    cache.erase(found);
    return true;
}

bool Resources::destroy(const std::string& id, bool force) {
    auto resource = get(id);
    if (!resource) return false;
    resource->destroy(force);
    return true;
}

bool Resources::invalidate(const std::string& id) {
    auto resource = get(id);
    if (!resource) return false;
    resource->invalidate();
    return true;
}

void Resources::on(ResourceEvent event, Handler handler) {
    emitter.on(static_cast<int32_t>(event), std::move(handler));
}

void Resources::off(ResourceEvent event, const Handler& handler) {
    emitter.off(static_cast<int32_t>(event), handler);
}

void Resources::emit(ResourceEvent event, const std::any& payload) {
    // A listener of `any` may drop the cache; the event itself still follows.
    auto self = weak_from_this().lock();
    emitter.emit(static_cast<int32_t>(ResourceEvent::any), payload);
    emitter.emit(static_cast<int32_t>(event), payload);
}

template <class Kind, class Make>
std::shared_ptr<Promise> Resources::load(const std::optional<std::string>& id, Make make) {
    DebugError::assert_not_null(id.has_value(), "_id");
    // A load of a cached id takes another reference and settles with that resource's load.
    const auto join = [](const std::shared_ptr<resource::Resource>& found) {
        auto typed = std::dynamic_pointer_cast<Kind>(found);
        DebugError::assert_that(typed != nullptr, "!cache.exists(resource.id)");
        typed->set_ref(typed->ref + 1);
        return typed->when_settled(typed);
    };
    // Checked before anything is made, so a clash builds nothing and reports nothing.
    if (auto found = get(*id)) return join(found);
    std::shared_ptr<Kind> made = make();
    // Making it reports its first count to the cache's listeners, one of which may have loaded
    // the same id meanwhile: this load joins that one, and the resource made here goes unused.
    if (auto found = get(*id)) return join(found);
    add(made);
    // A listener of `added` may have destroyed it: the load is dropped, as by a later destroy.
    if (made->state == resource::ResourceState::destroyed) return made->when_settled(made);
    return made->reload();
}

std::shared_ptr<Promise> Resources::load_bytes(const std::optional<std::string>& id) {
    return load<resource::BytesResource>(id, [&] {
        return resource::BytesResource::create({.id = id, .system = shared_from_this()});
    });
}

std::shared_ptr<Promise> Resources::load_text(const std::optional<std::string>& id) {
    return load<resource::TextResource>(id, [&] {
        return resource::TextResource::create({.id = id, .system = shared_from_this()});
    });
}

std::shared_ptr<Promise> Resources::load_json(const std::optional<std::string>& id) {
    return load<resource::JSONResource>(id, [&] {
        return resource::JSONResource::create({.id = id, .system = shared_from_this()});
    });
}

std::shared_ptr<Promise> Resources::load_texture(const std::optional<std::string>& id,
                                                 const LoadOptions& options) {
    return load<pigment::Texture>(id, [&] {
        return pigment::Texture::create(pigment::TextureOptions{
            .id = id,
            .system = shared_from_this(),
            .load_premultiply_alpha = options.load_premultiply_alpha,
            .filter_min = options.filter_min,
            .filter_mag = options.filter_mag,
            .clamp_s = options.clamp_s,
            .clamp_t = options.clamp_t,
        });
    });
}

std::shared_ptr<Promise> Resources::load_font(const std::optional<std::string>& id,
                                              const LoadOptions& options) {
    return load<pigment::BitmapFont>(id, [&] {
        return pigment::BitmapFont::create(pigment::BitmapFontOptions{
            .id = id, .system = shared_from_this(), .texture_path = options.texture_path});
    });
}

std::shared_ptr<Promise> Resources::load_shader(const std::optional<std::string>& id,
                                                const LoadOptions& options) {
    return load<pigment::Shader>(id, [&] {
        // A shader that could never load is not made and cached.
        DebugError::assert_not_null(options.frag_id, "_options.frag_id");
        DebugError::assert_not_null(options.vert_id, "_options.vert_id");
        return pigment::Shader::create(pigment::ShaderOptions{.id = id,
                                                              .vert_id = options.vert_id,
                                                              .frag_id = options.frag_id,
                                                              .system = shared_from_this()});
    });
}

std::shared_ptr<Promise> Resources::load_audio(const std::optional<std::string>& id,
                                               const LoadOptions& options) {
    return load<resource::AudioResource>(id, [&] {
        return resource::AudioResource::create({.id = id,
                                                .system = shared_from_this(),
                                                .is_stream = options.is_stream.value_or(false)});
    });
}

std::shared_ptr<resource::BytesResource> Resources::bytes(const std::string& id) const {
    return cached_as<resource::BytesResource>(*this, id);
}

std::shared_ptr<resource::TextResource> Resources::text(const std::string& id) const {
    return cached_as<resource::TextResource>(*this, id);
}

std::shared_ptr<resource::JSONResource> Resources::json(const std::string& id) const {
    return cached_as<resource::JSONResource>(*this, id);
}

std::shared_ptr<pigment::Texture> Resources::texture(const std::string& id) const {
    return cached_as<pigment::Texture>(*this, id);
}

std::shared_ptr<pigment::BitmapFont> Resources::font(const std::string& id) const {
    return cached_as<pigment::BitmapFont>(*this, id);
}

std::shared_ptr<pigment::Shader> Resources::shader(const std::string& id) const {
    return cached_as<pigment::Shader>(*this, id);
}

std::shared_ptr<resource::AudioResource> Resources::audio(const std::string& id) const {
    return cached_as<resource::AudioResource>(*this, id);
}

void Resources::update_stats(const Resource& resource, int32_t amount) {
    stats.count(resource.resource_type, amount);
}

}  // namespace kiln
