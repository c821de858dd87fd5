#pragma once

#include <memory>

namespace pigment {
class Color;
class Vector;
}

namespace pigment::geometry {

class TextureCoord;
class TextureCoordSet;

// How a vertex's position, colour and coordinate set fields, and a coordinate set's first
// coordinate field, find the vertex block they live in (see `Shared`). Defined beside the block.
struct BlockHome {
    // True when `value` is an object of the block that holds `field`, a vertex's `pos`,
    // `color` or `uv`, or a set's `uv0`, by the type.
    static bool same_block(const void* field, const std::shared_ptr<Vector>& value);
    static bool same_block(const void* field, const std::shared_ptr<Color>& value);
    static bool same_block(const void* field, const std::shared_ptr<TextureCoordSet>& value);
    static bool same_block(const void* field, const std::shared_ptr<TextureCoord>& value);
    // The ownership of the block that holds `object`, an object of a block.
    static std::shared_ptr<void> owner_of(const Vector* object);
    static std::shared_ptr<void> owner_of(const Color* object);
    static std::shared_ptr<void> owner_of(const TextureCoordSet* object);
    static std::shared_ptr<void> owner_of(const TextureCoord* object);
};

}  // namespace pigment::geometry
