#include "render/geometry/TextureCoordSet.h"

#include <cstddef>
#include <utility>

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

TextureCoordSet::~TextureCoordSet() {
    delete uv1.box_;
}

TextureCoordSetPtr TextureCoordSet::clone() const {
    auto copy = std::make_shared<TextureCoordSet>(Made());
    copy->uv0 = uv0->clone();
    // A coordinate never read is still zero: the copy's is made when first read too.
    if (const detail::ExtraCoords* box = uv1.box_) {
        for (int i = 0; i < 7; ++i) {
            if (box->uv[i].made()) copy->uv1.box().uv[i] = box->uv[i]->clone();
        }
    }
    return copy;
}

void TextureCoordSet::destroy() {
    uv0 = nullptr;
    for (Lazy<TextureCoord>& uv : uv1.box().uv) uv = nullptr;
}

void TextureCoordSet::take_extras(TextureCoordSet& other) {
    delete uv1.box_;
    uv1.box_ = std::exchange(other.uv1.box_, nullptr);
}

}  // namespace pigment::geometry
