#pragma once

#include <memory>
#include <optional>

#include "engine/Entity.h"
#include "platform/types/Json.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"

namespace pigment {
class Batcher;
class Shader;
class Texture;
}  // namespace pigment

namespace kiln {

// What a visual is made from: the entity's record and the visual's keys, every one optional.
struct VisualOptions {
    EntityOptions entity = {};
    std::shared_ptr<pigment::Texture> texture = nullptr;
    std::shared_ptr<pigment::Shader> shader = nullptr;
    // A new white when absent.
    pigment::ColorPtr color = nullptr;
    std::optional<double> depth = std::nullopt;
    std::optional<bool> visible = std::nullopt;
    // Kept and watched, not copied; the texture's size, else 64 by 64, when absent.
    pigment::VectorPtr size = nullptr;
    // Taken instead of a quad of the visual's own.
    pigment::geometry::GeometryPtr geometry = nullptr;
    // Any value but the boolean false counts as true.
    std::optional<loom::types::Json> no_geometry = std::nullopt;
    std::optional<loom::types::Json> no_batcher_add = std::nullopt;
    // The renderer's default batcher when absent.
    std::shared_ptr<pigment::Batcher> batcher = nullptr;
    // Set once the geometry exists, and kept when a sprite is resized.
    pigment::VectorPtr origin = nullptr;
    // Degrees.
    std::optional<double> rotation_z = std::nullopt;
};

using loom::types::present_not_false;

}  // namespace kiln
