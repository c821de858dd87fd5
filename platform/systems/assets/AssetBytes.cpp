/*
 * Loads a file's raw bytes into a record through the IO system's data flow, with no processor or
 * provider, storing the flow's value through `set_bytes`.
 */
#include "platform/systems/assets/AssetBytes.h"

#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/systems/io/IO.h"

namespace loom::systems::assets {

AssetBytes::AssetBytes(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
                       std::shared_ptr<View> bytes)
    : Asset(std::move(system), id, types::AssetType::at_bytes) {
    set_bytes(std::move(bytes));
}

std::shared_ptr<api::Promise> AssetBytes::load(std::shared_ptr<Assets> system,
                                               const std::optional<std::string>& id) {
    return std::make_shared<AssetBytes>(std::move(system), id)->reload();
}

std::shared_ptr<api::Promise> AssetBytes::reload() {
    // Unlike the other kinds, `loaded` is not cleared first; the flow's value must be a shared
    // View, as std::any_cast throws on any other type.
    return reload_into<std::shared_ptr<View>>(from_file(), &AssetBytes::set_bytes);
}

void AssetBytes::destroy() {
    // Resetting the shared view's buffer empties it for every holder, not only this record.
    if (bytes) bytes->buffer.reset();
    set_bytes(nullptr);
}

std::shared_ptr<AssetBytes::View> AssetBytes::set_bytes(std::shared_ptr<View> value) {
    loaded = value != nullptr;
    bytes = std::move(value);
    return bytes;
}

}  // namespace loom::systems::assets
