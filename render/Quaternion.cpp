/*
 * Implements a quaternion whose component writes fire callbacks and keep a mirror of XYZ Euler
 * angles current. A single write goes through set_component, which stores the value, refreshes the
 * mirror and notifies that component's listener. Multi-component operations go through
 * grouped_write: it sets ignore_euler so each setter skips the mirror, then refreshes the mirror
 * once and notifies the group. The mirror is lazy: until euler is first read, update_euler only
 * stashes the components, and QuaternionEuler::get works the angles out on first read. Add,
 * Multiply and MultiplyScalar clone their first argument and work on the clone.
 */
#include "render/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Number.h"
#include "render/Matrix.h"

namespace pigment {

namespace {

struct Angles {
    double x, y, z;
};

// XYZ Euler angles of (x, y, z, w); the squares are not divided by the squared
// length, so only the asin argument feels a non-unit quaternion.
Angles euler_angles(double x, double y, double z, double w) {
    double xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    return {std::atan2(2 * (w * x - z * y), ww - xx - yy + zz),
            std::asin(std::clamp(2 * (w * y + z * x), -1.0, 1.0)),
            std::atan2(2 * (w * z - y * x), ww + xx - yy - zz)};
}

}  // namespace

Quaternion::Quaternion(Made, double x, double y, double z, double w)
    : x_(x), y_(y), z_(z), w_(w) {}

// Works the angles out on the first read only, from the components stashed in at_. made_ is set
// first and stays set, after which update_euler keeps value_ current. After euler is assigned
// null, get returns null.
const VectorPtr& QuaternionEuler::get() const {
    if (!made_) {
        made_ = true;
        Angles a = euler_angles(at_[0], at_[1], at_[2], at_[3]);
        value_ = Vector::create(a.x, a.y, a.z, 0);
    }
    return value_;
}

// w defaults to 1, so create() with no arguments is the identity rotation.
QuaternionPtr Quaternion::create(double x, double y, double z, double w) {
    return std::make_shared<Quaternion>(Made(), x, y, z, w);
}

// Any index other than 0, 1 or 2 reads w.
double Quaternion::component(int i) const {
    return i == 0 ? x_ : i == 1 ? y_ : i == 2 ? z_ : w_;
}

template <class Slot>
double Quaternion::set_component(double& component, const Slot& listener, double value) {
    // The mirror is refreshed before the callback fires, so a callback reading euler sees angles
    // that match the new component. The result is the component as notify left it when notify
    // returns true, and otherwise the value passed in.
    component = value;
    update_euler();
    return notify(listener, ignore_listeners, component) ? component : value;
}

double Quaternion::set_x(double value) {
    return set_component(x_, listen_x, value);
}
double Quaternion::set_y(double value) {
    return set_component(y_, listen_y, value);
}
double Quaternion::set_z(double value) {
    return set_component(z_, listen_z, value);
}
double Quaternion::set_w(double value) {
    return set_component(w_, listen_w, value);
}

template <class Value>
void Quaternion::grouped_write(int count, Value value) {
    // Each setter may call out; one whose callback dropped this quaternion ends the write.
    const detail::ValueWatch watch(&listeners_);
    // With ignore_euler set, each setter's update_euler returns at once, so the angles are worked
    // out once at the end instead of once per component.
    ignore_euler = true;
    set_x(value(0));
    if (watch.ended()) return;
    set_y(value(1));
    if (watch.ended()) return;
    set_z(value(2));
    if (watch.ended()) return;
    // With count 3, w is neither written nor notified; conjugate relies on this.
    if (count == 4) set_w(value(3));
    if (watch.ended()) return;
    // Reached only when no callback ended the write. The mirror is then refreshed once, and every
    // written component is reported again through notify_group.
    ignore_euler = false;
    update_euler();
    notify_group(*this, count, [this](int i) { return component(i); });
}

void Quaternion::grouped_write(double x, double y, double z, double w) {
    const double values[] = {x, y, z, w};
    grouped_write(4, [&](int i) { return values[i]; });
}

Quaternion& Quaternion::set(double x, double y, double z, double w) {
    grouped_write(x, y, z, w);
    return *this;
}

void Quaternion::set_xyzw(double x, double y, double z, double w) {
    grouped_write(x, y, z, w);
}

void Quaternion::set_xyz(double x, double y, double z) {
    const double values[] = {x, y, z};
    grouped_write(3, [&](int i) { return values[i]; });
}

// q may be this quaternion: value(i) reads q's component i just before that same component is
// stored.
Quaternion& Quaternion::copy(const Quaternion& q) {
    grouped_write(4, [&](int i) { return q.component(i); });
    return *this;
}

Quaternion& Quaternion::fromArray(const DoubleArray& a) {
    grouped_write(4, [&](int i) { return a.get(static_cast<size_t>(i)); });
    return *this;
}

DoubleArray Quaternion::toArray() const {
    return DoubleArray{x_, y_, z_, w_};
}

double Quaternion::dot(const Quaternion& q) const {
    return x_ * q.x_ + y_ * q.y_ + z_ * q.z_ + w_ * q.w_;
}

double Quaternion::lengthSq() const {
    return x_ * x_ + y_ * y_ + z_ * z_ + w_ * w_;
}

double Quaternion::length() const {
    return std::sqrt(lengthSq());
}

bool Quaternion::equals(const Quaternion& q) const {
    return x_ == q.x_ && y_ == q.y_ && z_ == q.z_ && w_ == q.w_;
}

QuaternionPtr Quaternion::clone() const {
    return create(x_, y_, z_, w_);
}

Quaternion& Quaternion::setFromEuler(const Vector& v, int32_t order) {
    double c1 = std::cos(v.x() * 0.5), s1 = std::sin(v.x() * 0.5);
    double c2 = std::cos(v.y() * 0.5), s2 = std::sin(v.y() * 0.5);
    double c3 = std::cos(v.z() * 0.5), s3 = std::sin(v.z() * 0.5);
    // Starting from the current components is what lets the default case write them back
    // unchanged.
    double x = x_, y = y_, z = z_, w = w_;
    // Example: v = (0, 0, 0) gives every c = 1 and s = 0, so each case produces (0, 0, 0, 1).
    switch (order) {
        case 0:
            x = s1 * c2 * c3 + c1 * s2 * s3;
            y = c1 * s2 * c3 - s1 * c2 * s3;
            z = c1 * c2 * s3 + s1 * s2 * c3;
            w = c1 * c2 * c3 - s1 * s2 * s3;
            break;
        case 1:
            x = s1 * c2 * c3 + c1 * s2 * s3;
            y = c1 * s2 * c3 - s1 * c2 * s3;
            z = c1 * c2 * s3 - s1 * s2 * c3;
            w = c1 * c2 * c3 + s1 * s2 * s3;
            break;
        case 2:
            x = s1 * c2 * c3 - c1 * s2 * s3;
            y = c1 * s2 * c3 + s1 * c2 * s3;
            z = c1 * c2 * s3 + s1 * s2 * c3;
            w = c1 * c2 * c3 - s1 * s2 * s3;
            break;
        case 3:
            x = s1 * c2 * c3 - c1 * s2 * s3;
            y = c1 * s2 * c3 + s1 * c2 * s3;
            z = c1 * c2 * s3 - s1 * s2 * c3;
            w = c1 * c2 * c3 + s1 * s2 * s3;
            break;
        case 4:
            x = s1 * c2 * c3 + c1 * s2 * s3;
            y = c1 * s2 * c3 + s1 * c2 * s3;
            z = c1 * c2 * s3 - s1 * s2 * c3;
            w = c1 * c2 * c3 - s1 * s2 * s3;
            break;
        case 5:
            x = s1 * c2 * c3 - c1 * s2 * s3;
            y = c1 * s2 * c3 - s1 * c2 * s3;
            z = c1 * c2 * s3 + s1 * s2 * c3;
            w = c1 * c2 * c3 + s1 * s2 * s3;
            break;
        default:
            break;  // an unknown order keeps the components but still writes them
    }
    grouped_write(x, y, z, w);
    return *this;
}

// The axis is used as given, so only a unit axis gives a unit quaternion. Example: axis (0, 0, 1)
// and angle π give (0, 0, 1, about 0).
Quaternion& Quaternion::setFromAxisAngle(const Vector& axis, double angle) {
    double h = angle * 0.5;
    double s = std::sin(h), c = std::cos(h);
    grouped_write(4, [&](int i) {
        return i == 0 ? axis.x() * s : i == 1 ? axis.y() * s : i == 2 ? axis.z() * s : c;
    });
    return *this;
}

// Reads only the upper-left 3x3 entries as a pure rotation. When the trace is not positive, the
// branch for the largest diagonal entry is taken, which keeps s away from zero. Example: the
// identity has trace 3, so s = 0.5 / 2 = 0.25, w = 0.25 / 0.25 = 1 and x = y = z = 0.
Quaternion& Quaternion::setFromRotationMatrix(const Matrix& m) {
    const DoubleArray& e = m.elements;
    double e0 = e.get(0), e1 = e.get(1), e2 = e.get(2);
    double e4 = e.get(4), e5 = e.get(5), e6 = e.get(6);
    double e8 = e.get(8), e9 = e.get(9), e10 = e.get(10);
    double trace = e0 + e5 + e10;
    double x, y, z, w;
    if (trace > 0) {
        double s = 0.5 / std::sqrt(trace + 1);
        x = (e6 - e9) * s;
        y = (e8 - e2) * s;
        z = (e1 - e4) * s;
        w = 0.25 / s;
    } else if (e0 > e5 && e0 > e10) {
        double s = 2 * std::sqrt(1 + e0 - e5 - e10);
        x = 0.25 * s;
        y = (e1 + e4) / s;
        z = (e8 + e2) / s;
        w = (e6 - e9) / s;
    } else if (e5 > e10) {
        double s = 2 * std::sqrt(1 + e5 - e0 - e10);
        x = (e1 + e4) / s;
        y = 0.25 * s;
        z = (e6 + e9) / s;
        w = (e8 - e2) / s;
    } else {
        double s = 2 * std::sqrt(1 + e10 - e0 - e5);
        x = (e8 + e2) / s;
        y = (e6 + e9) / s;
        z = 0.25 * s;
        w = (e1 - e4) / s;
    }
    grouped_write(x, y, z, w);
    return *this;
}

Quaternion& Quaternion::multiplyQuaternions(const Quaternion& a, const Quaternion& b) {
    // Both inputs are read into locals before any write, so a or b may be this quaternion, as
    // multiply passes.
    double ax = a.x_, ay = a.y_, az = a.z_, aw = a.w_;
    double bx = b.x_, by = b.y_, bz = b.z_, bw = b.w_;
    grouped_write(ax * bw + aw * bx + ay * bz - az * by, ay * bw + aw * by + az * bx - ax * bz,
                  az * bw + aw * bz + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz);
    return *this;
}

Quaternion& Quaternion::multiply(const Quaternion& q) {
    return multiplyQuaternions(*this, q);
}

Quaternion& Quaternion::addQuaternions(const Quaternion& a, const Quaternion& b) {
    // Written one component at a time: each setter refreshes the mirror and fires its own
    // callback, with no group notification at the end, unlike grouped_write.
    set_x(a.x_ + b.x_);
    set_y(a.y_ + b.y_);
    set_z(a.z_ + b.z_);
    set_w(a.w_ + b.w_);
    return *this;
}

Quaternion& Quaternion::add(const Quaternion& q) {
    return addQuaternions(*this, q);
}

Quaternion& Quaternion::multiplyScalar(double s) {
    set_x(x_ * s);
    set_y(y_ * s);
    set_z(z_ * s);
    set_w(w_ * s);
    return *this;
}

Quaternion& Quaternion::conjugate() {
    // Count 3 negates x, y and z only; w keeps its value and its callback does not fire.
    grouped_write(3, [&](int i) { return component(i) * -1; });
    return *this;
}

Quaternion& Quaternion::normalize() {
    double l = length();
    // A zero quaternion becomes the identity (0, 0, 0, 1) instead of being divided by zero.
    if (l == 0) {
        grouped_write(0, 0, 0, 1);
    } else {
        double r = 1 / l;
        grouped_write(4, [&](int i) { return component(i) * r; });
    }
    return *this;
}

// Negates the axis, then scales to unit length; for a unit quaternion the result is its inverse
// rotation.
Quaternion& Quaternion::inverse() {
    conjugate();
    return normalize();
}

Quaternion& Quaternion::slerp(const Quaternion& q, double t) {
    // The original components are saved first because copy and the setters below overwrite this
    // quaternion with q.
    const double o[] = {x_, y_, z_, w_};
    double cos_half = o[3] * q.w_ + o[0] * q.x_ + o[1] * q.y_ + o[2] * q.z_;
    // q and -q stand for the same rotation. A negative dot means -q lies on the shorter arc, so
    // this quaternion takes -q.
    if (cos_half < 0) {
        set_x(-q.x_);
        set_y(-q.y_);
        set_z(-q.z_);
        set_w(-q.w_);
        cos_half = -cos_half;
    } else {
        copy(q);
    }
    // A cos_half of 1 or more means the same rotation, so the original components are written back
    // whatever t is.
    if (cos_half >= 1) {
        grouped_write(o[0], o[1], o[2], o[3]);
        return *this;
    }
    double half_theta = std::acos(cos_half);
    double sin_half = std::sqrt(1 - cos_half * cos_half);
    // After the flip, cos_half lies between 0 and 1, so a tiny sin_half means half_theta is near 0
    // and the division below would blow up. The midpoint of the two quaternions is used instead,
    // whatever t is.
    if (std::abs(sin_half) < 0.001) {
        grouped_write(4, [&](int i) { return (o[i] + component(i)) * 0.5; });
        return *this;
    }
    // Example: t = 0 gives ra = 1 and rb = 0, which is the original; t = 1 gives ra = 0 and rb =
    // 1, which is the q or -q now held.
    double ra = std::sin((1 - t) * half_theta) / sin_half;
    double rb = std::sin(t * half_theta) / sin_half;
    grouped_write(4, [&](int i) { return o[i] * ra + component(i) * rb; });
    return *this;
}

void Quaternion::update_euler() {
    if (ignore_euler) return;
    if (!euler.made_) {
        // Nobody has read the angles: only the components to work them out from are kept.
        euler.at_[0] = x_;
        euler.at_[1] = y_;
        euler.at_[2] = z_;
        euler.at_[3] = w_;
        return;
    }
    // value_ is null only after euler was assigned null, and then there is nothing to refresh.
    if (!euler.value_) return;
    Angles a = euler_angles(x_, y_, z_, w_);
    VectorPtr mirror = euler.value_;  // kept alive should a callback replace it
    mirror->set_xyz(a.x, a.y, a.z);
}

// Works the angles out afresh into a new vector, separate from the euler mirror, and calls degrees
// on that vector before returning it.
VectorPtr Quaternion::toeuler() const {
    Angles a = euler_angles(x_, y_, z_, w_);
    VectorPtr result = Vector::create();
    result->set_xyz(a.x, a.y, a.z);
    result->degrees();
    return result;
}

std::string Quaternion::toString() const {
    using loom::text::number;
    return "{ x:" + number(x_) + ", y:" + number(y_) + ", z:" + number(z_) + ", w:" + number(w_) +
           " }";
}

// a is cloned, so neither input changes.
QuaternionPtr Quaternion::Add(const Quaternion& a, const Quaternion& b) {
    QuaternionPtr result = a.clone();
    result->add(b);
    return result;
}

QuaternionPtr Quaternion::Multiply(const Quaternion& a, const Quaternion& b) {
    QuaternionPtr result = a.clone();
    result->multiply(b);
    return result;
}

QuaternionPtr Quaternion::MultiplyScalar(const Quaternion& q, double s) {
    QuaternionPtr result = q.clone();
    result->multiplyScalar(s);
    return result;
}

// qm must be non-null. It is overwritten with qa, slerped toward qb, and the same pointer is
// returned.
QuaternionPtr Quaternion::Slerp(const Quaternion& qa, const Quaternion& qb, const QuaternionPtr& qm,
                                double t) {
    qm->copy(qa);
    qm->slerp(qb, t);
    return qm;
}

double Quaternion::Dot(const Quaternion& a, const Quaternion& b) {
    return a.dot(b);
}

void Quaternion::Listen(Quaternion& q, const Listener& callback) {
    q.listeners_.set_all(4, callback);
}

}  // namespace pigment
