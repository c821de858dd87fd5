#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Json.h"

namespace pigment {

class Camera;

// How `Renderer::create_batcher` makes a batcher; the defaults it applies are written back.
struct BatcherOptions {
    std::optional<std::string> name = std::nullopt;
    std::optional<std::shared_ptr<Camera>> camera = std::nullopt;
    std::optional<int32_t> layer = std::nullopt;
    std::optional<int32_t> max_verts = std::nullopt;
    // A missing value or the Boolean false puts the batcher into the frame's list; anything
    // else (true, or a value of another kind such as 0) keeps it out.
    std::optional<loom::types::Json> no_add = std::nullopt;
};

}  // namespace pigment
