#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/buffers/ArrayBufferView.h"
#include "render/DoubleArray.h"
#include "render/MatrixTransform.h"
#include "render/Quaternion.h"
#include "render/Vector.h"

namespace pigment {

class Matrix;
using MatrixPtr = std::shared_ptr<Matrix>;
using Float32ArrayPtr = std::shared_ptr<loom::api::buffers::ArrayBufferView>;

// A 4x4 matrix of doubles applied to column vectors, shared by identity.
//
// Three index conventions meet here:
// - `elements` is stored column by column: row R, column C (from 1) is entry
//   (C-1)*4 + (R-1), so the translation is entries 12, 13 and 14;
// - create() and set() take their sixteen values row by row;
// - M<a><b> names column a, row b: M12 is entry 1, which is row 2, column 1.
//
// Entries missing from a short `elements` (only fromArray makes one) read as
// 0 and a write past the end lengthens it. Nothing is notified of a change;
// the single-precision copy is refreshed only by float32array().
class Matrix {
  public:
    // Only this class can make the token: the matrix and its count share one allocation.
    class Made {
        friend class Matrix;
        Made() = default;
    };
    Matrix(Made, const double (&rows)[16]);

    // The identity.
    static MatrixPtr create();
    // Up to sixteen values row by row; the missing ones are the identity's.
    template <class... Values>
    requires(sizeof...(Values) >= 1 && sizeof...(Values) <= 16 &&
             (std::convertible_to<Values, double> && ...)) static MatrixPtr create(Values... rows) {
        return from_rows({static_cast<double>(rows)...});
    }

    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    DoubleArray elements;

    Matrix& set(double n11, double n12, double n13, double n14, double n21, double n22, double n23,
                double n24, double n31, double n32, double n33, double n34, double n41, double n42,
                double n43, double n44);

    double get_M11() const { return elements.get(0); }
    double get_M12() const { return elements.get(1); }
    double get_M13() const { return elements.get(2); }
    double get_M14() const { return elements.get(3); }
    double get_M21() const { return elements.get(4); }
    double get_M22() const { return elements.get(5); }
    double get_M23() const { return elements.get(6); }
    double get_M24() const { return elements.get(7); }
    double get_M31() const { return elements.get(8); }
    double get_M32() const { return elements.get(9); }
    double get_M33() const { return elements.get(10); }
    double get_M34() const { return elements.get(11); }
    double get_M41() const { return elements.get(12); }
    double get_M42() const { return elements.get(13); }
    double get_M43() const { return elements.get(14); }
    double get_M44() const { return elements.get(15); }
    double set_M11(double v) { return put(0, v); }
    double set_M12(double v) { return put(1, v); }
    double set_M13(double v) { return put(2, v); }
    double set_M14(double v) { return put(3, v); }
    double set_M21(double v) { return put(4, v); }
    double set_M22(double v) { return put(5, v); }
    double set_M23(double v) { return put(6, v); }
    double set_M24(double v) { return put(7, v); }
    double set_M31(double v) { return put(8, v); }
    double set_M32(double v) { return put(9, v); }
    double set_M33(double v) { return put(10, v); }
    double set_M34(double v) { return put(11, v); }
    double set_M41(double v) { return put(12, v); }
    double set_M42(double v) { return put(13, v); }
    double set_M43(double v) { return put(14, v); }
    double set_M44(double v) { return put(15, v); }

    // Refreshes the single-precision copy and returns it: the same buffer on
    // every call, the one the matrix was made with.
    const Float32ArrayPtr& float32array();
    // The single-precision copy as last refreshed.
    const Float32ArrayPtr& float_copy() const;
    // Refreshes the single-precision copy without handing it out.
    void refresh_floats();

    Matrix& identity();
    Matrix& copy(const Matrix& source);
    MatrixPtr clone() const;
    Matrix& copyPosition(const Matrix& source);
    Matrix& setPosition(const Vector& v);
    VectorPtr getPosition() const;
    VectorPtr right() const;
    VectorPtr left() const;
    VectorPtr up() const;
    VectorPtr down() const;
    VectorPtr backward() const;
    VectorPtr forward() const;

    double determinant() const;
    Matrix& transpose();
    // Products read every input before writing, so either operand may be
    // the receiver itself.
    Matrix& multiply(const Matrix& b);
    Matrix& multiplyMatrices(const Matrix& a, const Matrix& b);
    Matrix& multiplyToArray(const Matrix& a, const Matrix& b, DoubleArray& list);
    Matrix& multiplyScalar(double s);
    DoubleArray& multiplyVector3Array(DoubleArray& list) const;
    Matrix& scale(const Vector& v);
    // A singular source logs a message and gives the identity.
    Matrix& getInverse(const Matrix& source);
    MatrixPtr inverse() const;

    DoubleArray toArray() const;
    void fromArray(const DoubleArray& list);
    DoubleArray flattenToArray() const;
    DoubleArray& flattenToArray(DoubleArray& list) const;
    DoubleArray& flattenToArrayOffset(DoubleArray& list, int32_t offset) const;
    std::string toString() const;

    // Builders; angles in radians except make2D's rotation and
    // makePerspective's field of view, which are in degrees.
    Matrix& makeTranslation(double x, double y, double z);
    Matrix& makeScale(double x, double y, double z);
    Matrix& makeRotationX(double theta);
    Matrix& makeRotationY(double theta);
    Matrix& makeRotationZ(double theta);
    Matrix& makeRotationAxis(const Vector& axis, double angle);
    Matrix& makeRotationFromEuler(const Vector& v, int32_t order = 0);
    Matrix& makeRotationFromQuaternion(const Quaternion& q);
    Matrix& make2D(double x, double y, double scale = 1, double rotation = 0);
    Matrix& makeFrustum(double left, double right, double bottom, double top, double near,
                        double far);
    Matrix& makePerspective(double fov, double aspect, double near, double far);
    Matrix& makeOrthographic(double left, double right, double top, double bottom, double near,
                             double far);
    Matrix& lookAt(const Vector& target, const Vector& eye, const Vector& up);
    Matrix& extractRotation(const Matrix& m);
    double getMaxScaleOnAxis() const;
    Matrix& compose(const Vector& position, const Quaternion& quaternion, const Vector& scale);
    Matrix& compose_with_origin(const Vector& position, const Vector& origin,
                                const Quaternion& quaternion, const Vector& scale);
    // Fills the given objects (new ones for those that are null) and returns
    // this matrix's one decomposition record; the entries are not changed.
    MatrixTransformPtr decompose(const VectorPtr& position = nullptr,
                                 const QuaternionPtr& quaternion = nullptr,
                                 const VectorPtr& scale = nullptr);

  private:
    static MatrixPtr from_rows(std::initializer_list<double> given);

    double e(size_t i) const { return elements.get(i); }
    double put(size_t i, double v) {
        elements.set(i, v);
        return v;
    }

    // The single-precision copy lives here until someone asks for its buffer,
    // which is then made from it and takes its place: most matrices are never
    // uploaded.
    float floats_[16];
    mutable Float32ArrayPtr float32array_;
    MatrixTransformPtr transform_;
};

}  // namespace pigment
