#include "render/geometry/TextureCoordSet.h"

namespace pigment::geometry {

TextureCoordSetPtr TextureCoordSet::create() {
    TextureCoordSetPtr set(new TextureCoordSet());
    for (TextureCoordPtr* uv :
         {&set->uv0, &set->uv1, &set->uv2, &set->uv3, &set->uv4, &set->uv5, &set->uv6, &set->uv7}) {
        *uv = TextureCoord::create();
    }
    return set;
}

TextureCoordSetPtr TextureCoordSet::clone() const {
    TextureCoordSetPtr copy(new TextureCoordSet());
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
