#include "platform/core/native/assets/ImageDecoder.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Some of the decoder's readers ignore a short read and keep what their buffer
// held: zeroed buffers keep the heap's old contents out of the pixels.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
// The decoder (our pinned copy in third_party/stb, with its faults mended) is
// compiled here, private to this file, with its readable failure texts ("Image
// not of any known type, or corrupt"). Its folder is a system include folder, so
// its own code raises no warnings of ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/core/native/assets/ImageChecks.h"

namespace loom::core::native::assets {

namespace {

// Stands in for the bytes of an empty input, which may have no storage at all.
const stbi_uc no_bytes = 0;

// Our checks' reasons and the decoder's share one latest failure.
std::optional<std::string> latest_failure;
[[maybe_unused]] const bool registered =
    (ProcessState::on_reset([] { latest_failure.reset(); }), true);

std::nullopt_t fail(std::string reason) {
    latest_failure = std::move(reason);
    return std::nullopt;
}

// The decoder's reason, naming the format that the header says: having tried every
// format, it may give the reason of another one.
std::nullopt_t decoder_failed(std::span<const uint8_t> bytes) {
    const char* given = stbi_failure_reason();
    std::string reason = given == nullptr ? "null" : given;
    const char* format = ImageChecks::is_png(bytes)    ? "PNG"
                         : ImageChecks::is_jpeg(bytes) ? "JPEG"
                         : ImageChecks::is_pnm(bytes)  ? "PNM"
                                                       : nullptr;
    if (format == nullptr || reason.find(format) != std::string::npos) return fail(reason);
    for (std::string other : {"PNG", "JPEG", "PNM"}) {
        size_t at = reason.find(other);
        if (at != std::string::npos) return fail(reason.replace(at, other.size(), format));
    }
    return fail(std::string(format) + ": " + reason);
}

// Having tried every format, the decoder's header read gives a generic reason: the header of
// the format it would load the bytes as (in the order it tries them) is read once more by that
// format's own reader, for the reason that reader gives. PNG and JPEG are known by their
// signatures: the decoder's own JPEG test reads the whole header and fails on a damaged one.
void reread_claimed_header(std::span<const uint8_t> bytes, const stbi_uc* first, int length) {
    stbi__context context;
    auto claims = [&](int (*test)(stbi__context*)) {
        stbi__start_mem(&context, first, length);
        return test(&context) != 0;
    };
    int (*reader)(stbi__context*, int*, int*, int*) =
        ImageChecks::is_png(bytes)    ? stbi__png_info
        : claims(stbi__bmp_test)      ? stbi__bmp_info
        : claims(stbi__gif_test)      ? stbi__gif_info
        : claims(stbi__psd_test)      ? stbi__psd_info
        : claims(stbi__pic_test)      ? stbi__pic_info
        : ImageChecks::is_jpeg(bytes) ? stbi__jpeg_info
        : claims(stbi__pnm_test)      ? stbi__pnm_info
        : claims(stbi__hdr_test)      ? stbi__hdr_info
                                      : nullptr;
    if (reader == nullptr) return;
    stbi__start_mem(&context, first, length);
    reader(&context, nullptr, nullptr, nullptr);
}

}  // namespace

std::optional<ImageDecoder::Result> ImageDecoder::decode(std::span<const uint8_t> bytes,
                                                         int32_t req_comp) {
    // The decoder aborts on any other count instead of failing.
    api::Debug::assert_that(req_comp >= 0 && req_comp <= 4, "req_comp >= 0 && req_comp <= 4");
    // A view's window never passes 2 GiB, so its size fits an int.
    const stbi_uc* first = bytes.empty() ? &no_bytes : bytes.data();
    const int length = static_cast<int>(bytes.size());
    // The decoder trusts what it reads: damaged containers and oversized headers are
    // refused first, the size from a header-only read.
    if (auto reason = ImageChecks::container(bytes)) return fail(*reason);
    int w = 0;
    int h = 0;
    int comp = 0;
    if (stbi_info_from_memory(first, length, &w, &h, &comp) == 0) {
        reread_claimed_header(bytes, first, length);
        return decoder_failed(bytes);
    }
    if (auto reason = ImageChecks::size(w, h, bytes.size())) return fail(*reason);
    stbi_uc* pixels = stbi_load_from_memory(first, length, &w, &h, &comp, req_comp);
    if (pixels == nullptr) return decoder_failed(bytes);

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
    return latest_failure;
}

}  // namespace loom::core::native::assets
