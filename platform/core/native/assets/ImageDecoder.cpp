#include "platform/core/native/assets/ImageDecoder.h"

#include <cstring>

// The decoder is compiled here, private to this file, with its readable
// failure texts ("Image not of any known type, or corrupt"). Its folder is a
// system include folder, so its own code raises no warnings of ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include "platform/api/Debug.h"

namespace loom::core::native::assets {

namespace {

// Stands in for the bytes of an empty input, which may have no storage at all.
const stbi_uc no_bytes = 0;

}  // namespace

std::optional<ImageDecoder::Result> ImageDecoder::decode(std::span<const uint8_t> bytes,
                                                         int32_t req_comp) {
    // The decoder aborts on any other count instead of failing.
    api::Debug::assert_that(req_comp >= 0 && req_comp <= 4, "req_comp >= 0 && req_comp <= 4");
    // A view's window never passes 2 GiB, so its size fits an int.
    const stbi_uc* first = bytes.empty() ? &no_bytes : bytes.data();
    int w = 0;
    int h = 0;
    int comp = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(first, static_cast<int>(bytes.size()), &w, &h, &comp, req_comp);
    if (pixels == nullptr) return std::nullopt;

    Result result;
    result.w = w;
    result.h = h;
    result.comp = comp;
    result.req_comp = req_comp == 0 ? comp : req_comp;
    // The decoder checks that its own buffer's size fits an int.
    int64_t size = int64_t{w} * h * result.req_comp;
    result.bytes = api::buffers::ArrayBuffer::create(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(result.bytes->data(), pixels, static_cast<size_t>(size));
    stbi_image_free(pixels);
    return result;
}

std::optional<std::string> ImageDecoder::failure_reason() {
    const char* reason = stbi_failure_reason();
    if (reason == nullptr) return std::nullopt;
    return std::string(reason);
}

}  // namespace loom::core::native::assets
