/*
 * Builds, clones and releases vertices, and maps a field's address back to its vertex. Each
 * constructor records where pos, color and uv sit inside a Vertex, and of_pos, of_color and of_uv
 * subtract those offsets from a field address.
 */
#include "render/geometry/Vertex.h"

#include <cstddef>
#include <utility>

#include "utilities/base/DebugError.h"

namespace pigment::geometry {

namespace {

// Where the fields sit in a vertex; the same for every vertex, noted when vertices are made.
std::ptrdiff_t pos_at = 0, color_at = 0, uv_at = 0;

const Vertex* vertex_at(const void* field, std::ptrdiff_t at) {
    return reinterpret_cast<const Vertex*>(static_cast<const char*>(field) - at);
}

}  // namespace

Vertex::Vertex(Made, VertexBlock* block) : block_(block) {
    pos_at = reinterpret_cast<const char*>(&pos) - reinterpret_cast<const char*>(this);
    color_at = reinterpret_cast<const char*>(&color) - reinterpret_cast<const char*>(this);
    uv_at = reinterpret_cast<const char*>(&uv) - reinterpret_cast<const char*>(this);
}

const Vertex* Vertex::of_pos(const void* field) {
    return vertex_at(field, pos_at);
}

const Vertex* Vertex::of_color(const void* field) {
    return vertex_at(field, color_at);
}

const Vertex* Vertex::of_uv(const void* field) {
    return vertex_at(field, uv_at);
}

VertexPtr Vertex::create(VectorPtr pos, ColorPtr color, VectorPtr normal) {
    kiln::DebugError::assert_not_null(pos, "pos");
    auto vertex = std::make_shared<Vertex>(Made());
    vertex->pos = std::move(pos);
    // Without a colour, one from Color::create stands in.
    vertex->color = color ? std::move(color) : Color::create();
    vertex->uv = TextureCoordSet::create();
    if (normal) vertex->normal = std::move(normal);
    return vertex;
}

VertexPtr Vertex::clone() const {
    // Only a normal already made is cloned, so cloning makes none; otherwise the copy's normal
    // stays unmade.
    VertexPtr copy = create(pos->clone(), color->clone(), normal.made() ? normal->clone() : nullptr);
    // Replaces the set that create made.
    copy->uv = uv->clone();
    return copy;
}

void Vertex::destroy() {
    pos = nullptr;
    color = nullptr;
    normal = nullptr;
    // The set drops its own coordinates before the vertex drops the set.
    if (uv) uv->destroy();
    uv = nullptr;
}

}  // namespace pigment::geometry
