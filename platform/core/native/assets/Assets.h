#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/modules/interfaces/Assets.h"

namespace loom::core::native::assets {

// The image module of the asset system: reads image files through the IO
// system's file module, decodes them to 8-bit pixels, and wraps raw pixels.
// Every decode in the system passes through `image_info_from_bytes_direct`.
class Assets : public modules::interfaces::Assets, public std::enable_shared_from_this<Assets> {
public:
    explicit Assets(Loom* app);

    // Outcome of the latest direct load: 0, or 1 when the file could not be opened.
    int32_t load_direct_err = 0;
    // Why the latest direct load could not read a file it found whole ("file
    // read failed", "is a folder, not a regular file"); empty when it could.
    std::string load_direct_failure;

    void onevent(const types::SystemEvent&) override {}
    void shutdown() override {}

    // Rejects with "failed to load `<path>` as image. reason: `<reason>`".
    std::shared_ptr<api::Promise> image_info_from_load(const std::optional<std::string>& path,
                                                       int32_t req_comp = 4) override;
    // The image, or null when the file cannot be read or does not decode.
    virtual std::shared_ptr<types::ImageData> image_info_from_load_direct(
        const std::optional<std::string>& path, int32_t req_comp = 4);
    // Rejects with "failed to load `<id>` from bytes. reason: `<reason>`".
    std::shared_ptr<api::Promise> image_info_from_bytes(const std::optional<std::string>& id,
                                                        const std::shared_ptr<View>& bytes,
                                                        int32_t req_comp = 4) override;
    // Decodes the bytes of the view's window; null when they do not decode.
    virtual std::shared_ptr<types::ImageData> image_info_from_bytes_direct(
        const std::optional<std::string>& id, const std::shared_ptr<View>& bytes,
        int32_t req_comp = 4);
    // Neither copies the pixels nor checks their count against the size.
    std::shared_ptr<types::ImageData> image_info_from_pixels(const std::optional<std::string>& id,
                                                             int32_t width, int32_t height,
                                                             const std::shared_ptr<View>& pixels,
                                                             int32_t bpp = 4) override;
};

}  // namespace loom::core::native::assets
