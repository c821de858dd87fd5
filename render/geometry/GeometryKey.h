#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pigment {
class Shader;
class Texture;
}  // namespace pigment

namespace pigment::geometry {

struct GeometryKey;
using GeometryKeyPtr = std::shared_ptr<GeometryKey>;

// The key under which a batcher's tree holds a geometry: the sortable part of
// its state, its identity and two tie-breakers. Its geometry changes it only
// while the geometry is in no batcher's tree.
struct GeometryKey {
    // Platform seconds when the geometry was made or its state last changed.
    double timestamp = 0;
    // The geometry's creation number; never changes.
    int32_t sequence = 0;
    // Two keys with the same uuid stand for the same geometry.
    std::string uuid;
    int32_t primitive_type = 0;
    std::shared_ptr<Texture> texture = nullptr;
    std::shared_ptr<Shader> shader = nullptr;
    double depth = 0;
    bool clip = false;
};

}  // namespace pigment::geometry
