/*
 * Checks the pigment::Matrix builders that overwrite a whole matrix: translation, scale, axis and
 * Euler rotations, 2D transforms, projections, look-at views, composition around a pivot, and
 * decomposition back into position, rotation and scale. Each test builds a matrix, calls one
 * builder and compares the column-major entries with hand-worked values through expect_elements.
 * Where two builders should agree, such as Euler matrices against axis products or quaternion
 * rotations, one is checked against the other. Decomposition is also watched through a CallLog
 * that records the setter callbacks on the objects it fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/Matrix.h"
#include "tests/render/CallLog.h"

namespace {

using cellarnix::test::Call;
using cellarnix::test::CallLog;
using pigment::DoubleArray;
using pigment::Matrix;
using pigment::MatrixPtr;
using pigment::Quaternion;
using pigment::QuaternionPtr;
using pigment::Vector;
using pigment::VectorPtr;

constexpr double pi = 3.141592653589793;

// Fails at once if the lengths differ, so the loop never reads past either array; with the default
// tol of 0 every entry must match exactly, and the streamed index names the entry that differs.
void expect_elements(const Matrix& m, const DoubleArray& expected, double tol = 0) {
    ASSERT_EQ(m.elements.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(m.elements.get(i), expected.get(i), tol) << "entry " << i;
}

// Starts from the identity and right-multiplies each factor in turn, so product({a, b, c}) is
// a·b·c; with column vectors, c acts on a point first.
MatrixPtr product(std::initializer_list<MatrixPtr> factors) {
    MatrixPtr out = Matrix::create();
    for (const auto& f : factors) out->multiply(*f);
    return out;
}

TEST(MatrixBuilders, SimpleBuilders) {
    // Every entry starts as 9, so any entry a builder leaves untouched fails the comparison.
    MatrixPtr m = Matrix::create(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    // The offset lands in entries 12 to 14, the fourth column in column-major storage, and every
    // other entry is reset to the identity's.
    expect_elements(m->makeTranslation(5, 6, 7), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    expect_elements(m->makeScale(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});

    // A quarter turn about z takes the x axis to the y axis.
    m->makeRotationZ(pi / 2);
    // Entry 1 is column 1, row 2, holding sin(π/2); entry 4 is column 2, row 1, holding −sin(π/2).
    EXPECT_NEAR(m->elements.get(1), 1, 1e-15);
    EXPECT_NEAR(m->elements.get(4), -1, 1e-15);
    VectorPtr v = Vector::create(1, 0, 0);
    v->transform(*m);
    EXPECT_NEAR(v->y(), 1, 1e-15);

    // Each axis rotation equals the rotation about that axis.
    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // m is reused, so each single-axis builder call overwrites the previous rotation before the
    // comparison.
    MatrixPtr by_axis = Matrix::create();
    by_axis->makeRotationAxis(*Vector::create(axes[0][0], axes[0][1], axes[0][2]), 0.4);
    expect_elements(*by_axis, m->makeRotationX(0.4).elements, 1e-15);
    by_axis->makeRotationAxis(*Vector::create(axes[1][0], axes[1][1], axes[1][2]), 0.4);
    expect_elements(*by_axis, m->makeRotationY(0.4).elements, 1e-15);
    by_axis->makeRotationAxis(*Vector::create(axes[2][0], axes[2][1], axes[2][2]), 0.4);
    expect_elements(*by_axis, m->makeRotationZ(0.4).elements, 1e-15);
}

TEST(MatrixBuilders, EulerOrdersNameTheProductOfAxisRotations) {
    const double x = 0.3, y = -0.7, z = 1.1;
    auto rx = [&] { return Matrix::create()->makeRotationX(x).clone(); };
    auto ry = [&] { return Matrix::create()->makeRotationY(y).clone(); };
    auto rz = [&] { return Matrix::create()->makeRotationZ(z).clone(); };
    // Order numbers 0 to 5 name the products XYZ, YXZ, ZXY, ZYX, YZX and XZY, in that order.
    MatrixPtr expected[] = {
        product({rx(), ry(), rz()}), product({ry(), rx(), rz()}), product({rz(), rx(), ry()}),
        product({rz(), ry(), rx()}), product({ry(), rz(), rx()}), product({rx(), rz(), ry()}),
    };
    for (int order = 0; order < 6; ++order) {
        // The start is a translation, and the expected products have none, so
        // makeRotationFromEuler must also reset entries 12 to 14.
        MatrixPtr m = Matrix::create()->makeTranslation(1, 2, 3).clone();
        m->makeRotationFromEuler(*Vector::create(x, y, z), order);
        expect_elements(*m, expected[order]->elements, 1e-15);

        // The same rotation as the quaternion of the same order.
        QuaternionPtr q = Quaternion::create();
        q->setFromEuler(*Vector::create(x, y, z), order);
        MatrixPtr from_q = Matrix::create();
        from_q->makeRotationFromQuaternion(*q);
        expect_elements(*m, from_q->elements, 1e-15);
    }

    // An unknown order keeps the rotation part and resets the rest.
    for (int order : {6, -1}) {
        // With counting input, the 3×3 block in entries 0–2, 4–6 and 8–10 is kept as stored,
        // entries 3, 7, 11 and 12–14 become 0, and entry 15 becomes 1.
        MatrixPtr m = Matrix::create(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        m->makeRotationFromEuler(*Vector::create(x, y, z), order);
        expect_elements(*m, {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 0, 0, 0, 1});
    }
}

TEST(MatrixBuilders, Make2D) {
    MatrixPtr m = Matrix::create();
    expect_elements(m->make2D(10, 20), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1});
    // The third argument multiplies both the sine and cosine terms. Entry 4 is +2 and entry 1 is
    // −2, the opposite placement to makeRotationZ, whose entry 1 is +1 at π/2.
    m->make2D(0, 0, 2, 90);
    EXPECT_EQ(m->elements.get(4), 2);
    EXPECT_EQ(m->elements.get(1), -2);
    // The degree factor is 3.14159265358979 / 180, so cos(90°) is not 0.
    const double c = 2 * std::cos(90 * 0.017453292519943278);
    // Exact comparisons pin the residue the degree factor leaves, which lies between 3e-15 and
    // 4e-15.
    EXPECT_EQ(m->elements.get(0), c);
    EXPECT_EQ(m->elements.get(5), c);
    EXPECT_GT(c, 3e-15);
    EXPECT_LT(c, 4e-15);
}

TEST(MatrixBuilders, Projections) {
    MatrixPtr o = Matrix::create();
    // Reading the arguments as left, right, top, bottom, near and far: 2/(960−0), 2/(0−640),
    // −2/(−1000−1000) = 0.001, and offsets −(960+0)/960 = −1, −(0+640)/(0−640) = 1 and 0 for z.
    o->makeOrthographic(0, 960, 0, 640, 1000, -1000);
    expect_elements(*o, {2.0 / 960, 0, 0, 0, 0, -2.0 / 640, 0, 0, 0, 0, 0.001, 0, -1, 1, 0, 1});

    MatrixPtr p = Matrix::create();
    p->makePerspective(90, 1, 1, 100);
    // tan(45°) through the degree factor is 0.9999999999999983.
    const double ymax = 0.9999999999999983;
    // With near 1 and aspect 1, x and y both span ±ymax, so entries 0 and 5 are 2/(2·ymax), just
    // above 1.
    EXPECT_EQ(p->elements.get(0), 2 / (ymax - -ymax));
    EXPECT_EQ(p->elements.get(5), 2 / (ymax - -ymax));
    EXPECT_NE(p->elements.get(0), 1);
    EXPECT_NEAR(p->elements.get(0), 1, 1e-14);
    EXPECT_EQ(p->elements.get(8), 0);
    EXPECT_EQ(p->elements.get(9), 0);
    // Near 1 and far 100 give −(100+1)/(100−1) here and −2·100·1/99 in entry 14; entry 11 of −1
    // copies −z into w.
    EXPECT_EQ(p->elements.get(10), -101.0 / 99);
    EXPECT_EQ(p->elements.get(14), -200.0 / 99);
    EXPECT_EQ(p->elements.get(11), -1);
    EXPECT_EQ(p->elements.get(15), 0);

    MatrixPtr f = Matrix::create();
    // Left −1, right 3, bottom −2, top 2, near 1, far 3: 2·1/4 = 0.5 twice, (3−1)/4 = 0.5 in entry
    // 8, 0 in entry 9, −(3+1)/2 = −2 and −2·3·1/2 = −3.
    f->makeFrustum(-1, 3, -2, 2, 1, 3);
    expect_elements(*f, {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0.5, 0, -2, -1, 0, 0, -3, 0});

    // Equal planes divide by zero without a check.
    o->makeOrthographic(1, 1, 0, 1, 0, 1);
    // 2/(1 − 1) is 2/0, which IEEE doubles make +∞.
    EXPECT_TRUE(std::isinf(o->elements.get(0)));
}

TEST(MatrixBuilders, LookAt) {
    // The translation is set first so each lookAt can be seen to write only the rotation block;
    // entries 12 to 14 stay 4, 5, 6.
    MatrixPtr m = Matrix::create()->makeTranslation(4, 5, 6).clone();
    VectorPtr up = Vector::create(0, 1, 0);

    // Eye on the target: z falls back to (0, 0, 1).
    m->lookAt(*Vector::create(1, 1, 1), *Vector::create(1, 1, 1), *up);
    // With a zero difference between the two points, the fallback z and up (0, 1, 0) give the
    // identity's axes.
    expect_elements(*m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});

    // Eye straight above: z.x is nudged and the result stays finite.
    m->lookAt(*Vector::create(0, 0, 0), *Vector::create(0, 10, 0), *up);
    for (size_t i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m->elements.get(i))) << i;
    // z is the unit vector (0, 1, 0) with exactly 0.0001 added to its x.
    EXPECT_EQ(m->elements.get(8), 0.0001);
    EXPECT_EQ(m->elements.get(9), 1);

    // The third column points from the target towards the eye.
    m->lookAt(*Vector::create(0, 0, 0), *Vector::create(3, 0, 0), *up);
    // The second point minus the first gives z = (1, 0, 0); up × z = (0, 0, −1) becomes the first
    // column and z × x = (0, 1, 0) the second.
    expect_elements(*m, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1});
}

TEST(MatrixBuilders, ComposeAroundAPivot) {
    QuaternionPtr identity = Quaternion::create();
    MatrixPtr m = Matrix::create();
    // With the identity quaternion, the scale sits on the diagonal and the position in entries 12
    // to 14.
    m->compose(*Vector::create(5, 6, 7), *identity, *Vector::create(2, 3, 4));
    expect_elements(*m, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});

    // With a zero position and unit scale, T(o) and T(−o) cancel for any pivot, giving the
    // identity.
    m->compose_with_origin(*Vector::create(), *Vector::create(8, -3, 2), *identity,
                           *Vector::create(1, 1, 1));
    expect_elements(*m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // The pivot stays in place and the position is scaled.
    m->compose_with_origin(*Vector::create(3, 0, 0), *Vector::create(1, 0, 0), *identity,
                           *Vector::create(2, 2, 2));
    expect_elements(*m, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1});
    // Plain compose leaves the position unscaled: 3 against the 5 above.
    m->compose(*Vector::create(3, 0, 0), *identity, *Vector::create(2, 2, 2));
    EXPECT_EQ(m->elements.get(12), 3);

    // Rotation before scale: T(o)·S·R·T(-o)·T(p).
    QuaternionPtr turn = Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4));
    m->compose_with_origin(*Vector::create(1, 0, 0), *Vector::create(0, 0, 0), *turn,
                           *Vector::create(2, 3, 1));
    // The origin goes to (1, 0, 0) by T(p), to (0, 1, 0) by the quarter turn, then to (0, 3, 0) by
    // S; scaling first would have given y = 2.
    VectorPtr point = Vector::create(0, 0, 0);
    point->transform(*m);
    EXPECT_NEAR(point->x(), 0, 1e-15);
    EXPECT_NEAR(point->y(), 3, 1e-15);
}

TEST(MatrixBuilders, DecomposeFillsOneRecord) {
    QuaternionPtr rotation = Quaternion::create();
    rotation->setFromEuler(*Vector::create(0.2, 0.4, -0.6));
    MatrixPtr m = Matrix::create();
    m->compose(*Vector::create(5, 6, 7), *rotation, *Vector::create(2, 3, 4));
    DoubleArray before = m->elements;

    pigment::MatrixTransformPtr first = m->decompose();
    EXPECT_EQ(first->pos->toString(), "{ x:5, y:6, z:7 }");
    EXPECT_EQ(first->pos->w, 0);
    EXPECT_NEAR(first->scale->x(), 2, 1e-15);
    EXPECT_NEAR(first->scale->y(), 3, 1e-15);
    EXPECT_NEAR(first->scale->z(), 4, 1e-15);
    // q and −q are the same rotation, so only the absolute dot product is compared.
    EXPECT_NEAR(std::abs(first->rotation->dot(*rotation)), 1, 1e-15);
    EXPECT_EQ(m->elements, before);

    VectorPtr old_pos = first->pos;
    // The same record object comes back, but its pos is a different vector from the one the first
    // call set.
    pigment::MatrixTransformPtr second = m->decompose();
    EXPECT_EQ(second, first);
    EXPECT_NE(second->pos, old_pos);

    // Given objects are filled through their setters and kept.
    VectorPtr pos = Vector::create();
    VectorPtr scale = Vector::create();
    QuaternionPtr q = Quaternion::create();
    CallLog log;
    pos->listen_x = log.recorder("pos.x");
    scale->listen_z = log.recorder("scale.z");
    pigment::MatrixTransformPtr third = m->decompose(pos, q, scale);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->pos, pos);
    EXPECT_EQ(third->rotation, q);
    EXPECT_EQ(third->scale, scale);
    // Only pos.x and scale.z are watched, and each fires exactly once; pos.x receives 5.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], (Call{"pos.x", 5}));
    EXPECT_EQ(log.calls[1].name, "scale.z");

    // A mirrored axis still gives positive scales.
    MatrixPtr mirror = Matrix::create()->makeScale(-1, 1, 1).clone();
    EXPECT_EQ(mirror->decompose()->scale->toString(), "{ x:1, y:1, z:1 }");

    // first, second and third are one record, so its three fields are null for all of them.
    third->destroy();
    EXPECT_EQ(third->pos, nullptr);
    EXPECT_EQ(third->rotation, nullptr);
    EXPECT_EQ(third->scale, nullptr);
}

TEST(MatrixBuilders, RotationPartAndLargestScale) {
    // makeScale(1, 5, 3) gives 5 as the largest scale.
    EXPECT_EQ(Matrix::create()->makeScale(1, 5, 3).getMaxScaleOnAxis(), 5);
    MatrixPtr n = Matrix::create();
    // M22 is entry 5, on the diagonal; a NaN there gives a NaN result.
    n->set_M22(std::nan(""));
    EXPECT_TRUE(std::isnan(n->getMaxScaleOnAxis()));

    QuaternionPtr rotation = Quaternion::create();
    rotation->setFromEuler(*Vector::create(0.5, -0.25, 1));
    MatrixPtr scaled = Matrix::create();
    scaled->compose(*Vector::create(1, 2, 3), *rotation, *Vector::create(2, 2, 2));
    MatrixPtr pure = Matrix::create();
    pure->makeRotationFromQuaternion(*rotation);

    MatrixPtr target = Matrix::create()->makeTranslation(7, 8, 9).clone();
    // The uniform scale of 2 is removed from the rotation block, while the target's translation 7,
    // 8, 9 stays, so pure is given the same position before the whole matrices are compared.
    target->extractRotation(*scaled);
    pure->setPosition(*Vector::create(7, 8, 9));
    expect_elements(*target, pure->elements, 1e-15);

    // The receiver as its own source.
    scaled->extractRotation(*scaled);
    // Read and written in one matrix, the block still becomes the pure rotation, and compose's
    // translation 1, 2, 3 stays.
    pure->setPosition(*Vector::create(1, 2, 3));
    expect_elements(*scaled, pure->elements, 1e-15);
}

}  // namespace
