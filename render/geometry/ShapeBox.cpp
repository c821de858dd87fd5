#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

ShapeBox box_of(const std::optional<double>& x, const std::optional<double>& y,
                const std::optional<double>& w, const std::optional<double>& h,
                const std::optional<ShapeBox>& rect) {
    if (rect) return *rect;
    return {x.value_or(0), y.value_or(0), w.value_or(0), h.value_or(0)};
}

QuadCorners quad_corners(double left, double top, double right, double bottom) {
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}, {right, bottom}}};
}

void place(Transform& transform, double x, double y) {
    // Held: the position's listeners may drop the geometry, which destroys and lets go of its
    // transform; a destroyed one has no position left to take.
    const TransformPtr held = transform.shared_from_this();
    VectorPtr pos = transform.get_pos();
    if (!pos) return;
    pos->set_xy(x, y);
    transform.set_pos(pos);
}

}  // namespace pigment::geometry
