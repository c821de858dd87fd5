#pragma once

#include <memory>
#include <utility>

#include "render/Quaternion.h"
#include "render/Vector.h"

namespace pigment {

class MatrixTransform;
using MatrixTransformPtr = std::shared_ptr<MatrixTransform>;

// What a matrix decomposes into. It holds references, never copies: the
// objects belong to whoever passed them to decompose, or were made by it.
class MatrixTransform {
  public:
    static MatrixTransformPtr create(VectorPtr pos, QuaternionPtr rotation, VectorPtr scale) {
        return std::make_shared<MatrixTransform>(std::move(pos), std::move(rotation),
                                                 std::move(scale));
    }

    MatrixTransform(VectorPtr pos, QuaternionPtr rotation, VectorPtr scale)
        : pos(std::move(pos)), rotation(std::move(rotation)), scale(std::move(scale)) {}

    void destroy() {
        pos = nullptr;
        rotation = nullptr;
        scale = nullptr;
    }

    VectorPtr pos;
    QuaternionPtr rotation;
    VectorPtr scale;
};

}  // namespace pigment
