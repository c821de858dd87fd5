/*
 * Checks the core of pigment::Matrix: sixteen doubles stored column by column while the
 * constructor and set take row-major arguments, plus the accessors, inverses, products, element
 * arrays, float buffer and text built on that layout. counting makes the matrix whose row-major
 * entries are 1 to 16, so every value read back names its own row and column. TraceLog routes the
 * platform trace output into a list, so a test can count the messages a singular inverse produces.
 * Several tests pass element arrays shorter or longer than sixteen and pin what each method then
 * reads, pads or keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "platform/text/Number.h"
#include "render/Matrix.h"

namespace {

using loom::api::buffers::Float32Array;
using pigment::DoubleArray;
using pigment::Matrix;
using pigment::MatrixPtr;
using pigment::Vector;
using pigment::VectorPtr;

// Zero-based, stored element 4·column + row holds 4·row + column + 1, so a transposed read shows
// up as a swapped value.
MatrixPtr counting() {
    return Matrix::create(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

DoubleArray values(std::initializer_list<double> v) {
    return DoubleArray(v);
}

// Reads through Float32Array::get up to the buffer's own length, so the result shows what the
// buffer holds, not the matrix's elements.
std::vector<float> floats(const pigment::Float32ArrayPtr& buffer) {
    std::vector<float> out;
    for (int32_t i = 0; i < buffer->length; ++i)
        out.push_back(static_cast<float>(Float32Array::get(*buffer, i)));
    return out;
}

// The diagonal entries 0, 5, 10 and 15 are the indices divisible by 5.
void expect_identity(const Matrix& m, double tol = 0) {
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(m.elements.get(i), i % 5 == 0 ? 1 : 0, tol) << "entry " << i;
}

// Collects what reaches the trace output.
struct TraceLog {
    std::vector<std::pair<std::string, loom::api::TracePosition>> lines;
    // Installs a callback through Debug::set_trace that appends each message with its position, so
    // only traces made after construction are collected.
    TraceLog() {
        loom::api::Debug::set_trace(
            [this](const std::string& m, const loom::api::TracePosition& p) {
                lines.emplace_back(m, p);
            });
    }
};

TEST(Matrix, ConstructorTakesRowsAndStoresColumns) {
    MatrixPtr identity = Matrix::create();
    EXPECT_EQ(identity->elements, values({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(identity->determinant(), 1);

    MatrixPtr m = counting();
    // The first stored column is the first entry of each constructor row: 1, 5, 9, 13.
    EXPECT_EQ(m->elements, values({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    EXPECT_EQ(m->toArray(), m->elements);
    // toString prints row by row with row-then-column labels, so its first group is the first
    // constructor row 1 to 4, while get_M12 below reads 5.
    EXPECT_EQ(m->toString().rfind("{ 11:1, 12:2, 13:3, 14:4 }, { 21:5", 0), 0u);

    // Missing values are the identity's.
    EXPECT_EQ(Matrix::create(2, 3, 4, 5)->elements,
              values({2, 0, 0, 0, 3, 1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1}));

    // set takes row-major arguments like the constructor, so counting backwards is stored in this
    // reversed column order.
    m->set(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    EXPECT_EQ(m->elements, values({16, 12, 8, 4, 15, 11, 7, 3, 14, 10, 6, 2, 13, 9, 5, 1}));
}

TEST(Matrix, ElementNamesGiveTheColumnFirst) {
    MatrixPtr m = counting();  // row r, column c holds (r-1)*4 + c
    EXPECT_EQ(m->get_M12(), 5);
    EXPECT_EQ(m->get_M21(), 2);
    const double got[16] = {m->get_M11(), m->get_M12(), m->get_M13(), m->get_M14(),
                            m->get_M21(), m->get_M22(), m->get_M23(), m->get_M24(),
                            m->get_M31(), m->get_M32(), m->get_M33(), m->get_M34(),
                            m->get_M41(), m->get_M42(), m->get_M43(), m->get_M44()};
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            // M<a><b> is column a, row b.
            EXPECT_EQ(got[(a - 1) * 4 + (b - 1)], (b - 1) * 4 + a) << "M" << a << b;
        }
    }
    // Setters return the value written; M41 is column 4, row 1, entry 12, and M23 is column 2, row
    // 3, entry 6.
    EXPECT_EQ(m->set_M41(-7), -7);
    EXPECT_EQ(m->elements.get(12), -7);
    EXPECT_EQ(m->set_M23(-8), -8);
    EXPECT_EQ(m->elements.get(6), -8);
}

TEST(Matrix, PositionAndDirections) {
    MatrixPtr m = Matrix::create()->makeTranslation(7, 8, 9).clone();
    // The position comes from entries 12 to 14 with w 1, unlike the direction helpers below, whose
    // w is 0.
    VectorPtr p = m->getPosition();
    EXPECT_EQ(p->toString(), "{ x:7, y:8, z:9 }");
    EXPECT_EQ(p->w, 1);

    MatrixPtr id = Matrix::create();
    // right, up and backward are the first three columns; left, down and forward are their
    // negations, so zero components print as −0.
    EXPECT_EQ(id->right()->toString(), "{ x:1, y:0, z:0 }");
    EXPECT_EQ(id->left()->toString(), "{ x:-1, y:-0, z:-0 }");
    EXPECT_EQ(id->up()->toString(), "{ x:0, y:1, z:0 }");
    EXPECT_EQ(id->down()->toString(), "{ x:-0, y:-1, z:-0 }");
    EXPECT_EQ(id->backward()->toString(), "{ x:0, y:0, z:1 }");
    EXPECT_EQ(id->forward()->toString(), "{ x:-0, y:-0, z:-1 }");
    EXPECT_EQ(id->left()->w, 0);

    MatrixPtr c = counting();
    EXPECT_EQ(c->right()->toString(), "{ x:1, y:5, z:9 }");
    // Only entries 12 to 14 change; entry 15 keeps 16.
    c->setPosition(*Vector::create(-1, -2, -3));
    EXPECT_EQ(c->elements, values({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, -1, -2, -3, 16}));
    // copyPosition takes just those three entries from c, keeping the receiver's rotation block
    // and entry 15.
    id->copyPosition(*c);
    EXPECT_EQ(id->elements, values({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}));
}

TEST(Matrix, SingularInverseLogsOnceAndGivesTheIdentity) {
    TraceLog trace;
    // The second row is all zero, so the determinant is 0.
    MatrixPtr singular = Matrix::create(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 1, 1, 1);
    DoubleArray before = singular->elements;

    // inverse builds a new matrix and leaves the receiver as it was; on a zero determinant the
    // result is the identity.
    MatrixPtr fresh = singular->inverse();
    expect_identity(*fresh);
    EXPECT_EQ(singular->elements, before);

    MatrixPtr target = counting();
    // getInverse writes into the receiver and returns it, so counting is replaced by the identity.
    EXPECT_EQ(&target->getInverse(*singular), target.get());
    expect_identity(*target);

    // One trace line per singular inversion.
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0].first, "Matrix.getInverse: cant invert matrix, determinant is 0");
    EXPECT_EQ(trace.lines[1].second.file, "Matrix");
    EXPECT_EQ(trace.lines[1].second.line, 697);
    EXPECT_EQ(trace.lines[1].second.class_name, "pigment.Matrix");
    EXPECT_EQ(trace.lines[1].second.method, "getInverse");
}

TEST(Matrix, InverseOfItselfAndProducts) {
    TraceLog trace;
    // The last row is (0, 0, 0, 1), so the determinant reduces to the 3×3 block: 2·(3·4 − 0·1) − 0
    // + 1·(1·1 − 3·0) = 25.
    MatrixPtr m = Matrix::create(2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 0, 0, 0, 1);
    MatrixPtr former = m->clone();
    EXPECT_EQ(former->determinant(), 2 * 12 - 0 + 1 * 1);
    // The source is also the receiver; the product with the saved copy shows the inversion still
    // holds.
    m->getInverse(*m);
    MatrixPtr product = Matrix::create();
    product->multiplyMatrices(*m, *former);
    expect_identity(*product, 1e-15);
    EXPECT_TRUE(trace.lines.empty());

    MatrixPtr inv = former->inverse();
    // The in-place and new-matrix inverses are bit-identical.
    EXPECT_EQ(inv->elements, m->elements);

    // Products read every input first, so the receiver may be an operand.
    MatrixPtr a = counting();
    // counting squared: row 1 by column 1 is 1·1 + 2·5 + 3·9 + 4·13 = 90.
    MatrixPtr expected = Matrix::create(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440,
                                        426, 484, 542, 600);
    MatrixPtr b = counting();
    EXPECT_EQ(a->multiply(*a).elements, expected->elements);
    EXPECT_EQ(b->multiplyMatrices(*b, *b).elements, expected->elements);

    // Column vectors: T·S scales first, then moves.
    MatrixPtr ts = Matrix::create()->makeTranslation(1, 2, 3).clone();
    ts->multiply(*Matrix::create()->makeScale(2, 2, 2).clone());
    // The offset stays 1, 2, 3 because S acts on the point before T adds it.
    EXPECT_EQ(ts->elements, values({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));

    // The two-entry list grows to hold all sixteen products, here counting's own entries.
    DoubleArray list{9, 9};
    Matrix::create()->multiplyToArray(*counting(), *Matrix::create(), list);
    EXPECT_EQ(list, counting()->elements);
}

TEST(Matrix, ScaleTransposeAndScalar) {
    MatrixPtr m = Matrix::create();
    m->scale(*Vector::create(2, 3, 4));
    EXPECT_EQ(m->elements, values({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));

    MatrixPtr t = Matrix::create()->makeTranslation(5, 6, 7).clone();
    t->scale(*Vector::create(2, 3, 4));
    // The diagonal is scaled and the translation 5, 6, 7 is left as it was.
    EXPECT_EQ(t->elements, values({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}));

    MatrixPtr c = counting();
    c->transpose();
    // Transposing turns the stored order back into the row-major argument order 1 to 16.
    EXPECT_EQ(c->elements, values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    c->multiplyScalar(-1);
    EXPECT_EQ(c->elements.get(15), -16);
}

TEST(Matrix, ShortAndLongElementArrays) {
    MatrixPtr m = counting();
    // fromArray keeps the array's length: four values leave a four-entry matrix, and the readers
    // below take the missing entries as 0.
    m->fromArray(values({1, 2, 3, 4}));
    EXPECT_EQ(m->elements.size(), 4u);
    EXPECT_EQ(m->determinant(), 0);
    EXPECT_EQ(m->get_M44(), 0);
    EXPECT_EQ(m->toString(),
              "{ 11:1, 12:0, 13:0, 14:0 }, { 21:2, 22:0, 23:0, 24:0 }, "
              "{ 31:3, 32:0, 33:0, 34:0 }, { 41:4, 42:0, 43:0, 44:0 }");
    // The float buffer always has sixteen entries, padded with 0 past the stored four.
    EXPECT_EQ(floats(m->float32array()),
              (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    MatrixPtr product = Matrix::create();
    product->multiplyMatrices(*m, *Matrix::create());
    // The product writes all sixteen entries, so the short input comes back padded.
    EXPECT_EQ(product->elements, values({1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    MatrixPtr copy = Matrix::create();
    copy->copy(*m);
    EXPECT_EQ(copy->elements, product->elements);

    // Writing entry 15 grows the array, filling entries 4 to 14 with 0.
    m->set_M44(9);
    EXPECT_EQ(m->elements, values({1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));

    DoubleArray source =
        values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    m->fromArray(source);
    source.set(0, 99);  // the matrix keeps its own copy
    EXPECT_EQ(m->elements.size(), 20u);
    EXPECT_EQ(m->elements.get(0), 1);
    // toArray returns only the first sixteen; stored as 1 to 16, they read as counting transposed.
    EXPECT_EQ(m->toArray(), counting()->transpose().elements);
    m->identity();
    EXPECT_EQ(m->elements.get(19), 20);  // entries past 15 take part in nothing
    // clone copies only the first sixteen entries.
    EXPECT_EQ(m->clone()->elements.size(), 16u);
}

TEST(Matrix, FloatCopyIsOneBufferRefreshedOnlyOnRequest) {
    MatrixPtr m = counting();
    pigment::Float32ArrayPtr buffer = m->float32array();
    // Each call returns the same buffer object, refilled from the elements at that call.
    EXPECT_EQ(m->float32array(), buffer);
    EXPECT_EQ(buffer->length, 16);
    EXPECT_EQ(floats(buffer),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    m->set_M11(0.1);
    EXPECT_EQ(Float32Array::get(*buffer, 0), 1);
    m->float32array();
    // The buffer holds 0.1 as the nearest float, hence the comparison with 0.1f widened to double.
    EXPECT_EQ(Float32Array::get(*buffer, 0), static_cast<double>(0.1f));

    // A new matrix's copy holds the values it was made with: for inverse, the
    // receiver's.
    TraceLog trace;
    MatrixPtr scale = Matrix::create()->makeScale(2, 4, 8).clone();
    MatrixPtr inv = scale->inverse();
    EXPECT_EQ(inv->elements.get(0), 0.5);
    // The inverse's buffer still holds 2, the value before inversion; float_copy reads the buffer
    // without refilling it.
    EXPECT_EQ(Float32Array::get(*inv->float_copy(), 0), 2);
    // Each matrix owns a separate buffer.
    EXPECT_NE(inv->float_copy(), scale->float_copy());
}

TEST(Matrix, FlattenAndTransformArrays) {
    MatrixPtr m = counting();
    EXPECT_EQ(m->flattenToArray(), m->elements);

    DoubleArray three{7, 7, 7};
    // Given an array, the elements are written into it and that same array is returned, growing
    // three entries to sixteen.
    EXPECT_EQ(&m->flattenToArray(three), &three);
    EXPECT_EQ(three, m->elements);

    DoubleArray longer{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42};
    m->flattenToArray(longer);
    EXPECT_EQ(longer.size(), 17u);
    // Entries past 15 in a longer array are kept.
    EXPECT_EQ(longer.get(16), 42);

    DoubleArray empty;
    // An offset of 4 writes the sixteen elements from index 4 of an empty array, leaving 0 below
    // it and twenty entries in all.
    m->flattenToArrayOffset(empty, 4);
    EXPECT_EQ(empty.size(), 20u);
    EXPECT_EQ(empty.get(3), 0);
    EXPECT_EQ(empty.get(4), 1);
    EXPECT_EQ(empty.get(19), 16);

    DoubleArray dropped;
    // Element i goes to index i − 14; only elements 14 and 15, holding 12 and 16, land at a
    // non-negative index.
    m->flattenToArrayOffset(dropped, -14);
    EXPECT_EQ(dropped, values({12, 16}));

    MatrixPtr t = Matrix::create()->makeTranslation(10, 20, 30).clone();
    DoubleArray points{1, 2, 3, 4};
    EXPECT_EQ(&t->multiplyVector3Array(points), &points);
    // Each triple is transformed in place; the lone trailing 4 reads as (4, 0, 0), so the array
    // grows to six entries.
    EXPECT_EQ(points, values({11, 22, 33, 14, 20, 30}));

    // The perspective divide, without a guard on a zero denominator.
    MatrixPtr p = Matrix::create(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    DoubleArray one{2, 4, 6};
    p->multiplyVector3Array(one);
    // Entry 15 is 2, so w = 2 and (2, 4, 6) is divided down to (1, 2, 3).
    EXPECT_EQ(one, values({1, 2, 3}));
    p->set_M44(0);
    DoubleArray zero{0, 0, 0};
    p->multiplyVector3Array(zero);
    // With entry 15 at 0 the origin gives 0/0, which is NaN.
    EXPECT_TRUE(std::isnan(zero.get(0)));

    DoubleArray none;
    p->multiplyVector3Array(none);
    EXPECT_EQ(none.size(), 0u);
}

TEST(Matrix, TextTruncatesToThreeDecimals) {
    // Five arguments fill the first row and the first entry of the second; the rest are the
    // identity's.
    MatrixPtr m = Matrix::create(0.12345, -0.9999, 2, 1e-4, -1.5e-3);
    // Values are cut toward zero at three decimals, not rounded: −0.9999 prints −0.999, 1e-4
    // prints 0 and −1.5e-3 prints −0.001.
    EXPECT_EQ(m->toString(),
              "{ 11:0.123, 12:-0.999, 13:2, 14:0 }, { 21:-0.001, 22:1, 23:0, 24:0 }, "
              "{ 31:0, 32:0, 33:1, 34:0 }, { 41:0, 42:0, 43:0, 44:1 }");
    EXPECT_EQ(Matrix::create()->toString(),
              "{ 11:1, 12:0, 13:0, 14:0 }, { 21:0, 22:1, 23:0, 24:0 }, "
              "{ 31:0, 32:0, 33:1, 34:0 }, { 41:0, 42:0, 43:0, 44:1 }");
    // Non-finite entries are defined too: they print as 0.
    m->set_M11(std::nan(""));
    EXPECT_EQ(m->toString().rfind("{ 11:0, ", 0), 0u);
}

}  // namespace
