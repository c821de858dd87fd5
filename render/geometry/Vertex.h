#pragma once

#include <memory>

#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/BlockHome.h"
#include "render/geometry/Lazy.h"
#include "render/geometry/Shared.h"
#include "render/geometry/TextureCoordSet.h"

namespace pigment::geometry {

class Vertex;
class VertexBlock;
using VertexPtr = std::shared_ptr<Vertex>;

// One vertex of a geometry. It holds the position, colour and normal objects
// it is given, not copies, so that shapes can move and recolour their vertices
// by changing those objects; only its texture coordinate set is its own.
class Vertex {
public:
    // The position is required; a missing colour is a new opaque white one, a
    // missing normal a new zero vector.
    static VertexPtr create(VectorPtr pos, ColorPtr color = nullptr, VectorPtr normal = nullptr);

    // Only this class can make the token: the vertex and its count share one allocation.
    class Made {
        friend class Vertex;
        friend class VertexBlock;
        Made() = default;
    };
    explicit Vertex(Made, VertexBlock* block = nullptr);

    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    // In the geometry's local space; w passes to the stream untransformed.
    Shared<Vector, BlockHome> pos;
    Shared<Color, BlockHome> color;
    Shared<TextureCoordSet, BlockHome> uv;
    // Carried, never drawn; a missing one is made when first read.
    Lazy<Vector> normal;

    // A copy that shares no object with this vertex, its colour included.
    VertexPtr clone() const;
    // Lets go of every object; the objects themselves are left alone, since
    // others may share them. A destroyed vertex is not to be batched.
    void destroy();

    // The block the vertex lives in; null for a vertex of its own.
    VertexBlock* block() const { return block_; }
    // The vertex whose `pos`, `color` or `uv` field is at `field`.
    static const Vertex* of_pos(const void* field);
    static const Vertex* of_color(const void* field);
    static const Vertex* of_uv(const void* field);

private:
    VertexBlock* block_ = nullptr;
};

}  // namespace pigment::geometry
