#include "render/geometry/Vertex.h"

#include <utility>

#include "utilities/base/DebugError.h"

namespace pigment::geometry {

VertexPtr Vertex::create(VectorPtr pos, ColorPtr color, VectorPtr normal) {
    kiln::DebugError::assert_not_null(pos, "pos");
    auto vertex = std::make_shared<Vertex>(Made());
    vertex->pos = std::move(pos);
    vertex->color = color ? std::move(color) : Color::create();
    vertex->uv = TextureCoordSet::create();
    if (normal) vertex->normal = std::move(normal);
    return vertex;
}

VertexPtr Vertex::clone() const {
    VertexPtr copy = create(pos->clone(), color->clone(), normal.made() ? normal->clone() : nullptr);
    copy->uv = uv->clone();
    return copy;
}

void Vertex::destroy() {
    pos = nullptr;
    color = nullptr;
    normal = nullptr;
    if (uv) uv->destroy();
    uv = nullptr;
}

}  // namespace pigment::geometry
