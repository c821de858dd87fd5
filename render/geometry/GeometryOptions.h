#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Json.h"
#include "render/Color.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

namespace pigment {
class Batcher;
class Shader;
class Texture;
}  // namespace pigment

namespace pigment::geometry {

// What a geometry is made from. Every key is optional; a geometry writes the
// default it applies back into a missing key, so a record reused for a second
// geometry hands on the first one's values, the transform's very objects
// included. A null object counts as missing.
struct GeometryOptions {
    std::optional<std::string> id = std::nullopt;
    ColorPtr color = nullptr;
    std::optional<bool> visible = std::nullopt;
    std::optional<bool> immediate = std::nullopt;
    std::optional<bool> buffer_based = std::nullopt;
    std::optional<bool> object_space = std::nullopt;
    std::optional<double> depth = std::nullopt;
    std::shared_ptr<Texture> texture = nullptr;
    std::optional<int32_t> primitive_type = std::nullopt;
    std::shared_ptr<Shader> shader = nullptr;
    // Fills the state's clip values without turning clipping on; no default.
    RectanglePtr clip_rect = nullptr;
    VectorPtr pos = nullptr;
    QuaternionPtr rotation = nullptr;
    VectorPtr scale = nullptr;
    VectorPtr origin = nullptr;
    // Only the boolean true keeps the geometry out of `batcher`; any other
    // value counts as absent.
    std::optional<loom::types::Json> no_batcher_add = std::nullopt;
    std::shared_ptr<Batcher> batcher = nullptr;
};

}  // namespace pigment::geometry
