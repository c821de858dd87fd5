/*
 * Implements the matrix's arithmetic on its column-major `elements`. Builders take row-major
 * values and transpose them on the way in. Products, transposition and inversion first read all
 * sixteen entries into an `Entries` snapshot, so the receiver may also be an operand. Inversion is
 * the adjugate built from `cofactor`, scaled by the reciprocal determinant. The single-precision
 * copy lives in `floats_` until `float_copy` makes the buffer; after that `refresh_floats` writes
 * into the buffer instead.
 */
#include "render/Matrix.h"

#include "platform/api/Debug.h"
#include "platform/buffers/Element.h"
#include "platform/buffers/Float32Array.h"
#include "platform/text/Number.h"
#include "render/MatrixMath.h"

namespace pigment {

namespace {

using loom::api::buffers::Float32Array;

// The sixteen entries of a matrix, read once; at(r, c) counts from 0.
using Entries = detail::Entries16;

// Expands along the first row of the 3x3 matrix whose rows are (a, b, c), (d, e, f) and (g, h, i).
double det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The signed determinant of the minor without row `row` and column `col`.
double cofactor(const Entries& m, int row, int col) {
    // The minor is gathered row by row, skipping `row` and `col`: for row 3, column 0 it holds
    // rows 0 to 2 of columns 1 to 3.
    double minor[9];
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row) continue;
        for (int c = 0; c < 4; ++c) {
            if (c != col) minor[n++] = m.at(r, c);
        }
    }
    double d = det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7],
                    minor[8]);
    // The sign is (-1)^(row+col), so cofactor(m, 0, 1) is the negated minor.
    return (row + col) % 2 == 0 ? d : -d;
}

// Writes the inverse of `source` (read first, so it may be `target`'s own
// entries) into `target`; the identity and a message when it is singular.
void invert_into(Matrix& target, const DoubleArray& source) {
    Entries s = Entries::of(source);
    // Target row r, column c gets the source's cofactor at (c, r): the transposed cofactor matrix,
    // which is the adjugate.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            target.elements.set(static_cast<size_t>(c * 4 + r), cofactor(s, c, r));
    }
    const DoubleArray& e = target.elements;
    // Expands down the source's first column: s.v[0..3] are its rows 0 to 3, and adjugate entries
    // 0, 4, 8 and 12 are their cofactors. Only an exactly zero determinant counts as singular.
    double det = s.v[0] * e.get(0) + s.v[1] * e.get(4) + s.v[2] * e.get(8) + s.v[3] * e.get(12);
    if (det == 0) {
        loom::api::Debug::trace(
            "Matrix.getInverse: cant invert matrix, determinant is 0",
            loom::api::TracePosition{"Matrix", 697, "pigment.Matrix", "getInverse"});
        target.identity();
        return;
    }
    target.multiplyScalar(1 / det);
}

}  // namespace

// The buffer does not exist yet, so refresh_floats fills `floats_`, which float_copy later seeds
// the buffer from.
Matrix::Matrix(Made, const double (&rows)[16]) {
    set(rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8], rows[9],
        rows[10], rows[11], rows[12], rows[13], rows[14], rows[15]);
    refresh_floats();
}

MatrixPtr Matrix::create() {
    return from_rows({});
}

MatrixPtr Matrix::from_rows(std::initializer_list<double> given) {
    double rows[16];
    // Indices 0, 5, 10 and 15 are the diagonal in both row and column order, so this is the
    // identity. Given values then replace it from the start: create(2, 3) changes only n11 and
    // n12.
    for (size_t i = 0; i < 16; ++i) rows[i] = i % 5 == 0 ? 1.0 : 0.0;
    size_t i = 0;
    for (double v : given) rows[i++] = v;
    return std::make_shared<Matrix>(Made(), rows);
}

Matrix& Matrix::set(double n11, double n12, double n13, double n14, double n21, double n22,
                    double n23, double n24, double n31, double n32, double n33, double n34,
                    double n41, double n42, double n43, double n44) {
    // Turns the row-major arguments into column order: n12 (row 1, column 2) lands at entry 4.
    // set16 lengthens a short `elements` to sixteen.
    const double columns[16] = {n11, n21, n31, n41, n12, n22, n32, n42,
                                n13, n23, n33, n43, n14, n24, n34, n44};
    elements.set16(columns);
    return *this;
}

void Matrix::refresh_floats() {
    // Once the buffer exists it is the only copy written, and `floats_` goes stale.
    if (float32array_) {
        for (int32_t i = 0; i < 16; ++i)
            Float32Array::set(*float32array_, i, e(static_cast<size_t>(i)));
    } else {
        for (size_t i = 0; i < 16; ++i) floats_[i] = loom::api::buffers::to_float(e(i));
    }
}

const Float32ArrayPtr& Matrix::float32array() {
    float_copy();
    refresh_floats();
    return float32array_;
}

const Float32ArrayPtr& Matrix::float_copy() const {
    // Made at most once, from `floats_` as last refreshed; every later call returns the same
    // buffer.
    if (!float32array_) {
        float32array_ = Float32Array::create(16);
        for (int32_t i = 0; i < 16; ++i) Float32Array::set(*float32array_, i, floats_[i]);
    }
    return float32array_;
}

Matrix& Matrix::identity() {
    return set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix& Matrix::copy(const Matrix& source) {
    Entries::of(source.elements).store(elements);
    return *this;
}

MatrixPtr Matrix::clone() const {
    // Passes the entries row by row (0, 4, 8, 12 is row 1), as create expects, so the clone has
    // equal entries and its own float copy.
    return create(e(0), e(4), e(8), e(12), e(1), e(5), e(9), e(13), e(2), e(6), e(10), e(14), e(3),
                  e(7), e(11), e(15));
}

Matrix& Matrix::copyPosition(const Matrix& source) {
    elements.set(12, source.e(12));
    elements.set(13, source.e(13));
    elements.set(14, source.e(14));
    return *this;
}

Matrix& Matrix::setPosition(const Vector& v) {
    elements.set(12, v.x());
    elements.set(13, v.y());
    elements.set(14, v.z());
    return *this;
}

VectorPtr Matrix::getPosition() const {
    // Positions get w = 1 and the axis directions below get w = 0. Each axis is a column: right is
    // column 1, up is column 2 and backward is column 3. Left, down and forward are their
    // negations.
    return Vector::create(e(12), e(13), e(14), 1);
}
VectorPtr Matrix::right() const {
    return Vector::create(e(0), e(1), e(2), 0);
}
VectorPtr Matrix::left() const {
    return Vector::create(-e(0), -e(1), -e(2), 0);
}
VectorPtr Matrix::up() const {
    return Vector::create(e(4), e(5), e(6), 0);
}
VectorPtr Matrix::down() const {
    return Vector::create(-e(4), -e(5), -e(6), 0);
}
VectorPtr Matrix::backward() const {
    return Vector::create(e(8), e(9), e(10), 0);
}
VectorPtr Matrix::forward() const {
    return Vector::create(-e(8), -e(9), -e(10), 0);
}

double Matrix::determinant() const {
    Entries m = Entries::of(elements);
    double sum = 0;
    // A Laplace expansion along the last row, index 3.
    for (int c = 0; c < 4; ++c) sum += m.at(3, c) * cofactor(m, 3, c);
    return sum;
}

Matrix& Matrix::transpose() {
    Entries m = Entries::of(elements);
    // Each pair is an entry and its mirror across the diagonal, e.g. 1 (row 2, column 1) and 4
    // (row 1, column 2). Values come from the snapshot, so the first write of a pair cannot feed
    // the second.
    const size_t pairs[6][2] = {{1, 4}, {2, 8}, {6, 9}, {3, 12}, {7, 13}, {11, 14}};
    for (const auto& p : pairs) {
        elements.set(p[0], m.v[p[1]]);
        elements.set(p[1], m.v[p[0]]);
    }
    return *this;
}

Matrix& Matrix::multiply(const Matrix& b) {
    return multiplyMatrices(*this, b);
}

Matrix& Matrix::multiplyMatrices(const Matrix& a, const Matrix& b) {
    Entries::product(Entries::of(a.elements), Entries::of(b.elements)).store(elements);
    return *this;
}

Matrix& Matrix::multiplyToArray(const Matrix& a, const Matrix& b, DoubleArray& list) {
    multiplyMatrices(a, b);
    // `list` also gets the product in column order and is lengthened to sixteen when shorter.
    for (size_t i = 0; i < 16; ++i) list.set(i, e(i));
    return *this;
}

Matrix& Matrix::multiplyScalar(double s) {
    for (size_t i = 0; i < 16; ++i) elements.set(i, e(i) * s);
    return *this;
}

DoubleArray& Matrix::multiplyVector3Array(DoubleArray& list) const {
    size_t length = list.size();
    // Treats `list` as packed x, y, z triples. Each triple is a point with w = 1, divided by its
    // resulting w; a w of 0 gives infinite or NaN coordinates. A trailing partial triple reads its
    // missing values as 0, and the writes lengthen the list: length 4 becomes 6.
    for (size_t i = 0; i < length; i += 3) {
        double x = list.get(i), y = list.get(i + 1), z = list.get(i + 2);
        double d = 1 / (e(3) * x + e(7) * y + e(11) * z + e(15));
        list.set(i, (e(0) * x + e(4) * y + e(8) * z + e(12)) * d);
        list.set(i + 1, (e(1) * x + e(5) * y + e(9) * z + e(13)) * d);
        list.set(i + 2, (e(2) * x + e(6) * y + e(10) * z + e(14)) * d);
    }
    return list;
}

Matrix& Matrix::scale(const Vector& v) {
    // Scales columns 1, 2 and 3 in all four rows; the translation column is untouched.
    for (size_t i = 0; i < 4; ++i) {
        elements.set(i, e(i) * v.x());
        elements.set(i + 4, e(i + 4) * v.y());
        elements.set(i + 8, e(i + 8) * v.z());
    }
    return *this;
}

Matrix& Matrix::getInverse(const Matrix& source) {
    invert_into(*this, source.elements);
    return *this;
}

MatrixPtr Matrix::inverse() const {
    // Cloned only to get a matrix to write into; invert_into overwrites every entry from this
    // matrix's entries.
    MatrixPtr result = clone();
    invert_into(*result, elements);
    return result;
}

DoubleArray Matrix::toArray() const {
    DoubleArray out;
    // Always sixteen entries; a short `elements` gives zeros for the missing ones.
    for (size_t i = 0; i < 16; ++i) out.set(i, e(i));
    return out;
}

void Matrix::fromArray(const DoubleArray& list) {
    // Replaces the entries wholesale, length included, without refreshing the float copy.
    elements = list;
}

DoubleArray Matrix::flattenToArray() const {
    return toArray();
}

DoubleArray& Matrix::flattenToArray(DoubleArray& list) const {
    for (size_t i = 0; i < 16; ++i) list.set(i, e(i));
    return list;
}

DoubleArray& Matrix::flattenToArrayOffset(DoubleArray& list, int32_t offset) const {
    for (int64_t i = 0; i < 16; ++i) {
        // Computed in 64 bits, and negative positions are skipped: an offset of -2 drops entries 0
        // and 1.
        int64_t at = static_cast<int64_t>(offset) + i;
        if (at >= 0) list.set(static_cast<size_t>(at), e(static_cast<size_t>(i)));
    }
    return list;
}

std::string Matrix::toString() const {
    std::string out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Labels give the row, then the column, from 1, unlike the header's M names. Entry c*4
            // + r is row r, column c.
            out += c == 0 ? "{ " : ", ";
            out += std::to_string(r + 1) + std::to_string(c + 1) + ":";
            // Truncated toward zero to three decimals.
            double entry = e(static_cast<size_t>(c * 4 + r));
            // For example, 1.23456 becomes 1234, then 1.234.
            out += loom::text::number(loom::text::to_int32(entry * 1000) / 1000.0);
        }
        out += r < 3 ? " }, " : " }";
    }
    return out;
}

}  // namespace pigment
