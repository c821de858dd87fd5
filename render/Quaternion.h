#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "render/DoubleArray.h"
#include "render/Vector.h"

namespace pigment {

class Matrix;
class Quaternion;
using QuaternionPtr = std::shared_ptr<Quaternion>;

namespace detail {

// A quaternion's callbacks, kept as a vector keeps its own.
struct QuaternionWatch {
    bool ignore_listeners = false;
    ListenerSlot<QuaternionWatch, 0> listen_x;
    ListenerSlot<QuaternionWatch, 1> listen_y;
    ListenerSlot<QuaternionWatch, 2> listen_z;
    ListenerSlot<QuaternionWatch, 3> listen_w;
    ListenerId listeners_;

    static constexpr std::size_t slot_offset(int field) {
        return field == 0   ? offsetof(QuaternionWatch, listen_x)
               : field == 1 ? offsetof(QuaternionWatch, listen_y)
               : field == 2 ? offsetof(QuaternionWatch, listen_z)
                            : offsetof(QuaternionWatch, listen_w);
    }
};

}  // namespace detail

// A quaternion's `euler` mirror, read and assigned like the VectorPtr it
// stands for. Until first read it keeps the components of its last refresh
// and the vector is made from them then: a quaternion whose angles nobody
// reads makes no vector and works out no angles.
class QuaternionEuler {
  public:
    QuaternionEuler() = default;
    QuaternionEuler(const QuaternionEuler&) = delete;
    QuaternionEuler& operator=(const QuaternionEuler&) = delete;
    QuaternionEuler& operator=(VectorPtr value) {
        made_ = true;
        value_ = std::move(value);
        return *this;
    }
    QuaternionEuler& operator=(std::nullptr_t) { return *this = VectorPtr(); }

    const VectorPtr& get() const;
    Vector& operator*() const { return *get(); }
    Vector* operator->() const { return get().get(); }
    operator const VectorPtr&() const { return get(); }  // NOLINT: stands in for the pointer
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const QuaternionEuler& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const QuaternionEuler& a, const VectorPtr& b) { return a.get() == b; }

  private:
    friend class Quaternion;
    mutable VectorPtr value_;
    mutable bool made_ = false;
    // The components of the last refresh while unmade; the angles of the
    // identity are zero, the mirror's first value.
    double at_[4] = {0, 0, 0, 1};
};

// A rotation (x, y, z, w), shared by identity, with a change callback per
// component and a mirror `euler` of XYZ Euler angles in radians. Operations
// that set several components write them one by one (each callback fires as
// its component is stored), refresh the mirror once, then call every written
// component's callback a second time.
class Quaternion : public detail::QuaternionWatch {
  public:
    using Listener = pigment::Listener;

    static QuaternionPtr create(double x = 0, double y = 0, double z = 0, double w = 1);

    // Only `create` can make the token: the object and its count share one allocation.
    class Made {
        friend class Quaternion;
        Made() = default;
    };
    Quaternion(Made, double x, double y, double z, double w);

    Quaternion(const Quaternion&) = delete;
    Quaternion& operator=(const Quaternion&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double w() const { return w_; }

    QuaternionEuler euler;
    bool ignore_euler = false;

    // Each returns the component's value after its callback.
    double set_x(double value);
    double set_y(double value);
    double set_z(double value);
    double set_w(double value);

    Quaternion& set(double x, double y, double z, double w);
    void set_xyzw(double x, double y, double z, double w);
    void set_xyz(double x, double y, double z);
    Quaternion& copy(const Quaternion& q);
    Quaternion& fromArray(const DoubleArray& a);
    DoubleArray toArray() const;
    double dot(const Quaternion& q) const;
    double lengthSq() const;
    double length() const;
    bool equals(const Quaternion& q) const;
    QuaternionPtr clone() const;

    Quaternion& setFromEuler(const Vector& v, int32_t order = 0);
    Quaternion& setFromAxisAngle(const Vector& axis, double angle);
    Quaternion& setFromRotationMatrix(const Matrix& m);
    Quaternion& multiplyQuaternions(const Quaternion& a, const Quaternion& b);
    Quaternion& multiply(const Quaternion& q);
    Quaternion& addQuaternions(const Quaternion& a, const Quaternion& b);
    Quaternion& add(const Quaternion& q);
    Quaternion& multiplyScalar(double s);
    Quaternion& conjugate();
    Quaternion& normalize();
    Quaternion& inverse();
    Quaternion& slerp(const Quaternion& q, double t);

    void update_euler();
    VectorPtr toeuler() const;
    std::string toString() const;

    static QuaternionPtr Add(const Quaternion& a, const Quaternion& b);
    static QuaternionPtr Multiply(const Quaternion& a, const Quaternion& b);
    static QuaternionPtr MultiplyScalar(const Quaternion& q, double s);
    static QuaternionPtr Slerp(const Quaternion& qa, const Quaternion& qb, const QuaternionPtr& qm,
                               double t);
    static double Dot(const Quaternion& a, const Quaternion& b);
    static void Listen(Quaternion& q, const Listener& callback);

  private:
    double component(int i) const;
    template <class Slot>
    double set_component(double& component, const Slot& listener, double value);
    // Writes `count` components (x, y, z[, w]); value(i) is read just before
    // component i is stored.
    template <class Value>
    void grouped_write(int count, Value value);
    void grouped_write(double x, double y, double z, double w);

    double x_;
    double y_;
    double z_;
    double w_;
};

}  // namespace pigment
