#include "render/geometry/TextureCoordSet.h"

namespace pigment::geometry {

namespace {

// A set's eight fresh coordinates in one allocation; each is handed out on its own, sharing the
// block's count, so the block lives while any of them does.
struct EightCoords {
    explicit EightCoords(TextureCoord::Made made)
        : uv{{made, 0, 0, 0, 0}, {made, 0, 0, 0, 0}, {made, 0, 0, 0, 0}, {made, 0, 0, 0, 0},
             {made, 0, 0, 0, 0}, {made, 0, 0, 0, 0}, {made, 0, 0, 0, 0}, {made, 0, 0, 0, 0}} {}
    TextureCoord uv[8];
};

}  // namespace

TextureCoordSetPtr TextureCoordSet::create() {
    auto set = std::make_shared<TextureCoordSet>(Made());
    auto block = std::make_shared<EightCoords>(TextureCoord::Made());
    TextureCoordPtr* fields[] = {&set->uv0, &set->uv1, &set->uv2, &set->uv3,
                                 &set->uv4, &set->uv5, &set->uv6, &set->uv7};
    for (int i = 0; i < 8; ++i) *fields[i] = TextureCoordPtr(block, &block->uv[i]);
    return set;
}

TextureCoordSetPtr TextureCoordSet::clone() const {
    auto copy = std::make_shared<TextureCoordSet>(Made());
    copy->uv0 = uv0->clone();
    copy->uv1 = uv1->clone();
    copy->uv2 = uv2->clone();
    copy->uv3 = uv3->clone();
    copy->uv4 = uv4->clone();
    copy->uv5 = uv5->clone();
    copy->uv6 = uv6->clone();
    copy->uv7 = uv7->clone();
    return copy;
}

void TextureCoordSet::destroy() {
    uv0 = uv1 = uv2 = uv3 = uv4 = uv5 = uv6 = uv7 = nullptr;
}

}  // namespace pigment::geometry
