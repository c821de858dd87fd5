/*
 * A 3D vector with an extra w component, plus the maths that updates it in place or builds new
 * vectors from it. Each in-place operation works out all new components first and then stores them
 * through group_xy or group_xyz, so notify_group runs once, after every component is written.
 * Single-component setters go through store_and_notify instead, and w is stored directly without
 * notification. The capitalised statics and the free operators build a new vector and leave their
 * operands unchanged. Null operands and zero divisors in the checked methods throw the engine's
 * debug assertion errors.
 */
#include "render/Vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "utilities/Maths.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"

namespace pigment {

namespace {

// The literals the engine's angle helpers use, not 180/π computed at run time.
constexpr double degrees_per_radian = kiln::utils::Maths::ONE_EIGHTY_OVER_PI;
constexpr double radians_per_degree = kiln::utils::Maths::PI_OVER_180;
// Used only by rotationTo, which converts with 180 / pi rather than degrees_per_radian.
constexpr double pi = 3.141592653589793;

// Rounding can push an asin argument slightly past ±1, and asin would then return NaN; clamping
// keeps the Euler extraction finite.
double clamp_unit(double v) {
    return std::clamp(v, -1.0, 1.0);
}

// Rounds halves toward positive infinity, then passes the result through to_int32: 2.5 gives 3,
// -2.5 gives -2, -2.6 gives -3.
double round_half_up(double v) {
    return loom::text::to_int32(std::floor(v + 0.5));
}

// Throws the null-assertion error naming the parameter "other", before any component is read.
void check_not_null(const VectorPtr& other) {
    if (!other) throw kiln::DebugError::null_assertion(loom::api::null_assertion_text("other", ""));
}

// Throws an assertion error carrying the condition text and the reason when the condition fails.
void check(bool ok, const char* condition, const char* reason) {
    if (!ok) throw kiln::DebugError::assertion(loom::api::assertion_text(condition, reason));
}

}  // namespace

VectorPtr Vector::create(double x, double y, double z, double w) {
    return std::make_shared<Vector>(Made(), x, y, z, w);
}

double Vector::set_x(double value) {
    return store_and_notify(x_, listen_x, ignore_listeners, value);
}
double Vector::set_y(double value) {
    return store_and_notify(y_, listen_y, ignore_listeners, value);
}
double Vector::set_z(double value) {
    return store_and_notify(z_, listen_z, ignore_listeners, value);
}

// Both components are stored before notify_group runs, so anything it calls sees the pair already
// updated; z and w are untouched.
Vector& Vector::group_xy(double x, double y) {
    x_ = x;
    y_ = y;
    notify_group(*this, 2, [this](int i) { return component(i); });
    return *this;
}

Vector& Vector::group_xyz(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
    notify_group(*this, 3, [this](int i) { return component(i); });
    return *this;
}

// w is written first and directly, outside the notified group; only x, y and z are reported.
Vector& Vector::set(double x, double y, double z, double w) {
    this->w = w;
    return group_xyz(x, y, z);
}

Vector& Vector::set_xy(double x, double y) {
    return group_xy(x, y);
}

Vector& Vector::set_xyz(double x, double y, double z) {
    return group_xyz(x, y, z);
}

// Copies w as well, unlike the arithmetic methods, which never change w.
Vector& Vector::copy_from(const Vector& other) {
    return set(other.x_, other.y_, other.z_, other.w);
}

VectorPtr Vector::clone() const {
    return create(x_, y_, z_, w);
}

// Exact floating-point comparison of all four components, including w.
bool Vector::equals(const Vector& other) const {
    return x_ == other.x_ && y_ == other.y_ && z_ == other.z_ && w == other.w;
}

Vector& Vector::add(const VectorPtr& other) {
    check_not_null(other);
    return group_xyz(x_ + other->x_, y_ + other->y_, z_ + other->z_);
}

Vector& Vector::subtract(const VectorPtr& other) {
    check_not_null(other);
    return group_xyz(x_ - other->x_, y_ - other->y_, z_ - other->z_);
}

Vector& Vector::multiply(const VectorPtr& other) {
    check_not_null(other);
    return group_xyz(x_ * other->x_, y_ * other->y_, z_ * other->z_);
}

// The zero checks run before anything is stored, so a failed check leaves this vector unchanged.
Vector& Vector::divide(const VectorPtr& other) {
    check_not_null(other);
    check(other->x_ != 0, "other.x != 0", "Vector: division by zero (other.x)");
    check(other->y_ != 0, "other.y != 0", "Vector: division by zero (other.y)");
    return group_xyz(x_ / other->x_, y_ / other->y_, z_ / other->z_);
}

Vector& Vector::add_xyz(double x, double y, double z) {
    return group_xyz(x_ + x, y_ + y, z_ + z);
}

Vector& Vector::subtract_xyz(double x, double y, double z) {
    return group_xyz(x_ - x, y_ - y, z_ - z);
}

Vector& Vector::multiply_xyz(double x, double y, double z) {
    return group_xyz(x_ * x, y_ * y, z_ * z);
}

// All three divisors are checked before any division, so a failed check leaves the vector
// unchanged.
Vector& Vector::divide_xyz(double x, double y, double z) {
    check(x != 0, "_x != 0", "Vector.divide_xyz: division by zero (x)");
    check(y != 0, "_y != 0", "Vector.divide_xyz: division by zero (y)");
    check(z != 0, "_z != 0", "Vector.divide_xyz: division by zero (z)");
    return group_xyz(x_ / x, y_ / y, z_ / z);
}

Vector& Vector::addScalar(double f) {
    return group_xyz(x_ + f, y_ + f, z_ + f);
}

Vector& Vector::subtractScalar(double f) {
    return group_xyz(x_ - f, y_ - f, z_ - f);
}

Vector& Vector::multiplyScalar(double f) {
    return group_xyz(x_ * f, y_ * f, z_ * f);
}

// A zero divisor gives the zero vector instead of infinities.
Vector& Vector::divideScalar(double f) {
    if (f == 0) return group_xyz(0, 0, 0);
    return group_xyz(x_ / f, y_ / f, z_ / f);
}

Vector& Vector::invert() {
    return group_xyz(-x_, -y_, -z_);
}

// All three products are computed before group_xyz stores anything, so a or b may be this same
// vector.
Vector& Vector::cross(const Vector& a, const Vector& b) {
    return group_xyz(a.y_ * b.z_ - a.z_ * b.y_, a.z_ * b.x_ - a.x_ * b.z_,
                     a.x_ * b.y_ - a.y_ * b.x_);
}

Vector& Vector::lerp(const Vector& other, double t) {
    return lerp_xyz(other.x_, other.y_, other.z_, t);
}

// t is clamped to 0..1, so the result never passes the target: x_ = 2, x = 6, t = 0.25 gives 3,
// and t = 1.5 lands on 6.
Vector& Vector::lerp_xy(double x, double y, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return group_xy(x_ + t * (x - x_), y_ + t * (y - y_));
}

Vector& Vector::lerp_xyz(double x, double y, double z, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return group_xyz(x_ + t * (x - x_), y_ + t * (y - y_), z_ + t * (z - z_));
}

// Moves 1/weight of the way toward the target: with weight 4, x_ = 0 and x = 8, x becomes (3 * 0 +
// 8) / 4 = 2. A weight of 1 jumps straight to the target; a weight of 0 is replaced with 1e-8 so
// the division stays finite.
Vector& Vector::weighted_average_xy(double x, double y, double weight) {
    if (weight == 0) weight = 1e-8;
    return group_xy(((weight - 1) * x_ + x) / weight, ((weight - 1) * y_ + y) / weight);
}

Vector& Vector::weighted_average_xyz(double x, double y, double z, double weight) {
    if (weight == 0) weight = 1e-8;
    return group_xyz(((weight - 1) * x_ + x) / weight, ((weight - 1) * y_ + y) / weight,
                     ((weight - 1) * z_ + z) / weight);
}

// All three components are rounded and then reported as one group.
Vector& Vector::int_() {
    return group_xyz(round_half_up(x_), round_half_up(y_), round_half_up(z_));
}

// Goes through set_x, so only the x notification fires; the rounded value is returned.
double Vector::int_x() {
    return set_x(round_half_up(x_));
}
double Vector::int_y() {
    return set_y(round_half_up(y_));
}
double Vector::int_z() {
    return set_z(round_half_up(z_));
}

// A zero-length vector becomes (0, 0, 0) instead of dividing by zero; w is ignored in the length.
Vector& Vector::normalize() {
    double len = std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
    if (len == 0) return group_xyz(0, 0, 0);
    return group_xyz(x_ / len, y_ / len, z_ / len);
}

// Only ever shrinks: length 5 with max 3 is scaled to 3, length 2 with max 3 stays 2. NaN in
// either value is carried through explicitly, because std::min's result with a NaN depends on
// argument order.
Vector& Vector::truncate(double max) {
    double len = get_length();
    double target = std::isnan(max) || std::isnan(len) ? std::numeric_limits<double>::quiet_NaN()
                                                       : std::min(max, len);
    set_length(target);
    return *this;
}

Vector& Vector::degrees() {
    return group_xyz(x_ * degrees_per_radian, y_ * degrees_per_radian, z_ * degrees_per_radian);
}

Vector& Vector::radians() {
    return group_xyz(x_ * radians_per_degree, y_ * radians_per_degree, z_ * radians_per_degree);
}

double Vector::dot(const Vector& other) const {
    return x_ * other.x_ + y_ * other.y_ + z_ * other.z_;
}

double Vector::get_length() const {
    return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
}

// Normalises and then scales, so a zero vector stays zero; the requested value is returned either
// way.
double Vector::set_length(double value) {
    normalize();
    multiplyScalar(value);
    return value;
}

double Vector::get_lengthsq() const {
    return x_ * x_ + y_ * y_ + z_ * z_;
}

// Builds a new vector with w set to 0; this vector is not changed.
VectorPtr Vector::get_normalized() const {
    double len = get_length();
    return create(x_ / len, y_ / len, z_ / len, 0);
}

VectorPtr Vector::get_inverted() const {
    return create(-x_, -y_, -z_, 0);
}

double Vector::get_angle2D() const {
    return std::atan2(y_, x_);
}

// The length used includes z, and z itself is kept: (0, 0, 5) with angle 0 becomes (5, 0, 5).
double Vector::set_angle2D(double angle) {
    double len = get_length();
    group_xy(std::cos(angle) * len, std::sin(angle) * len);
    return angle;
}

// Returns degrees between -360 and 0. atan2 takes the x difference first, so the angle is measured
// from the y axis: a target straight along +y gives -(0 + 180) = -180, and one along +x gives -(90
// + 180) = -270.
double Vector::rotationTo(const Vector& other) const {
    return -(std::atan2(other.x_ - x_, other.y_ - y_) * 180 / pi + 180);
}

std::string Vector::toString() const {
    using loom::text::number;
    return "{ x:" + number(x_) + ", y:" + number(y_) + ", z:" + number(z_) + " }";
}

// Treats elements as column-major, with translation in 12, 13 and 14 and w taken as 1. The fourth
// row is not used, so there is no perspective divide.
Vector& Vector::transform(const Matrix& m) {
    const DoubleArray& e = m.elements;
    return group_xyz(e.get(0) * x_ + e.get(4) * y_ + e.get(8) * z_ + e.get(12),
                     e.get(1) * x_ + e.get(5) * y_ + e.get(9) * z_ + e.get(13),
                     e.get(2) * x_ + e.get(6) * y_ + e.get(10) * z_ + e.get(14));
}

// Like transform, but divides every component by the fourth-row result d, the perspective divide.
Vector& Vector::applyProjection(const Matrix& m) {
    const DoubleArray& e = m.elements;
    double d = 1 / (e.get(3) * x_ + e.get(7) * y_ + e.get(11) * z_ + e.get(15));
    return group_xyz((e.get(0) * x_ + e.get(4) * y_ + e.get(8) * z_ + e.get(12)) * d,
                     (e.get(1) * x_ + e.get(5) * y_ + e.get(9) * z_ + e.get(13)) * d,
                     (e.get(2) * x_ + e.get(6) * y_ + e.get(10) * z_ + e.get(14)) * d);
}

// Translation is left out, so only the direction changes, and the result is normalised through
// normalize, which notifies a second time.
Vector& Vector::transformDirection(const Matrix& m) {
    const DoubleArray& e = m.elements;
    group_xyz(e.get(0) * x_ + e.get(4) * y_ + e.get(8) * z_,
              e.get(1) * x_ + e.get(5) * y_ + e.get(9) * z_,
              e.get(2) * x_ + e.get(6) * y_ + e.get(10) * z_);
    return normalize();
}

// Multiplies q by the vector taken as a pure quaternion (i), then multiplies i by q's conjugate.
// This is a rotation only when q has unit length.
Vector& Vector::applyQuaternion(const Quaternion& q) {
    double qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
    double ix = qw * x_ + qy * z_ - qz * y_;
    double iy = qw * y_ + qz * x_ - qx * z_;
    double iz = qw * z_ + qx * y_ - qy * x_;
    double iw = -qx * x_ - qy * y_ - qz * z_;
    return group_xyz(ix * qw + iw * -qx + iy * -qz - iz * -qy,
                     iy * qw + iw * -qy + iz * -qx - ix * -qz,
                     iz * qw + iw * -qz + ix * -qy - iy * -qx);
}

// Orders 0 to 5 each pick one angle from a clamped asin and the other two from atan2. Any other
// order keeps the current components but still notifies.
Vector& Vector::setEulerFromQuaternion(const Quaternion& q, int32_t order) {
    double qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
    double xx = qx * qx, yy = qy * qy, zz = qz * qz, ww = qw * qw;
    double x = x_, y = y_, z = z_;
    switch (order) {
        case 0:
            x = std::atan2(2 * (qw * qx - qz * qy), ww - xx - yy + zz);
            y = std::asin(clamp_unit(2 * (qw * qy + qz * qx)));
            z = std::atan2(2 * (qw * qz - qy * qx), ww + xx - yy - zz);
            break;
        case 1:
            x = std::asin(clamp_unit(2 * (qw * qx - qz * qy)));
            y = std::atan2(2 * (qw * qy + qz * qx), ww - xx - yy + zz);
            z = std::atan2(2 * (qw * qz + qy * qx), ww - xx + yy - zz);
            break;
        case 2:
            x = std::asin(clamp_unit(2 * (qz * qy + qw * qx)));
            y = std::atan2(2 * (qw * qy - qz * qx), ww - xx - yy + zz);
            z = std::atan2(2 * (qw * qz - qy * qx), ww - xx + yy - zz);
            break;
        case 3:
            x = std::atan2(2 * (qz * qy + qw * qx), ww - xx - yy + zz);
            y = std::asin(clamp_unit(2 * (qw * qy - qz * qx)));
            z = std::atan2(2 * (qw * qz + qy * qx), ww + xx - yy - zz);
            break;
        case 4:
            x = std::atan2(2 * (qw * qx - qz * qy), ww - xx + yy - zz);
            y = std::atan2(2 * (qw * qy - qz * qx), ww + xx - yy - zz);
            z = std::asin(clamp_unit(2 * (qw * qz + qy * qx)));
            break;
        case 5:
            x = std::atan2(2 * (qz * qy + qw * qx), ww - xx + yy - zz);
            y = std::atan2(2 * (qw * qy + qz * qx), ww + xx - yy - zz);
            z = std::asin(clamp_unit(2 * (qw * qz - qy * qx)));
            break;
        default:
            break;
    }
    return group_xyz(x, y, z);
}

// Reads the upper 3x3 of the column-major matrix, so m12 is element 4 (row one, column two).
Vector& Vector::setEulerFromRotationMatrix(const Matrix& m, int32_t order) {
    const DoubleArray& e = m.elements;
    double m11 = e.get(0), m12 = e.get(4), m13 = e.get(8);
    double m21 = e.get(1), m22 = e.get(5), m23 = e.get(9);
    double m31 = e.get(2), m32 = e.get(6), m33 = e.get(10);
    // Once the asin input reaches this magnitude, the asin angle is within a hair of ±90°, the
    // usual atan2 pair becomes unreliable, and each case takes one angle from another pair of
    // elements and sets the remaining one to 0.
    constexpr double gimbal = 0.99999;
    double x = x_, y = y_, z = z_;
    switch (order) {
        case 0:
            y = std::asin(clamp_unit(m13));
            if (std::abs(m13) < gimbal) {
                x = std::atan2(-m23, m33);
                z = std::atan2(-m12, m11);
            } else {
                x = std::atan2(m32, m22);
                z = 0;
            }
            break;
        case 1:
            // The sign is applied after clamping: m23 = 1.2 is clamped to 1, giving asin(-1).
            x = std::asin(-clamp_unit(m23));
            if (std::abs(m23) < gimbal) {
                y = std::atan2(m13, m33);
                z = std::atan2(m21, m22);
            } else {
                y = std::atan2(-m31, m11);
                z = 0;
            }
            break;
        case 2:
            x = std::asin(clamp_unit(m32));
            if (std::abs(m32) < gimbal) {
                y = std::atan2(-m31, m33);
                z = std::atan2(-m12, m22);
            } else {
                y = 0;
                z = std::atan2(m21, m11);
            }
            break;
        case 3:
            y = std::asin(-clamp_unit(m31));
            if (std::abs(m31) < gimbal) {
                x = std::atan2(m32, m33);
                z = std::atan2(m21, m11);
            } else {
                x = 0;
                z = std::atan2(-m12, m22);
            }
            break;
        case 4:
            z = std::asin(clamp_unit(m21));
            if (std::abs(m21) < gimbal) {
                x = std::atan2(-m23, m22);
                y = std::atan2(-m31, m11);
            } else {
                x = 0;
                y = std::atan2(m13, m33);
            }
            break;
        case 5:
            z = std::asin(-clamp_unit(m12));
            if (std::abs(m12) < gimbal) {
                x = std::atan2(m32, m22);
                y = std::atan2(m13, m11);
            } else {
                x = std::atan2(-m23, m33);
                y = 0;
            }
            break;
        default:
            break;
    }
    return group_xyz(x, y, z);
}

// The static helpers build new vectors from x, y and z only, passing no w; the inputs are left
// unchanged and report no changes.
VectorPtr Vector::Add(const Vector& a, const Vector& b) {
    return create(a.x_ + b.x_, a.y_ + b.y_, a.z_ + b.z_);
}

VectorPtr Vector::Subtract(const Vector& a, const Vector& b) {
    return create(a.x_ - b.x_, a.y_ - b.y_, a.z_ - b.z_);
}

VectorPtr Vector::MultiplyVector(const Vector& a, const Vector& b) {
    return create(a.x_ * b.x_, a.y_ * b.y_, a.z_ * b.z_);
}

VectorPtr Vector::DivideVector(const Vector& a, const Vector& b) {
    return create(a.x_ / b.x_, a.y_ / b.y_, a.z_ / b.z_);
}

VectorPtr Vector::Multiply(const Vector& v, double f) {
    return create(v.x_ * f, v.y_ * f, v.z_ * f);
}

VectorPtr Vector::Divide(const Vector& v, double f) {
    return create(v.x_ / f, v.y_ / f, v.z_ / f);
}

VectorPtr Vector::AddScalar(const Vector& v, double f) {
    return create(v.x_ + f, v.y_ + f, v.z_ + f);
}

VectorPtr Vector::SubtractScalar(const Vector& v, double f) {
    return create(v.x_ - f, v.y_ - f, v.z_ - f);
}

// Reuses the in-place cross on a fresh vector, so a and b are never written.
VectorPtr Vector::Cross(const Vector& a, const Vector& b) {
    VectorPtr result = create();
    result->cross(a, b);
    return result;
}

double Vector::RotationTo(const Vector& a, const Vector& b) {
    return a.rotationTo(b);
}

void Vector::Listen(Vector& v, const Listener& callback) {
    v.listeners_.set_all(3, callback);
}

// Converts a clone, so v keeps its values and sends no notifications.
VectorPtr Vector::Degrees(const Vector& v) {
    VectorPtr result = v.clone();
    result->degrees();
    return result;
}

VectorPtr Vector::Radians(const Vector& v) {
    VectorPtr result = v.clone();
    result->radians();
    return result;
}

// The operators dereference both pointers and return a new vector built by the matching static
// helper.
VectorPtr operator+(const VectorPtr& a, const VectorPtr& b) {
    return Vector::Add(*a, *b);
}
VectorPtr operator-(const VectorPtr& a, const VectorPtr& b) {
    return Vector::Subtract(*a, *b);
}
VectorPtr operator*(const VectorPtr& a, const VectorPtr& b) {
    return Vector::MultiplyVector(*a, *b);
}
VectorPtr operator/(const VectorPtr& a, const VectorPtr& b) {
    return Vector::DivideVector(*a, *b);
}
VectorPtr operator+(const VectorPtr& v, double f) {
    return Vector::AddScalar(*v, f);
}
VectorPtr operator-(const VectorPtr& v, double f) {
    return Vector::SubtractScalar(*v, f);
}
VectorPtr operator*(const VectorPtr& v, double f) {
    return Vector::Multiply(*v, f);
}
VectorPtr operator/(const VectorPtr& v, double f) {
    return Vector::Divide(*v, f);
}

}  // namespace pigment
