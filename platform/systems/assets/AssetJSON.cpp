#include "platform/systems/assets/AssetJSON.h"

#include <algorithm>

#include "platform/buffers/ArrayBufferView.h"
#include "platform/types/Error.h"
#include "platform/types/Json.h"

namespace loom::systems::assets {

namespace {

using View = std::shared_ptr<api::buffers::ArrayBufferView>;

// The view's own bytes; none when it has no buffer.
std::string view_text(const api::buffers::ArrayBufferView& view) {
    if (!view.buffer || view.byteOffset < 0) return {};
    int32_t end = std::min(view.buffer->byteLength(), view.byteOffset + view.byteLength);
    if (end <= view.byteOffset) return {};
    const auto* bytes = reinterpret_cast<const char*>(view.buffer->data());
    return std::string(bytes + view.byteOffset, bytes + end);
}

}  // namespace

std::shared_ptr<api::Promise> AssetJSON::processor(Loom*, const std::string&,
                                                   const std::any& data) {
    const View* view = std::any_cast<View>(&data);
    if (view == nullptr || !*view) {
        return api::Promise::reject(types::Error::error("AssetJSON: data was null"));
    }
    View bytes = *view;
    return api::Promise::create(
        [bytes](const api::Promise::Settle& resolve, const api::Promise::Settle& reject) {
            types::Json value;
            try {
                // The whole text must be one JSON value: trailing text is an error.
                value = types::Json::parse(view_text(*bytes));
            } catch (const types::Json::parse_error& e) {
                reject(types::Error::parse(e.what()));
                return;
            }
            resolve(std::move(value));
        });
}

}  // namespace loom::systems::assets
