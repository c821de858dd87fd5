/*
 * Each setter stores its value and runs that field's callback through `store_and_notify`. Group
 * writes and copies call the four setters in turn and check a lifetime watch after each one, so a
 * callback that destroys the rectangle stops the remaining setters.
 */
#include "render/Rectangle.h"

#include "platform/text/Number.h"

namespace pigment {

RectanglePtr Rectangle::create(double x, double y, double w, double h) {
    return RectanglePtr(new Rectangle(x, y, w, h));
}

double Rectangle::set_x(double value) {
    return store_and_notify(x_, listen_x, ignore_listeners, value, lifetime_);
}
double Rectangle::set_y(double value) {
    return store_and_notify(y_, listen_y, ignore_listeners, value, lifetime_);
}
double Rectangle::set_w(double value) {
    return store_and_notify(w_, listen_w, ignore_listeners, value, lifetime_);
}
double Rectangle::set_h(double value) {
    return store_and_notify(h_, listen_h, ignore_listeners, value, lifetime_);
}

Rectangle& Rectangle::set(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                          std::optional<double> h) {
    // Every missing value is taken before the first setter runs.
    double nx = x.value_or(x_), ny = y.value_or(y_), nw = w.value_or(w_), nh = h.value_or(h_);
    // Each setter may call out; one whose callback dropped this rectangle ends the write.
    const auto watch = lifetime_.watch();
    set_x(nx);
    if (watch.ended()) return *this;
    set_y(ny);
    if (watch.ended()) return *this;
    set_w(nw);
    if (watch.ended()) return *this;
    set_h(nh);
    return *this;
}

void Rectangle::copy_from(const Rectangle& other) {
    const auto watch = lifetime_.watch();
    // Reads `other` one field at a time, so if a callback changes `other`, the later fields come
    // from its updated state.
    set_x(other.x_);
    if (watch.ended()) return;
    set_y(other.y_);
    if (watch.ended()) return;
    set_w(other.w_);
    if (watch.ended()) return;
    set_h(other.h_);
}

RectanglePtr Rectangle::clone() const {
    // The copy starts with no callbacks, because listeners are not carried over.
    return create(x_, y_, w_, h_);
}

bool Rectangle::equal(const RectanglePtr& other) const {
    // A null `other` is never equal, and a NaN field makes a rectangle unequal even to itself.
    return other && x_ == other->x_ && y_ == other->y_ && w_ == other->w_ && h_ == other->h_;
}

bool Rectangle::point_inside(const Vector& point) const {
    // Only greater-than tests can fail, so a NaN coordinate counts as inside.
    if (x_ > point.x()) return false;
    if (y_ > point.y()) return false;
    // With x 10 and w 5, a point at x 15 is inside and one at 15.5 is not.
    if (point.x() > x_ + w_) return false;
    if (point.y() > y_ + h_) return false;
    return true;
}

bool Rectangle::overlaps(const RectanglePtr& other) const {
    if (!other) return false;
    // The comparisons are strict, so (0, 0, 10, 10) and (10, 0, 5, 5) touch at x 10 but do not
    // overlap.
    return other->x_ + other->w_ > x_ && other->y_ + other->h_ > y_ && other->x_ < x_ + w_ &&
           other->y_ < y_ + h_;
}

std::string Rectangle::toString() const {
    using loom::text::number;
    return "{ x:" + number(x_) + ", y:" + number(y_) + ", w:" + number(w_) + ", h:" + number(h_) +
           " }";
}

void Rectangle::listen(Rectangle& rect, const Listener& callback) {
    // All four fields share one callback, and it replaces any set before.
    rect.listen_x = callback;
    rect.listen_y = callback;
    rect.listen_w = callback;
    rect.listen_h = callback;
}

}  // namespace pigment
