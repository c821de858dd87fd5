// The builders of pigment::Matrix: whole matrices from a few numbers, the
// projections, composition and decomposition.
#include <cmath>

#include "utilities/Maths.h"
#include "render/Matrix.h"
#include "render/MatrixMath.h"

namespace pigment {

namespace {

// The quotient 3.14159265358979 / 180, not the double nearest to π/180.
constexpr double radians_per_degree = kiln::utils::Maths::PI_OVER_180;

// A plain three-double vector that lookAt uses to build its basis before anything is written into
// elements.
struct Direction {
    double x = 0, y = 0, z = 0;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector stays zero.
    Direction normalized() const {
        double len = length();
        // This guard keeps normalized from dividing by zero. A zero vector comes from eye equal to
        // target, or from up parallel to the view direction, and lookAt detects it by testing the
        // length.
        if (len == 0) return {0, 0, 0};
        return {x / len, y / len, z / len};
    }
    static Direction cross(const Direction& a, const Direction& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

// Sums the squares of the three entries starting at first. With first at 0, 4 or 8 this is one
// column's x, y and z, since elements are stored column by column.
double column_length_sq(const DoubleArray& e, size_t first) {
    double a = e.get(first), b = e.get(first + 1), c = e.get(first + 2);
    return a * a + b * b + c * c;
}

double column_length(const DoubleArray& e, size_t first) {
    return std::sqrt(column_length_sq(e, first));
}

}  // namespace

Matrix& Matrix::makeTranslation(double x, double y, double z) {
    return set(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

Matrix& Matrix::makeScale(double x, double y, double z) {
    return set(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

// theta is in radians here and in the other rotation builders, while make2D and makePerspective
// take degrees.
Matrix& Matrix::makeRotationX(double theta) {
    double c = std::cos(theta), s = std::sin(theta);
    return set(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

Matrix& Matrix::makeRotationY(double theta) {
    double c = std::cos(theta), s = std::sin(theta);
    return set(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

Matrix& Matrix::makeRotationZ(double theta) {
    double c = std::cos(theta), s = std::sin(theta);
    return set(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// The axis is used as given and not normalised, so only a unit axis gives a rotation. Example:
// axis (0, 0, 1) and angle π/2 give c = 0, s = 1, t = 1 and a first row of (0, -1, 0), the same as
// makeRotationZ(π/2).
Matrix& Matrix::makeRotationAxis(const Vector& axis, double angle) {
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double x = axis.x(), y = axis.y(), z = axis.z();
    double tx = t * x, ty = t * y;
    return set(tx * x + c, tx * y - s * z, tx * z + s * y, 0,     //
               tx * y + s * z, ty * y + c, ty * z - s * x, 0,     //
               tx * z - s * y, ty * z + s * x, t * z * z + c, 0,  //
               0, 0, 0, 1);
}

// v holds radians and order picks one of six formulas, 0 to 5. Example: v = (0, 0, 0) gives a = c
// = e = 1 and b = d = f = 0, so every case writes the identity rotation.
Matrix& Matrix::makeRotationFromEuler(const Vector& v, int32_t order) {
    double a = std::cos(v.x()), b = std::sin(v.x());
    double c = std::cos(v.y()), d = std::sin(v.y());
    double e = std::cos(v.z()), f = std::sin(v.z());
    // Rows 1 to 3 of the rotation part.
    double r[9];
    bool known = true;
    switch (order) {
        case 0:
            r[0] = c * e, r[1] = -c * f, r[2] = d;
            r[3] = a * f + b * e * d, r[4] = a * e - b * f * d, r[5] = -b * c;
            r[6] = b * f - a * e * d, r[7] = b * e + a * f * d, r[8] = a * c;
            break;
        case 1:
            r[0] = c * e + d * f * b, r[1] = d * e * b - c * f, r[2] = a * d;
            r[3] = a * f, r[4] = a * e, r[5] = -b;
            r[6] = c * f * b - d * e, r[7] = d * f + c * e * b, r[8] = a * c;
            break;
        case 2:
            r[0] = c * e - d * f * b, r[1] = -a * f, r[2] = d * e + c * f * b;
            r[3] = c * f + d * e * b, r[4] = a * e, r[5] = d * f - c * e * b;
            r[6] = -a * d, r[7] = b, r[8] = a * c;
            break;
        case 3:
            r[0] = c * e, r[1] = b * e * d - a * f, r[2] = a * e * d + b * f;
            r[3] = c * f, r[4] = b * f * d + a * e, r[5] = a * f * d - b * e;
            r[6] = -d, r[7] = b * c, r[8] = a * c;
            break;
        case 4:
            r[0] = c * e, r[1] = b * d - a * c * f, r[2] = b * c * f + a * d;
            r[3] = f, r[4] = a * e, r[5] = -b * e;
            r[6] = -d * e, r[7] = a * d * f + b * c, r[8] = a * c - b * d * f;
            break;
        case 5:
            r[0] = c * e, r[1] = -f, r[2] = d * e;
            r[3] = a * c * f + b * d, r[4] = a * e, r[5] = a * d * f - b * c;
            r[6] = b * c * f - a * d, r[7] = b * e, r[8] = b * d * f + a * c;
            break;
        default:
            known = false;  // an unknown order keeps the former rotation part
            break;
    }
    if (known) {
        for (size_t row = 0; row < 3; ++row) {
            // r is laid out row by row and elements column by column, so entry (row, col) goes to
            // col * 4 + row. For example r[2], the first row's third entry, lands at index 8.
            for (size_t col = 0; col < 3; ++col) elements.set(col * 4 + row, r[row * 3 + col]);
        }
    }
    // This runs for every order, known or not: the translation (12 to 14) and the fourth row (3,
    // 7, 11) are cleared and 15 is set to 1, so any former translation is dropped.
    for (size_t i : {3, 7, 11, 12, 13, 14}) elements.set(i, 0);
    elements.set(15, 1);
    return *this;
}

// Replaces all sixteen entries, so any translation held before is cleared.
Matrix& Matrix::makeRotationFromQuaternion(const Quaternion& q) {
    detail::Entries16::rotation(q.x(), q.y(), q.z(), q.w()).store(elements);
    return *this;
}

// rotation is in degrees and scale applies to both axes alike. x and y become the translation,
// while z and the third axis stay as in the identity.
Matrix& Matrix::make2D(double x, double y, double scale, double rotation) {
    double theta = rotation * radians_per_degree;
    double c = std::cos(theta), s = std::sin(theta);
    return set(scale * c, scale * s, 0, x,   //
               -scale * s, scale * c, 0, y,  //
               0, 0, 1, 0,                   //
               0, 0, 0, 1);
}

Matrix& Matrix::makeFrustum(double left, double right, double bottom, double top, double near,
                            double far) {
    // The box between left/right and bottom/top at distance near is mapped to clip space. The last
    // row (0, 0, -1, 0) puts -z into w for the perspective divide.
    double x = 2 * near / (right - left);
    double y = 2 * near / (top - bottom);
    double a = (right + left) / (right - left);
    double b = (top + bottom) / (top - bottom);
    double c = -(far + near) / (far - near);
    double d = near * (-2 * far) / (far - near);
    return set(x, 0, a, 0,  //
               0, y, b, 0,  //
               0, 0, c, d,  //
               0, 0, -1, 0);
}

// fov is the full vertical angle in degrees, and aspect stretches the x extent. Example: fov 90,
// aspect 2 and near 1 give ymax of about 1 (tan 45° up to radians_per_degree's rounding), so x
// runs from -2 to 2 and y from -1 to 1.
Matrix& Matrix::makePerspective(double fov, double aspect, double near, double far) {
    double ymax = near * std::tan(fov * 0.5 * radians_per_degree);
    double ymin = -ymax;
    double xmin = ymin * aspect;
    double xmax = ymax * aspect;
    return makeFrustum(xmin, xmax, ymin, ymax, near, far);
}

// top comes before bottom here, the reverse of makeFrustum. Each axis maps its range onto -1 to 1,
// with z reversed: z = -near goes to -1 and z = -far goes to 1.
Matrix& Matrix::makeOrthographic(double left, double right, double top, double bottom, double near,
                                 double far) {
    double w = right - left, h = top - bottom, p = far - near;
    return set(2 / w, 0, 0, -(right + left) / w,  //
               0, 2 / h, 0, -(top + bottom) / h,  //
               0, 0, -2 / p, -(far + near) / p,   //
               0, 0, 0, 1);
}

// target comes before eye. Only the top three entries of the first three columns are written: z
// points from target to eye, x is up × z and y is z × x. Translation and the fourth row keep their
// former values.
Matrix& Matrix::lookAt(const Vector& target, const Vector& eye, const Vector& up) {
    Direction u{up.x(), up.y(), up.z()};
    Direction z =
        Direction{eye.x() - target.x(), eye.y() - target.y(), eye.z() - target.z()}.normalized();
    // eye equal to target leaves no direction, so z falls back to (0, 0, 1).
    if (z.length() == 0) z.z = 1;
    Direction x = Direction::cross(u, z).normalized();
    // up parallel to z makes the cross product zero. Nudging z.x by 0.0001 tilts z off up so that
    // x gets a direction; z is not normalised again afterwards.
    if (x.length() == 0) {
        z.x += 0.0001;
        x = Direction::cross(u, z).normalized();
    }
    // In the usual case z and x are unit and perpendicular, so y is not normalised.
    Direction y = Direction::cross(z, x);
    const Direction* columns[] = {&x, &y, &z};
    for (size_t c = 0; c < 3; ++c) {
        elements.set(c * 4, columns[c]->x);
        elements.set(c * 4 + 1, columns[c]->y);
        elements.set(c * 4 + 2, columns[c]->z);
    }
    return *this;
}

// Keeps only the direction of m's first three columns by dividing each column by its length. This
// matrix's translation and fourth row are left untouched.
Matrix& Matrix::extractRotation(const Matrix& m) {
    double factors[3];
    for (size_t c = 0; c < 3; ++c) factors[c] = 1 / column_length(m.elements, c * 4);
    double values[12];
    // m is read whole into factors and values before any write, so m may be this matrix itself.
    for (size_t i = 0; i < 12; ++i) values[i] = m.e(i);
    for (size_t c = 0; c < 3; ++c) {
        for (size_t r = 0; r < 3; ++r) elements.set(c * 4 + r, values[c * 4 + r] * factors[c]);
    }
    return *this;
}

double Matrix::getMaxScaleOnAxis() const {
    // p when p > q or p is NaN, so a NaN among the lengths makes the result NaN.
    auto max = [](double p, double q) { return p > q || std::isnan(p) ? p : q; };
    // Squared lengths are compared and the square root is taken once, which picks the same column
    // because sqrt is increasing. Example: column lengths 2, 3 and 1 give squares 4, 9 and 1, and
    // a result of 3.
    double x = column_length_sq(elements, 0), y = column_length_sq(elements, 4),
           z = column_length_sq(elements, 8);
    return std::sqrt(max(x, max(y, z)));
}

// The order matters. makeRotationFromQuaternion rewrites all sixteen entries, including the
// translation, so setPosition must come after it.
Matrix& Matrix::compose(const Vector& position, const Quaternion& quaternion, const Vector& scale) {
    makeRotationFromQuaternion(quaternion);
    this->scale(scale);
    return setPosition(position);
}

Matrix& Matrix::compose_with_origin(const Vector& position, const Vector& origin,
                                    const Quaternion& quaternion, const Vector& scale) {
    makeTranslation(origin.x(), origin.y(), origin.z());
    this->scale(scale);
    // One scratch matrix serves every step: each make call rebuilds it and returns it, just before
    // it is multiplied in.
    MatrixPtr step = create();
    multiply(step->makeRotationFromQuaternion(quaternion));
    multiply(step->makeTranslation(-origin.x(), -origin.y(), -origin.z()));
    multiply(step->makeTranslation(position.x(), position.y(), position.z()));
    return *this;
}

// Splits this matrix into translation, per-column scale and rotation. Objects passed in are filled
// in place, and a null one is replaced by a new object. The transform is kept in transform_ and
// reused on later calls, so holders of an earlier result see the new pointers.
MatrixTransformPtr Matrix::decompose(const VectorPtr& position, const QuaternionPtr& quaternion,
                                     const VectorPtr& scale) {
    // Each scale is a column length. Example: a column (0, 3, 4) gives 5.
    double sx = column_length(elements, 0);
    double sy = column_length(elements, 4);
    double sz = column_length(elements, 8);

    QuaternionPtr rotation = quaternion ? quaternion : Quaternion::create();
    VectorPtr pos = position;
    if (pos) {
        pos->set_x(e(12));
        pos->set_y(e(13));
        pos->set_z(e(14));
    } else {
        pos = Vector::create(e(12), e(13), e(14), 0);
    }
    VectorPtr size = scale;
    if (size) {
        size->set_x(sx);
        size->set_y(sy);
        size->set_z(sz);
    } else {
        size = Vector::create(sx, sy, sz, 0);
    }

    // The rotation is read from a second matrix whose first three columns are divided by sx, sy
    // and sz. This way setFromRotationMatrix reads the entries as a pure rotation.
    MatrixPtr unscaled = create();
    unscaled->elements = elements;
    const double factors[3] = {sx, sy, sz};
    for (size_t c = 0; c < 3; ++c) {
        for (size_t r = 0; r < 3; ++r) {
            size_t i = c * 4 + r;
            unscaled->elements.set(i, unscaled->e(i) / factors[c]);
        }
    }
    // Writes into the caller's quaternion when one was given.
    rotation->setFromRotationMatrix(*unscaled);

    if (transform_) {
        transform_->pos = pos;
        transform_->rotation = rotation;
        transform_->scale = size;
    } else {
        transform_ = MatrixTransform::create(pos, rotation, size);
    }
    return transform_;
}

}  // namespace pigment
