#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/Listener.h"

namespace pigment {

class Matrix;
class Quaternion;
class Vector;
using VectorPtr = std::shared_ptr<Vector>;

namespace geometry {
class VertexBlock;
}

namespace detail {

// A vector's callbacks: the three fields name its entry in the listener
// table, which holds the callbacks only while someone listens.
struct VectorWatch {
    bool ignore_listeners = false;
    ListenerSlot<VectorWatch, 0> listen_x;
    ListenerSlot<VectorWatch, 1> listen_y;
    ListenerSlot<VectorWatch, 2> listen_z;
    ListenerId listeners_;

    static constexpr std::size_t slot_offset(int field) {
        return field == 0   ? offsetof(VectorWatch, listen_x)
               : field == 1 ? offsetof(VectorWatch, listen_y)
                            : offsetof(VectorWatch, listen_z);
    }
};

}  // namespace detail

// Four doubles with change callbacks on x, y and z, shared by identity.
// A single-component setter calls its callback at once; an operation that
// changes several components stores them all first and then calls the
// callbacks of x, y and z in that order (a group write), so a watcher never
// sees a half-updated vector. w has no callback.
class Vector : public detail::VectorWatch {
    // Declared together, beside w: a reader of all four touches one cache line.
    double x_;
    double y_;
    double z_;

  public:
    using Listener = pigment::Listener;

    static VectorPtr create(double x = 0, double y = 0, double z = 0, double w = 0);

    // Only `create` can make the token: the object and its count share one allocation.
    class Made {
        friend class Vector;
        // Vertex blocks keep positions inside them.
        friend class geometry::VertexBlock;
        Made() = default;
    };
    Vector(Made, double x, double y, double z, double w) : x_(x), y_(y), z_(z), w(w) {}

    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double w = 0;

    // Single setters: each returns the component's value after its callback.
    double set_x(double value);
    double set_y(double value);
    double set_z(double value);

    Vector& set(double x, double y, double z, double w);
    Vector& set_xy(double x, double y);
    Vector& set_xyz(double x, double y, double z);
    Vector& copy_from(const Vector& other);
    VectorPtr clone() const;
    bool equals(const Vector& other) const;

    // The four checked operations: a null other throws "other was null".
    Vector& add(const VectorPtr& other);
    Vector& subtract(const VectorPtr& other);
    Vector& multiply(const VectorPtr& other);
    Vector& divide(const VectorPtr& other);

    Vector& add_xyz(double x = 0, double y = 0, double z = 0);
    Vector& subtract_xyz(double x = 0, double y = 0, double z = 0);
    Vector& multiply_xyz(double x = 1, double y = 1, double z = 1);
    Vector& divide_xyz(double x = 1, double y = 1, double z = 1);
    Vector& addScalar(double f);
    Vector& subtractScalar(double f);
    Vector& multiplyScalar(double f);
    Vector& divideScalar(double f);
    Vector& invert();
    Vector& cross(const Vector& a, const Vector& b);
    Vector& lerp(const Vector& other, double t);
    Vector& lerp_xy(double x, double y, double t);
    Vector& lerp_xyz(double x, double y, double z, double t);
    Vector& weighted_average_xy(double x, double y, double weight);
    Vector& weighted_average_xyz(double x, double y, double z, double weight);
    Vector& int_();
    double int_x();
    double int_y();
    double int_z();
    Vector& normalize();
    Vector& truncate(double max);
    Vector& degrees();
    Vector& radians();

    double dot(const Vector& other) const;
    double get_length() const;
    double set_length(double value);
    double get_lengthsq() const;
    VectorPtr get_normalized() const;
    VectorPtr get_inverted() const;
    double get_angle2D() const;
    double set_angle2D(double angle);
    double rotationTo(const Vector& other) const;
    std::string toString() const;

    Vector& transform(const Matrix& m);
    Vector& applyProjection(const Matrix& m);
    Vector& transformDirection(const Matrix& m);
    Vector& applyQuaternion(const Quaternion& q);
    Vector& setEulerFromQuaternion(const Quaternion& q, int32_t order = 0);
    Vector& setEulerFromRotationMatrix(const Matrix& m, int32_t order = 0);

    static VectorPtr Add(const Vector& a, const Vector& b);
    static VectorPtr Subtract(const Vector& a, const Vector& b);
    static VectorPtr MultiplyVector(const Vector& a, const Vector& b);
    static VectorPtr DivideVector(const Vector& a, const Vector& b);
    static VectorPtr Multiply(const Vector& v, double f);
    static VectorPtr Divide(const Vector& v, double f);
    static VectorPtr AddScalar(const Vector& v, double f);
    static VectorPtr SubtractScalar(const Vector& v, double f);
    static VectorPtr Cross(const Vector& a, const Vector& b);
    static double RotationTo(const Vector& a, const Vector& b);
    static void Listen(Vector& v, const Listener& callback);
    static VectorPtr Degrees(const Vector& v);
    static VectorPtr Radians(const Vector& v);

  private:
    // Group writes: store every value, then call the callbacks in order.
    Vector& group_xy(double x, double y);
    Vector& group_xyz(double x, double y, double z);
    double component(int i) const { return i == 0 ? x_ : i == 1 ? y_ : z_; }
};

// Operator forms; each makes a new vector with w = 0.
VectorPtr operator+(const VectorPtr& a, const VectorPtr& b);
VectorPtr operator-(const VectorPtr& a, const VectorPtr& b);
VectorPtr operator*(const VectorPtr& a, const VectorPtr& b);
VectorPtr operator/(const VectorPtr& a, const VectorPtr& b);
VectorPtr operator+(const VectorPtr& v, double f);
VectorPtr operator-(const VectorPtr& v, double f);
VectorPtr operator*(const VectorPtr& v, double f);
VectorPtr operator/(const VectorPtr& v, double f);

}  // namespace pigment
