#include "render/geometry/TextureCoordSet.h"

#include <cstddef>

namespace pigment::geometry {

namespace {

// Where `uv0` sits in a set; the same for every set, noted when sets are made.
std::ptrdiff_t uv0_at = 0;

}  // namespace

TextureCoordSet::TextureCoordSet(Made, VertexBlock* block) : block_(block) {
    uv0_at = reinterpret_cast<const char*>(&uv0) - reinterpret_cast<const char*>(this);
}

const TextureCoordSet* TextureCoordSet::of_uv0(const void* field) {
    return reinterpret_cast<const TextureCoordSet*>(static_cast<const char*>(field) - uv0_at);
}

TextureCoordSetPtr TextureCoordSet::create() {
    auto set = std::make_shared<TextureCoordSet>(Made());
    set->uv0 = TextureCoord::create();
    return set;
}

TextureCoordSetPtr TextureCoordSet::clone() const {
    auto copy = std::make_shared<TextureCoordSet>(Made());
    copy->uv0 = uv0->clone();
    Lazy<TextureCoord> TextureCoordSet::*const rest[] = {
        &TextureCoordSet::uv1, &TextureCoordSet::uv2, &TextureCoordSet::uv3, &TextureCoordSet::uv4,
        &TextureCoordSet::uv5, &TextureCoordSet::uv6, &TextureCoordSet::uv7};
    // A coordinate never read is still zero: the copy's is made when first read too.
    for (auto field : rest) {
        if ((this->*field).made()) (*copy).*field = (this->*field)->clone();
    }
    return copy;
}

void TextureCoordSet::destroy() {
    uv0 = nullptr;
    uv1 = uv2 = uv3 = uv4 = uv5 = uv6 = uv7 = nullptr;
}

}  // namespace pigment::geometry
