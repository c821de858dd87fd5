#pragma once

#include <memory>

#include "render/geometry/TextureCoord.h"

namespace pigment::geometry {

class TextureCoordSet;
using TextureCoordSetPtr = std::shared_ptr<TextureCoordSet>;

// The eight texture coordinates of a vertex. Only uv0 reaches the vertex
// streams; the others are carried for whoever uses them.
class TextureCoordSet {
public:
    // Eight new zero coordinates.
    static TextureCoordSetPtr create();

    // Only this class can make the token: the set and its count share one allocation.
    class Made {
        friend class TextureCoordSet;
        Made() = default;
    };
    explicit TextureCoordSet(Made) {}

    TextureCoordSet(const TextureCoordSet&) = delete;
    TextureCoordSet& operator=(const TextureCoordSet&) = delete;

    TextureCoordPtr uv0;
    TextureCoordPtr uv1;
    TextureCoordPtr uv2;
    TextureCoordPtr uv3;
    TextureCoordPtr uv4;
    TextureCoordPtr uv5;
    TextureCoordPtr uv6;
    TextureCoordPtr uv7;

    // New coordinates with this set's values; the set must not be destroyed.
    TextureCoordSetPtr clone() const;
    // Lets go of the eight coordinates.
    void destroy();
};

}  // namespace pigment::geometry
