#pragma once

#include <array>
#include <optional>

#include "render/Transform.h"

namespace pigment::geometry {

// The corner and size of a quad or rectangle outline as its options give them.
struct ShapeBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// The box from separate values, each 0 when absent; a whole `rect` replaces all four.
ShapeBox box_of(const std::optional<double>& x, const std::optional<double>& y,
                const std::optional<double>& w, const std::optional<double>& h,
                const std::optional<ShapeBox>& rect);

// The six corners of a quad's two triangles, (left, top), (right, top), (right, bottom) and
// (left, bottom), (left, top), (right, bottom), for positions and texture coordinates alike.
using QuadCorners = std::array<std::array<double, 2>, 6>;
QuadCorners quad_corners(double left, double top, double right, double bottom);

// Moves the transform to x and y through its position vector's setters, then hands the vector
// back to the transform so that its own position handling runs; z is kept.
void place(Transform& transform, double x, double y);

}  // namespace pigment::geometry
