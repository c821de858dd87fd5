#pragma once

#include <memory>

#include "render/geometry/BlockHome.h"
#include "render/geometry/Lazy.h"
#include "render/geometry/Shared.h"
#include "render/geometry/TextureCoord.h"

namespace pigment::geometry {

class TextureCoordSet;
class VertexBlock;
using TextureCoordSetPtr = std::shared_ptr<TextureCoordSet>;

// The eight texture coordinates of a vertex. Only uv0 reaches the vertex
// streams; the others are carried for whoever uses them, and each is made
// when first read.
class TextureCoordSet {
public:
    // Eight zero coordinates (uv1 to uv7 made when first read).
    static TextureCoordSetPtr create();

    // Only this class can make the token: the set and its count share one allocation.
    class Made {
        friend class TextureCoordSet;
        friend class VertexBlock;
        Made() = default;
    };
    explicit TextureCoordSet(Made, VertexBlock* block = nullptr);

    TextureCoordSet(const TextureCoordSet&) = delete;
    TextureCoordSet& operator=(const TextureCoordSet&) = delete;

    Shared<TextureCoord, BlockHome> uv0;
    Lazy<TextureCoord> uv1;
    Lazy<TextureCoord> uv2;
    Lazy<TextureCoord> uv3;
    Lazy<TextureCoord> uv4;
    Lazy<TextureCoord> uv5;
    Lazy<TextureCoord> uv6;
    Lazy<TextureCoord> uv7;

    // New coordinates with this set's values; the set must not be destroyed.
    TextureCoordSetPtr clone() const;
    // Lets go of the eight coordinates.
    void destroy();

    // The block the set lives in; null for a set of its own.
    VertexBlock* block() const { return block_; }
    // The set whose `uv0` field is at `field`.
    static const TextureCoordSet* of_uv0(const void* field);

private:
    VertexBlock* block_ = nullptr;
};

}  // namespace pigment::geometry
