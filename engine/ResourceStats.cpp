/*
 * Keeps the per-kind resource counters. `count` adds a signed amount, positive when a resource is
 * cached and negative when it leaves, to one kind's counter and to `total`. `toString` prints
 * every counter on its own tab-indented line, and `reset` zeroes them all.
 */
#include "engine/ResourceStats.h"

namespace kiln {

void ResourceStats::count(resource::ResourceType type, int32_t amount) {
    using resource::ResourceType;
    switch (type) {
        case ResourceType::unknown:
            unknown += amount;
            break;
        case ResourceType::text:
            texts += amount;
            break;
        case ResourceType::json:
            jsons += amount;
            break;
        case ResourceType::bytes:
            bytes += amount;
            break;
        case ResourceType::texture:
            textures += amount;
            break;
        // Render textures have their own counter and are not added to `textures`.
        case ResourceType::render_texture:
            rtt += amount;
            break;
        case ResourceType::font:
            fonts += amount;
            break;
        case ResourceType::shader:
            shaders += amount;
            break;
        case ResourceType::audio:
            audios += amount;
            break;
    }
    // Runs for every type, so `total` stays the sum of the kind counters as long as every type has
    // a case.
    total += amount;
}

std::string ResourceStats::toString() const {
    auto n = [](int32_t value) { return std::to_string(value); };
    return "Resource Statistics\n\ttotal : " + n(total) + "\n" + "\ttexture : " + n(textures) +
           " \n" + "\trender texture : " + n(rtt) + " \n" + "\tfont : " + n(fonts) + "\n" +
           "\tshader : " + n(shaders) + "\n" + "\ttext : " + n(texts) + "\n" +
           "\tjson : " + n(jsons) + "\n" + "\tbytes : " + n(bytes) + "\n" +
           "\taudios : " + n(audios) + "\n" + "\tunknown : " + n(unknown);
}

void ResourceStats::reset() {
    *this = ResourceStats();
}

}  // namespace kiln
