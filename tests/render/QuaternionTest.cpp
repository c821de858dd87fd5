/*
 * Checks pigment::Quaternion: the callbacks its component setters fire, the euler vector it keeps
 * as a mirror of the rotation, and the arithmetic, Euler, matrix, slerp, array, text and static
 * helpers built on those setters. Watched hangs a CallLog recorder on all four component callbacks
 * and, at each call, notes the mirror's z angle, so a test sees both which setters ran in what
 * order and whether the mirror had been refreshed at that moment. Grouped writes such as set run
 * the callbacks in two passes around the mirror refresh, while add and multiplyScalar go through
 * the single setters once each. The ignore_euler and ignore_listeners flags are checked separately
 * against both kinds of write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "tests/render/CallLog.h"

namespace {

using cellarnix::test::Call;
using cellarnix::test::CallLog;
using pigment::Matrix;
using pigment::Quaternion;
using pigment::QuaternionPtr;
using pigment::Vector;

constexpr double pi = 3.141592653589793;

// A quaternion whose four callbacks log their calls, each together with the
// mirror's z angle at that moment.
struct Watched {
    QuaternionPtr q;
    CallLog log;
    // One entry per callback call, in the same order as log.calls.
    std::vector<double> mirror_z;

    explicit Watched(double x = 0, double y = 0, double z = 0, double w = 1)
        : q(Quaternion::create(x, y, z, w)) {
        // note reads q->euler, so inside a callback the mirror is read at whatever state the write
        // has reached.
        auto note = [this] { mirror_z.push_back(q->euler->z()); };
        q->listen_x = log.recorder("x", note);
        q->listen_y = log.recorder("y", note);
        q->listen_z = log.recorder("z", note);
        q->listen_w = log.recorder("w", note);
    }
};

void expect_xyzw(const Quaternion& q, double x, double y, double z, double w, double tol = 0) {
    EXPECT_NEAR(q.x(), x, tol);
    EXPECT_NEAR(q.y(), y, tol);
    EXPECT_NEAR(q.z(), z, tol);
    EXPECT_NEAR(q.w(), w, tol);
}

std::vector<std::string> names(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
}

TEST(Quaternion, TheMirrorStartsAtZeroAndFollowsTheFirstChange) {
    const double h = 0.7071067811865476;
    // Made as a quarter turn about z, yet both mirror angles read 0.
    QuaternionPtr q = Quaternion::create(0, 0, h, h);
    EXPECT_EQ(q->euler->x(), 0);
    EXPECT_EQ(q->euler->z(), 0);
    // Writing the value w already holds still refreshes the mirror to π/2.
    q->set_w(h);
    EXPECT_NEAR(q->euler->z(), 1.5707963267948966, 1e-15);
    EXPECT_EQ(q->euler->x(), 0);
    auto degrees = q->toeuler();
    // toeuler gives the same angles in degrees: π/2 becomes 90.
    EXPECT_NEAR(degrees->z(), 90, 1e-12);
    EXPECT_NEAR(degrees->x(), 0, 1e-12);
    EXPECT_EQ(q->clone()->euler->z(), 0);  // a clone starts with a zero mirror again
}

// The mirror first read late holds what it would have held had it been read from the start.
TEST(Quaternion, AMirrorFirstReadLateHoldsItsLastRefresh) {
    const double h = 0.7071067811865476;
    struct Case {
        const char* name;
        std::function<void(Quaternion&)> before_read;
        double z;
    };
    // Each case starts from a quaternion made with z = w = 0.5, applies before_read, then checks
    // the z angle the mirror shows at its first read.
    const std::vector<Case> cases = {
        {"made turned, never refreshed", [](Quaternion&) {}, 0},
        {"turned", [](Quaternion& q) { q.setFromAxisAngle(*Vector::create(0, 0, 1), 1); }, 1},
        {"turned, then changed unrefreshed",
         [](Quaternion& q) {
             q.setFromAxisAngle(*Vector::create(0, 0, 1), 1);
             q.ignore_euler = true;
             q.set_z(0);
         },
         1},
        {"turned by single setters", [h](Quaternion& q) { q.set_z(h), q.set_w(h); }, pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuaternionPtr q = Quaternion::create(0, 0, 0.5, 0.5);
        c.before_read(*q);
        EXPECT_NEAR(q->euler->z(), c.z, 1e-15);
        EXPECT_EQ(q->euler->x(), 0);
        // Read once, the same vector from then on, refreshed in place.
        pigment::VectorPtr mirror = q->euler;
        q->ignore_euler = false;
        q->setFromAxisAngle(*Vector::create(0, 0, 1), 0.25);
        // The pointer is unchanged: the refresh writes into the vector already handed out.
        EXPECT_EQ(q->euler, mirror);
        EXPECT_NEAR(mirror->z(), 0.25, 1e-15);
    }

    // Read first inside a grouped write: the angles from before it.
    QuaternionPtr q = Quaternion::create();
    q->setFromAxisAngle(*Vector::create(0, 0, 1), 1);
    std::vector<double> seen;
    // z fires twice in the grouped write: first with the mirror still at 1, then after it is
    // refreshed to 2.
    q->listen_z = [&](double) { seen.push_back(q->euler->z()); };
    q->setFromAxisAngle(*Vector::create(0, 0, 1), 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 1, 1e-15);
    EXPECT_NEAR(seen[1], 2, 1e-15);

    // A mirror set to none stays none through changes.
    q->euler = nullptr;
    q->set_w(0.5);
    EXPECT_TRUE(q->euler == nullptr);
}

TEST(Quaternion, GroupedWriteCallsEveryCallbackTwice) {
    Watched t;
    t.q->set(0, 0, std::sin(pi / 4), std::cos(pi / 4));
    // All four components are stored, so each pass logs x, y, z, w once.
    EXPECT_EQ(names(t.log.calls),
              (std::vector<std::string>{"x", "y", "z", "w", "x", "y", "z", "w"}));
    // The first pass runs before the mirror is refreshed, the second after.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.mirror_z[static_cast<size_t>(i)], 0) << i;
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(t.mirror_z[static_cast<size_t>(i)], pi / 2, 1e-15) << i;
}

TEST(Quaternion, CallbacksPerOperation) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(Quaternion&)> op;
        Names calls;
    } cases[] = {
        {"set_xyz", [](Quaternion& q) { q.set_xyz(1, 2, 3); }, {"x", "y", "z", "x", "y", "z"}},
        {"conjugate", [](Quaternion& q) { q.conjugate(); }, {"x", "y", "z", "x", "y", "z"}},
        {"set_xyzw",
         [](Quaternion& q) { q.set_xyzw(1, 2, 3, 4); },
         {"x", "y", "z", "w", "x", "y", "z", "w"}},
        {"setFromEuler with an unknown order",
         [](Quaternion& q) { q.setFromEuler(*Vector::create(1), 6); },
         {"x", "y", "z", "w", "x", "y", "z", "w"}},
        {"addQuaternions",
         [](Quaternion& q) { q.add(*Quaternion::create(1, 1, 1, 1)); },
         {"x", "y", "z", "w"}},
        {"multiplyScalar", [](Quaternion& q) { q.multiplyScalar(2); }, {"x", "y", "z", "w"}},
        {"set_y", [](Quaternion& q) { q.set_y(5); }, {"y"}},
    };
    for (const auto& c : cases) {
        Watched t(0.1, 0.2, 0.3, 0.9);
        c.op(*t.q);
        EXPECT_EQ(names(t.log.calls), c.calls) << c.name;
    }
}

TEST(Quaternion, SeparateSetterWritesRefreshTheMirrorAfterEachStore) {
    Watched t;
    // Added to the identity this gives the quarter turn about z, stored one component at a time
    // through the setters.
    t.q->add(*Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4) - 1));
    // Four entries, one per setter, none doubled as in a grouped write.
    ASSERT_EQ(t.mirror_z.size(), 4u);
    EXPECT_EQ(t.mirror_z[1], 0);                       // after y: z not yet written
    EXPECT_GT(std::abs(t.mirror_z[2] - pi / 2), 0.1);  // after z: w still 1
    EXPECT_NEAR(t.mirror_z[3], pi / 2, 1e-12);         // after w
}

TEST(Quaternion, IgnoreListenersSilencesCallbacksButNotTheMirror) {
    Watched t;
    // Set before any write, so neither the grouped set nor set_x reaches the log.
    t.q->ignore_listeners = true;
    t.q->set(0, 0, std::sin(pi / 4), std::cos(pi / 4));
    t.q->set_x(0);
    EXPECT_TRUE(t.log.calls.empty());
    EXPECT_NEAR(t.q->euler->z(), pi / 2, 1e-15);
}

TEST(Quaternion, IgnoreEulerIsClearedOnlyByGroupedWrites) {
    QuaternionPtr q = Quaternion::create();
    q->ignore_euler = true;
    // Both are single-setter operations, so the flag stays set and the mirror is not refreshed.
    q->multiplyScalar(1);
    q->add(*Quaternion::create(0, 0, 1, 0));
    EXPECT_TRUE(q->ignore_euler);
    EXPECT_EQ(q->euler->z(), 0);  // stale
    // normalize is a grouped write: it clears the flag, and (0, 0, 1, 1)/√2 refreshes the mirror
    // to a quarter turn about z.
    q->normalize();
    EXPECT_FALSE(q->ignore_euler);
    EXPECT_NEAR(q->euler->z(), pi / 2, 1e-15);

    q->ignore_euler = true;
    // copy is grouped too: the flag clears and the mirror follows the copied identity to 0.
    q->copy(*Quaternion::create());
    EXPECT_FALSE(q->ignore_euler);
    EXPECT_EQ(q->euler->z(), 0);
}

TEST(Quaternion, NormalizeAndInverse) {
    // A zero quaternion normalizes to the identity.
    expect_xyzw(Quaternion::create(0, 0, 0, 0)->normalize(), 0, 0, 0, 1);
    expect_xyzw(Quaternion::create(0, 0, 0, 2)->normalize(), 0, 0, 0, 1);
    // inverse also normalizes: the conjugate of (0, 0, 0, 2) scaled to unit length.
    expect_xyzw(Quaternion::create(0, 0, 0, 2)->inverse(), 0, 0, 0, 1);
    // 3/5 in double arithmetic is 0.6000000000000001, pinned exactly.
    expect_xyzw(Quaternion::create(0, 3, 0, 4)->normalize(), 0, 0.6000000000000001, 0, 0.8);
    expect_xyzw(Quaternion::create(1, 2, 3, 4)->conjugate(), -1, -2, -3, 4);
    QuaternionPtr q = Quaternion::create(0.1, 0.2, 0.3, 0.9);
    q->normalize();
    // The clone is inverted, so q stays as it was and the product q·q⁻¹ is the identity within
    // rounding.
    QuaternionPtr product = Quaternion::Multiply(*q, q->clone()->inverse());
    expect_xyzw(*product, 0, 0, 0, 1, 1e-15);
}

TEST(Quaternion, SetFromEulerIsTheProductOfAxisRotationsInTheNamedOrder) {
    const double ax = 0.3, ay = -0.7, az = 1.1;
    auto qx = [&] { return Quaternion::create(std::sin(ax / 2), 0, 0, std::cos(ax / 2)); };
    auto qy = [&] { return Quaternion::create(0, std::sin(ay / 2), 0, std::cos(ay / 2)); };
    auto qz = [&] { return Quaternion::create(0, 0, std::sin(az / 2), std::cos(az / 2)); };
    // Multiplies in place on a, giving a·b·c.
    auto product = [](QuaternionPtr a, QuaternionPtr b, QuaternionPtr c) {
        a->multiply(*b).multiply(*c);
        return a;
    };
    // Order numbers follow the products: 0 XYZ, 1 YXZ, 2 ZXY, 3 ZYX, 4 YZX, 5 XZY.
    QuaternionPtr expected[] = {
        product(qx(), qy(), qz()), product(qy(), qx(), qz()), product(qz(), qx(), qy()),
        product(qz(), qy(), qx()), product(qy(), qz(), qx()), product(qx(), qz(), qy()),
    };
    for (int order = 0; order < 6; ++order) {
        QuaternionPtr q = Quaternion::create();
        q->setFromEuler(*Vector::create(ax, ay, az), order);
        const Quaternion& e = *expected[order];
        expect_xyzw(*q, e.x(), e.y(), e.z(), e.w(), 1e-15);

        // A single non-zero angle gives the same quaternion under every order.
        q->setFromEuler(*Vector::create(pi / 2, 0, 0), order);
        // With only x non-zero, the y and z factors are the identity, so the order has no effect.
        expect_xyzw(*q, std::sin(pi / 4), 0, 0, std::cos(pi / 4), 1e-16);
    }
    Watched t(1, 2, 3, 4);
    // An unknown order such as −1 leaves (1, 2, 3, 4) unchanged yet still fires all eight
    // callbacks and refreshes the mirror.
    t.q->setFromEuler(*Vector::create(1, 1, 1), -1);
    expect_xyzw(*t.q, 1, 2, 3, 4);
    EXPECT_EQ(t.log.calls.size(), 8u);
    EXPECT_NE(t.q->euler->x(), 0);  // refreshed
}

TEST(Quaternion, SetFromRotationMatrixTakesEachBranch) {
    // Rotations whose matrices hit, in turn: trace > 0, e0 largest, e5, e10.
    const double axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // About x, y or z, 3.0 rad is near a half turn: the trace 1 + 2·cos 3 is negative and that
    // axis's diagonal entry, 1, is the largest; 0.5 rad about z keeps the trace positive.
    const double angles[] = {0.5, 3.0, 3.0, 3.0};
    for (int i = 0; i < 4; ++i) {
        QuaternionPtr q = Quaternion::create();
        q->setFromAxisAngle(*Vector::create(axes[i][0], axes[i][1], axes[i][2]), angles[i]);
        auto m = Matrix::create();
        m->makeRotationFromQuaternion(*q);
        QuaternionPtr back = Quaternion::create();
        back->setFromRotationMatrix(*m);
        expect_xyzw(*back, q->x(), q->y(), q->z(), q->w(), 1e-15);
    }
    // Only the rotation block is read; a short element array reads as 0.
    auto m = Matrix::create();
    m->fromArray(pigment::DoubleArray{1});
    QuaternionPtr q = Quaternion::create();
    q->setFromRotationMatrix(*m);
    // Entry 0 is 1 and the other diagonal entries read as 0, so the trace is 1 > 0: s = 0.5/√(1 +
    // 1), w = 0.25/s, and x, y, z are differences of zeros.
    expect_xyzw(*q, 0, 0, 0, 0.25 / (0.5 / std::sqrt(2.0)));
}

TEST(Quaternion, Slerp) {
    QuaternionPtr a = Quaternion::create();
    QuaternionPtr b = Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4));
    for (double t : {0.0, 0.3, 1.0, 2.0}) {
        // Slerping a rotation to itself gives it back for every t, including t outside 0 to 1.
        expect_xyzw(a->clone()->slerp(*a, t), 0, 0, 0, 1);
        // The negated value is the same rotation: the sign flip makes the
        // target equal to the start.
        expect_xyzw(b->clone()->slerp(*Quaternion::create(-0.0, -0.0, -b->z(), -b->w()), t), 0, 0,
                    b->z(), b->w());
    }
    expect_xyzw(a->clone()->slerp(*b, 1), 0, 0, b->z(), b->w(), 1e-15);
    expect_xyzw(a->clone()->slerp(*b, 0), 0, 0, 0, 1, 1e-15);
    // Halfway between the identity and a quarter turn is an eighth turn: half-angle π/8.
    expect_xyzw(a->clone()->slerp(*b, 0.5), 0, 0, std::sin(pi / 8), std::cos(pi / 8), 1e-15);
    // t is not clamped: extrapolation along the arc.
    expect_xyzw(a->clone()->slerp(*b, 2), 0, 0, 1, 0, 1e-15);

    // cosHalf below 0: the result is the negated target at t = 1.
    QuaternionPtr c = Quaternion::create(0, 0, std::sin(pi / 4), -std::cos(pi / 4));
    expect_xyzw(a->clone()->slerp(*c, 1), 0, 0, -c->z(), -c->w(), 1e-15);

    // Nearly identical rotations give the component-wise midpoint for every t.
    const double theta = 0.0004;
    QuaternionPtr near = Quaternion::create(0, 0, std::sin(theta), std::cos(theta));
    for (double t : {0.0, 1.0}) {
        QuaternionPtr r = a->clone();
        r->slerp(*near, t);
        // The expected value is (a + near)/2, component by component.
        expect_xyzw(*r, 0, 0, std::sin(theta) * 0.5, (1 + std::cos(theta)) * 0.5);
    }

    QuaternionPtr into = Quaternion::create();
    // The static Slerp writes into the given quaternion and returns it, leaving a unchanged.
    EXPECT_EQ(Quaternion::Slerp(*a, *b, into, 1), into);
    expect_xyzw(*into, 0, 0, b->z(), b->w(), 1e-15);
    expect_xyzw(*a, 0, 0, 0, 1);
}

TEST(Quaternion, ArraysEqualityTextAndStatics) {
    QuaternionPtr q = Quaternion::create(9, 9, 9, 9);
    q->fromArray(pigment::DoubleArray{1, 2, 3});
    // The missing fourth entry reads as 0, so w is 0.
    expect_xyzw(*q, 1, 2, 3, 0);
    EXPECT_EQ(q->toArray(), (pigment::DoubleArray{1, 2, 3, 0}));

    QuaternionPtr n = Quaternion::create(std::nan(""), 0, 0, 1);
    // NaN never compares equal, so a quaternion holding one is unequal to itself.
    EXPECT_FALSE(n->equals(*n));
    EXPECT_TRUE(q->equals(*Quaternion::create(1, 2, 3, 0)));

    EXPECT_EQ(Quaternion::create()->toString(), "{ x:0, y:0, z:0, w:1 }");
    EXPECT_EQ(Quaternion::create(0.5, 0, 0, 0.25)->toString(), "{ x:0.5, y:0, z:0, w:0.25 }");
    // Conjugating negates the zero components, which print as −0.
    EXPECT_EQ(Quaternion::create()->conjugate().toString(), "{ x:-0, y:-0, z:-0, w:1 }");

    // (1, 2, 3, 0)·(1, 1, 1, 1) = 6, and 1 + 4 + 9 + 0 = 14.
    EXPECT_EQ(q->dot(*Quaternion::create(1, 1, 1, 1)), 6);
    EXPECT_EQ(Quaternion::Dot(*q, *q), 14);
    EXPECT_EQ(q->lengthSq(), 14);

    // Squaring reads every input before the first store.
    QuaternionPtr r = Quaternion::create(0, 0, std::sin(pi / 8), std::cos(pi / 8));
    r->multiplyQuaternions(*r, *r);
    // Half-angle π/8 composed with itself gives half-angle π/4, a quarter turn about z.
    expect_xyzw(*r, 0, 0, std::sin(pi / 4), std::cos(pi / 4), 1e-15);

    QuaternionPtr a = Quaternion::create(1, 2, 3, 4);
    expect_xyzw(*Quaternion::Add(*a, *a), 2, 4, 6, 8);
    expect_xyzw(*Quaternion::MultiplyScalar(*a, 0.5), 0.5, 1, 1.5, 2);
    expect_xyzw(*Quaternion::Multiply(*a, *Quaternion::create()), 1, 2, 3, 4);
    // The static helpers return new quaternions and leave a as it was.
    expect_xyzw(*a, 1, 2, 3, 4);

    CallLog log;
    Quaternion::Listen(*a, log.recorder("any"));
    a->set_w(5);
    // set_w(5) reaches the recorder installed by Listen once, with the new value 5.
    EXPECT_EQ(log.calls, (std::vector<Call>{{"any", 5}}));
}

}  // namespace
