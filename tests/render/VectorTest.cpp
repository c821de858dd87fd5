/*
 * Tests for pigment::Vector covering three areas: how its x, y and z change callbacks fire during
 * single and grouped writes, how the w component stays outside notification, and the values its
 * arithmetic, length, matrix, quaternion and Euler operations produce. The Watched helper wires
 * each axis callback to a CallLog recorder, so a test can compare the ordered list of (name,
 * value) calls an operation emits. Table-driven tests build a fresh vector for every case, so no
 * values or callbacks carry from one case to the next. Plain arithmetic is compared exactly, while
 * matrix, quaternion and Euler results use small tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "utilities/base/DebugError.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Vector.h"
#include "tests/render/CallLog.h"

namespace {

using cellarnix::test::Call;
using cellarnix::test::CallLog;
using pigment::Matrix;
using pigment::Quaternion;
using pigment::Vector;
using pigment::VectorPtr;

// Full double precision is needed because the quarter-turn quaternions and the gimbal check
// compare results to within 1e-15.
constexpr double pi = 3.141592653589793;
// This is the expected result when a non-zero value is divided by zero on the paths that do not
// throw.
const double inf = std::numeric_limits<double>::infinity();

// A vector whose three callbacks log their calls.
struct Watched {
    VectorPtr v;
    // The log keeps every callback invocation in call order; tests read and clear log.calls
    // directly between phases.
    CallLog log;

    // Only x, y and z get recorders, so each logged name is the axis that fired and the logged
    // value is what that callback received.
    explicit Watched(double x = 0, double y = 0, double z = 0, double w = 0)
        : v(Vector::create(x, y, z, w)) {
        v->listen_x = log.recorder("x");
        v->listen_y = log.recorder("y");
        v->listen_z = log.recorder("z");
    }
};

// x, y and z are read through accessors, while w is read as a plain field because it has no
// accessor or callback.
void expect_xyzw(const Vector& v, double x, double y, double z, double w) {
    EXPECT_DOUBLE_EQ(v.x(), x);
    EXPECT_DOUBLE_EQ(v.y(), y);
    EXPECT_DOUBLE_EQ(v.z(), z);
    EXPECT_DOUBLE_EQ(v.w, w);
}

// The x callback prints the whole vector during set(1, 2, 3, 4) and already sees y = 2 and z = 3,
// so every component is stored before the first callback runs.
TEST(Vector, GroupWriteStoresEverythingBeforeTheFirstCallback) {
    Watched t;
    std::vector<std::string> seen;
    t.v->listen_x = [&](double) { seen.push_back("x sees " + t.v->toString()); };
    t.v->listen_y = [&](double v) { seen.push_back("y " + std::to_string(static_cast<int>(v))); };
    t.v->listen_z = [&](double v) { seen.push_back("z " + std::to_string(static_cast<int>(v))); };
    t.v->set(1, 2, 3, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"x sees { x:1, y:2, z:3 }", "y 2", "z 3"}));
    // set stores w as well, but nothing reports it, so it is checked directly.
    EXPECT_EQ(t.v->w, 4);
}

TEST(Vector, SetCallsXYZInOrderAndWriteOfWIsSilent) {
    Watched t;
    t.v->set(1, 2, 3, 4);
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}, {"y", 2}, {"z", 3}}));
    t.log.calls.clear();
    // Unchanged values still notify; w never does.
    t.v->copy_from(*Vector::create(1, 2, 3, 9));
    // copy_from notifies the same way set does; the copied x, y and z equal the current ones, yet
    // all three callbacks still fire.
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}, {"y", 2}, {"z", 3}}));
    EXPECT_EQ(t.v->w, 9);
}

// The x callback turns ignore_listeners on, which suppresses y and z in the same group, yet all
// three values are still stored; the flag only controls notification.
TEST(Vector, ACallbackThatSetsIgnoreListenersStopsTheRestOfTheGroup) {
    Watched t;
    t.v->listen_x = t.log.recorder("x", [&] { t.v->ignore_listeners = true; });
    t.v->set_xyz(1, 2, 3);
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}}));
    expect_xyzw(*t.v, 1, 2, 3, 0);
}

TEST(Vector, ALaterCallbackSeesWhatAnEarlierOneChanged) {
    Watched t;
    // The hook runs after x has been reported and before the group reaches y.
    t.v->listen_x = t.log.recorder("x", [&] { t.v->set_y(20); });
    t.v->set_xyz(1, 2, 3);
    // set_y inside the x callback notifies at once; the group then passes the new y on.
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}, {"y", 20}, {"y", 20}, {"z", 3}}));
}

// set_x returns the value that ends up stored; while listeners are ignored it returns 5 and logs
// nothing.
TEST(Vector, SingleSetterNotifiesOnceUnlessIgnoredAndReturnsTheFinalValue) {
    Watched t;
    t.v->ignore_listeners = true;
    EXPECT_EQ(t.v->set_x(5), 5);
    EXPECT_TRUE(t.log.calls.empty());
    t.v->ignore_listeners = false;
    t.v->set_x(5);
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 5}}));

    // This y callback overwrites y with 7 while listeners are muted, and the muting keeps the
    // inner set_y from calling this same callback again.
    t.v->listen_y = [&](double) {
        t.v->ignore_listeners = true;
        t.v->set_y(7);
        t.v->ignore_listeners = false;
    };
    t.v->listen_z = nullptr;
    // set_y reports what y holds after its callback has run, so it returns 7 rather than the 1
    // passed in.
    EXPECT_EQ(t.v->set_y(1), 7);
    // With listen_z empty the callback is skipped, and set_z still stores and returns 2.
    EXPECT_EQ(t.v->set_z(2), 2);
}

TEST(Vector, ACallbackMayReplaceTheListenerItRunsFrom) {
    // The way an owner re-hooks a vector from inside its own change callback.
    VectorPtr v = Vector::create();
    int calls = 0;
    // The hook swaps every axis listener of v from inside its own call; the capture of a
    // 64-character string gives the replacement closure state of its own.
    std::function<void(double)> hook = [&](double) {
        ++calls;
        Vector::Listen(*v, [&calls, big = std::string(64, 'x')](double) { calls += 100; });
    };
    Vector::Listen(*v, hook);
    v->set_x(1);
    v->set_xyz(1, 2, 3);
    // Trace: set_x(1) runs the hook once (calls = 1), and the hook installs the +100 lambda;
    // set_xyz then fires that lambda for x, y and z, adding 300.
    EXPECT_EQ(calls, 1 + 300);
}

TEST(Vector, ACallbackMaySetOrClearTheOthersMidGroup) {
    Watched t;
    t.v->listen_x = t.log.recorder("x", [&] {
        t.v->listen_x = nullptr;
        t.v->listen_z = t.log.recorder("new z");
    });
    t.v->set_xyz(1, 2, 3);
    // x ran to its end though it cleared itself; z is already the new one.
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}, {"y", 2}, {"new z", 3}}));
    // Clearing listen_x from inside its own call lasts beyond the group: it is still empty
    // afterwards.
    EXPECT_FALSE(t.v->listen_x);
}

// Listen gives x, y and z one shared callback, and the later assignment to listen_y replaces only
// y. The token captured by the shared lambda, watched through a weak_ptr, shows when that callback
// object is destroyed.
TEST(Vector, FieldsGivenOneCallbackCanBeSplitAndCleared) {
    VectorPtr v = Vector::create();
    CallLog log;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    Vector::Listen(*v, [&log, token = std::move(token)](double value) {
        log.calls.push_back({"any", value});
    });
    v->listen_y = log.recorder("y");
    v->set_xyz(1, 2, 3);
    EXPECT_EQ(log.calls, (std::vector<Call>{{"any", 1}, {"y", 2}, {"any", 3}}));

    log.calls.clear();
    // After x is cleared, the shared callback stays alive because z still refers to it.
    v->listen_x = nullptr;
    v->set_xyz(4, 5, 6);
    EXPECT_EQ(log.calls, (std::vector<Call>{{"y", 5}, {"any", 6}}));
    EXPECT_FALSE(alive.expired());

    // Once no field calls it, the shared callback and what it holds are gone.
    v->listen_z = nullptr;
    EXPECT_TRUE(alive.expired());
    // listen_y holds its own recorder, so it survives the release of the shared callback.
    EXPECT_TRUE(v->listen_y);
    v->listen_y = nullptr;
    EXPECT_FALSE(v->listen_x || v->listen_y || v->listen_z);
    log.calls.clear();
    // With all three callbacks empty, a group write still stores the values but logs nothing.
    v->set_xyz(7, 8, 9);
    EXPECT_TRUE(log.calls.empty());
}

// The lambda captured token, so alive expiring after the scope closes shows the callback was
// destroyed together with the vector.
TEST(Vector, AFreedVectorsCallbacksGoWithItAndReachNoOtherVector) {
    CallLog log;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    {
        VectorPtr gone = Vector::create();
        Vector::Listen(*gone, [&log, token = std::move(token)](double) {
            log.calls.push_back({"old", 0});
        });
    }
    EXPECT_TRUE(alive.expired());
    // New vectors, maybe on the freed vector's record, start with no callbacks.
    std::vector<VectorPtr> fresh;
    // Only fresh[0] gets a y recorder, so the single expected call shows that no leftover callback
    // from the freed vector fires on any of the four new vectors.
    for (int i = 0; i < 4; ++i) fresh.push_back(Vector::create());
    fresh[0]->listen_y = log.recorder("y");
    for (const VectorPtr& v : fresh) {
        EXPECT_FALSE(v->listen_x);
        v->set_xyz(1, 2, 3);
    }
    EXPECT_EQ(log.calls, (std::vector<Call>{{"y", 2}}));
}

// Each case starts from (1, 2, 3) with recorders attached and compares the exact sequence of
// callback names and values, within 1e-12. Some operations notify only the axes they touch
// (set_xy, int_x). set_angle2D(0) on (1, 2, 3) uses a length that includes z, giving x = sqrt(14)
// and y = 0. multiply_xyz(2) doubles only x. set_length, truncate and transformDirection each
// notify all three axes twice: once for an intermediate result and once for the final one.
TEST(Vector, WhichCallbacksEachOperationCalls) {
    struct Case {
        const char* name;
        std::function<void(Vector&)> op;
        std::vector<Call> calls;
    } cases[] = {
        {"set_xy", [](Vector& v) { v.set_xy(5, 6); }, {{"x", 5}, {"y", 6}}},
        {"lerp_xy", [](Vector& v) { v.lerp_xy(11, 22, 1); }, {{"x", 11}, {"y", 22}}},
        {"weighted_average_xy",
         [](Vector& v) { v.weighted_average_xy(1, 2, 1); },
         {{"x", 1}, {"y", 2}}},
        {"set_angle2D", [](Vector& v) { v.set_angle2D(0); }, {{"x", std::sqrt(14.0)}, {"y", 0}}},
        {"int_x", [](Vector& v) { v.int_x(); }, {{"x", 1}}},
        {"int_z", [](Vector& v) { v.int_z(); }, {{"z", 3}}},
        {"add_xyz", [](Vector& v) { v.add_xyz(); }, {{"x", 1}, {"y", 2}, {"z", 3}}},
        {"divide_xyz", [](Vector& v) { v.divide_xyz(); }, {{"x", 1}, {"y", 2}, {"z", 3}}},
        {"multiply_xyz", [](Vector& v) { v.multiply_xyz(2); }, {{"x", 2}, {"y", 2}, {"z", 3}}},
        {"invert", [](Vector& v) { v.invert(); }, {{"x", -1}, {"y", -2}, {"z", -3}}},
        {"transform by the identity",
         [](Vector& v) { v.transform(*Matrix::create()); },
         {{"x", 1}, {"y", 2}, {"z", 3}}},
        {"set_length",
         [](Vector& v) { v.set_length(std::sqrt(14.0) * 2); },
         {{"x", 1 / std::sqrt(14.0)},
          {"y", 2 / std::sqrt(14.0)},
          {"z", 3 / std::sqrt(14.0)},
          {"x", 2},
          {"y", 4},
          {"z", 6}}},
        {"truncate",
         [](Vector& v) { v.truncate(100); },
         {{"x", 1 / std::sqrt(14.0)},
          {"y", 2 / std::sqrt(14.0)},
          {"z", 3 / std::sqrt(14.0)},
          {"x", 1},
          {"y", 2},
          {"z", 3}}},
        {"transformDirection",
         [](Vector& v) { v.transformDirection(*Matrix::create()->makeScale(2, 2, 2).clone()); },
         {{"x", 2},
          {"y", 4},
          {"z", 6},
          {"x", 1 / std::sqrt(14.0)},
          {"y", 2 / std::sqrt(14.0)},
          {"z", 3 / std::sqrt(14.0)}}},
    };
    for (const auto& c : cases) {
        Watched t(1, 2, 3);
        c.op(*t.v);
        // ASSERT_EQ ends the whole test on a count mismatch, so the indexing of log.calls below
        // stays in bounds.
        ASSERT_EQ(t.log.calls.size(), c.calls.size()) << c.name;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(t.log.calls[i].name, c.calls[i].name) << c.name << " call " << i;
            EXPECT_NEAR(t.log.calls[i].value, c.calls[i].value, 1e-12) << c.name << " call " << i;
        }
    }
}

// On (3, 4, 0), set_length first reports the unit vector (0.6, 0.8, 0), then reports it scaled by
// 5, and returns the requested length.
TEST(Vector, SetLengthNotifiesTheNormalizedValuesFirst) {
    Watched t(3, 4, 0);
    EXPECT_EQ(t.v->set_length(5), 5);
    EXPECT_EQ(t.log.calls,
              (std::vector<Call>{{"x", 0.6}, {"y", 0.8}, {"z", 0}, {"x", 3}, {"y", 4}, {"z", 0}}));
}

// Zero-length inputs: normalize leaves (0, 0, 0) in place and still notifies, but get_normalized
// on the same vector returns NaN in every axis. set_length and truncate both leave the zero vector
// at zero.
TEST(Vector, ZeroLengthCases) {
    Watched t;
    t.v->normalize();
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 0}, {"y", 0}, {"z", 0}}));
    expect_xyzw(*t.v, 0, 0, 0, 0);
    VectorPtr n = t.v->get_normalized();
    EXPECT_TRUE(std::isnan(n->x()) && std::isnan(n->y()) && std::isnan(n->z()));
    t.v->set_length(5);
    expect_xyzw(*t.v, 0, 0, 0, 0);
    t.v->truncate(3);
    expect_xyzw(*t.v, 0, 0, 0, 0);

    // A NaN limit makes truncate produce NaN. On the length-5 vector (3, 4, 0), truncate(2.5)
    // scales by 0.5, giving (1.5, 2, 0).
    VectorPtr a = Vector::create(3, 4, 5);
    a->truncate(std::nan(""));
    EXPECT_TRUE(std::isnan(a->x()));
    VectorPtr b = Vector::create(3, 4, 0);
    b->truncate(2.5);
    expect_xyzw(*b, 1.5, 2, 0, 0);
}

// divideScalar(0) yields zeros rather than infinities. In divide, a zero z in the divisor does not
// throw: 3 / 0 gives infinity and 0 / 0 gives NaN, while a zero x or y throws in the next test.
TEST(Vector, DivisionByZero) {
    VectorPtr v = Vector::create(3, 4, 5);
    v->divideScalar(0);
    expect_xyzw(*v, 0, 0, 0, 0);

    v->set_xyz(1, 2, 3);
    v->divide(Vector::create(1, 1, 0));
    EXPECT_EQ(v->z(), inf);
    v->set_xyz(1, 2, 0);
    v->divide(Vector::create(1, 1, 0));
    EXPECT_TRUE(std::isnan(v->z()));
}

// Every checked operation must throw kiln::DebugError with the exact kind and text, and must leave
// both the values and the log untouched. The checks therefore run before any write or
// notification. divide_xyz tests x, then y, then z, so (1, 0, 0) reports y.
TEST(Vector, CheckedOperationsThrowWithTheirTextsAndChangeNothing) {
    struct Case {
        std::function<void(Vector&)> op;
        kiln::DebugError::Kind kind;
        const char* text;
    } cases[] = {
        {[](Vector& v) { v.add(nullptr); }, kiln::DebugError::Kind::null_assertion,
         "null_assertion(other was null)"},
        {[](Vector& v) { v.subtract(nullptr); }, kiln::DebugError::Kind::null_assertion,
         "null_assertion(other was null)"},
        {[](Vector& v) { v.multiply(nullptr); }, kiln::DebugError::Kind::null_assertion,
         "null_assertion(other was null)"},
        {[](Vector& v) { v.divide(nullptr); }, kiln::DebugError::Kind::null_assertion,
         "null_assertion(other was null)"},
        {[](Vector& v) { v.divide(Vector::create(0, 1, 1)); }, kiln::DebugError::Kind::assertion,
         "assertion(other.x != 0 ( Vector: division by zero (other.x) ))"},
        {[](Vector& v) { v.divide(Vector::create(1, 0, 1)); }, kiln::DebugError::Kind::assertion,
         "assertion(other.y != 0 ( Vector: division by zero (other.y) ))"},
        {[](Vector& v) { v.divide_xyz(0, 0, 0); }, kiln::DebugError::Kind::assertion,
         "assertion(_x != 0 ( Vector.divide_xyz: division by zero (x) ))"},
        {[](Vector& v) { v.divide_xyz(1, 0, 0); }, kiln::DebugError::Kind::assertion,
         "assertion(_y != 0 ( Vector.divide_xyz: division by zero (y) ))"},
        {[](Vector& v) { v.divide_xyz(1, 1, 0); }, kiln::DebugError::Kind::assertion,
         "assertion(_z != 0 ( Vector.divide_xyz: division by zero (z) ))"},
    };
    for (const auto& c : cases) {
        Watched t(1, 2, 3, 4);
        try {
            c.op(*t.v);
            // If the operation returns without throwing, this records a failure, and the loop
            // still goes on to check the vector.
            ADD_FAILURE() << c.text;
        } catch (const kiln::DebugError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.text(), c.text);
        }
        expect_xyzw(*t.v, 1, 2, 3, 4);
        EXPECT_TRUE(t.log.calls.empty()) << c.text;
    }
}

// Each case starts from the given x, y, z with w = 7 and compares the result exactly. int_ rounds
// halves up, so 2.5 becomes 3 and -2.5 becomes -2. lerp clamps t into [0, 1]. Weight 2 in
// weighted_average_xyz moves each axis halfway, so 2 toward 4 gives 3, while weight 0 yields 10 /
// 1e-8. For cross with an aliased operand, (1,0,0) x (0,0,1) = (0, -1, 0).
TEST(Vector, InPlaceArithmetic) {
    struct Case {
        const char* name;
        std::function<void(Vector&)> op;
        double start[3];
        double end[3];
    } cases[] = {
        {"int rounds halves up", [](Vector& v) { v.int_(); }, {2.5, -2.5, -0.4}, {3, -2, 0}},
        {"int_y", [](Vector& v) { v.int_y(); }, {2.5, -2.5, -0.4}, {2.5, -2, -0.4}},
        {"lerp clamps t above 1",
         [](Vector& v) { v.lerp(*Vector::create(10, 20, 30), 2); },
         {1, 2, 3},
         {10, 20, 30}},
        {"lerp clamps t below 0",
         [](Vector& v) { v.lerp(*Vector::create(10, 20, 30), -1); },
         {1, 2, 3},
         {1, 2, 3}},
        {"lerp_xyz", [](Vector& v) { v.lerp_xyz(3, 4, 5, 0.5); }, {1, 2, 3}, {2, 3, 4}},
        {"weighted_average_xy with weight 0",
         [](Vector& v) { v.weighted_average_xy(10, 10, 0); },
         {0, 0, 7},
         {10 / 1e-8, 10 / 1e-8, 7}},
        {"weighted_average_xyz",
         [](Vector& v) { v.weighted_average_xyz(4, 4, 4, 2); },
         {2, 0, 6},
         {3, 2, 5}},
        {"set_angle2D counts z in the length",
         [](Vector& v) { v.set_angle2D(0); },
         {3, 4, 12},
         {13, 0, 12}},
        {"multiply_xyz with x alone", [](Vector& v) { v.multiply_xyz(2); }, {1, 2, 3}, {2, 2, 3}},
        {"subtract_xyz", [](Vector& v) { v.subtract_xyz(1); }, {1, 2, 3}, {0, 2, 3}},
        {"divide_xyz", [](Vector& v) { v.divide_xyz(2, 4, 8); }, {1, 2, 4}, {0.5, 0.5, 0.5}},
        {"addScalar", [](Vector& v) { v.addScalar(1); }, {1, 2, 3}, {2, 3, 4}},
        {"subtractScalar", [](Vector& v) { v.subtractScalar(1); }, {1, 2, 3}, {0, 1, 2}},
        {"multiplyScalar", [](Vector& v) { v.multiplyScalar(2); }, {1, 2, 3}, {2, 4, 6}},
        {"divideScalar", [](Vector& v) { v.divideScalar(2); }, {1, 2, 3}, {0.5, 1, 1.5}},
        {"add", [](Vector& v) { v.add(Vector::create(1, 1, 1)); }, {1, 2, 3}, {2, 3, 4}},
        {"subtract", [](Vector& v) { v.subtract(Vector::create(1, 1, 1)); }, {1, 2, 3}, {0, 1, 2}},
        {"multiply", [](Vector& v) { v.multiply(Vector::create(2, 3, 4)); }, {1, 2, 3}, {2, 6, 12}},
        {"divide",
         [](Vector& v) { v.divide(Vector::create(2, 4, 8)); },
         {1, 2, 4},
         {0.5, 0.5, 0.5}},
        {"cross ignores the receiver",
         [](Vector& v) { v.cross(*Vector::create(1, 0, 0), *Vector::create(0, 1, 0)); },
         {5, 5, 5},
         {0, 0, 1}},
        {"cross with itself as an operand",
         [](Vector& v) { v.cross(v, *Vector::create(0, 0, 1)); },
         {1, 0, 0},
         {0, -1, 0}},
        {"normalize", [](Vector& v) { v.normalize(); }, {0, 3, 4}, {0, 0.6, 0.8}},
        {"degrees", [](Vector& v) { v.degrees(); }, {1, 0, 0}, {57.29577951308238, 0, 0}},
        {"radians", [](Vector& v) { v.radians(); }, {1, 0, 0}, {0.017453292519943278, 0, 0}},
    };
    for (const auto& c : cases) {
        // The non-zero w makes the final check show that no in-place operation touches it.
        VectorPtr v = Vector::create(c.start[0], c.start[1], c.start[2], 7);
        c.op(*v);
        EXPECT_EQ(v->x(), c.end[0]) << c.name;
        EXPECT_EQ(v->y(), c.end[1]) << c.name;
        EXPECT_EQ(v->z(), c.end[2]) << c.name;
        EXPECT_EQ(v->w, 7) << c.name << ": w stays";
    }
}

TEST(Vector, DerivedValuesAndText) {
    VectorPtr v = Vector::create(3, 4, 12, 5);
    // (3, 4, 12) has length sqrt(9 + 16 + 144) = 13 and a dot product of 19 with (1, 1, 1).
    EXPECT_EQ(v->get_length(), 13);
    EXPECT_EQ(v->get_lengthsq(), 169);
    EXPECT_EQ(v->dot(*Vector::create(1, 1, 1)), 19);
    // The derived copies come back with w = 0 rather than the source's 5.
    expect_xyzw(*v->get_inverted(), -3, -4, -12, 0);
    expect_xyzw(*v->get_normalized(), 3 / 13.0, 4 / 13.0, 12 / 13.0, 0);
    EXPECT_EQ(Vector::create(1, 1)->get_angle2D(), std::atan2(1, 1));

    VectorPtr origin = Vector::create();
    EXPECT_EQ(origin->rotationTo(*Vector::create(0, 1)), -180);
    EXPECT_EQ(origin->rotationTo(*Vector::create(1, 0)), -270);
    // The static RotationTo gives the same value as the member form.
    EXPECT_EQ(Vector::RotationTo(*origin, *Vector::create(0, 1)), -180);

    // equals also compares w, so vectors that differ only in w are unequal.
    EXPECT_FALSE(Vector::create(1, 2, 3, 0)->equals(*Vector::create(1, 2, 3, 1)));
    EXPECT_TRUE(Vector::create(1, 2, 3, 1)->equals(*Vector::create(1, 2, 3, 1)));
    EXPECT_EQ(Vector::create(1, 2.5)->toString(), "{ x:1, y:2.5, z:0 }");
    // toString prints up to 15 significant digits, keeps the sign of -0, uses exponent form for
    // 1e-20 and leaves out w.
    EXPECT_EQ(Vector::create(-0.0, 1e-20, 1.0 / 3, 9)->toString(),
              "{ x:-0, y:1e-20, z:0.333333333333333 }");

    // clone returns a distinct object with the same x, y, z and w but with no callbacks.
    VectorPtr copy = v->clone();
    EXPECT_NE(copy, v);
    expect_xyzw(*copy, 3, 4, 12, 5);
    EXPECT_FALSE(copy->listen_x);
}

TEST(Vector, MatricesAndQuaternions) {
    VectorPtr p = Vector::create(1, 2, 3, 9);
    // The translation adds (10, 20, 30) and leaves the stored w at 9.
    p->transform(*Matrix::create()->makeTranslation(10, 20, 30).clone());
    expect_xyzw(*p, 11, 22, 33, 9);

    // The stored w is not read: the point is always taken with w = 1.
    VectorPtr d = Vector::create(1, 0, 0, 0);
    d->transform(*Matrix::create(0, -1, 0, 5, 1, 0, 0, 0));
    expect_xyzw(*d, 5, 1, 0, 0);

    VectorPtr q = Vector::create(2, 4, 6);
    // The result is divided by the projected w: the last entry 2 halves (2, 4, 6) to (1, 2, 3). A
    // last entry of 0 turns 2 into infinity and turns 0 into NaN.
    q->applyProjection(*Matrix::create(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2));
    expect_xyzw(*q, 1, 2, 3, 0);
    q->applyProjection(*Matrix::create(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(q->x(), inf);
    q->set_xyz(0, 0, 0);
    q->applyProjection(*Matrix::create(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(std::isnan(q->x()));

    VectorPtr r = Vector::create(1, 0, 0);
    // This quaternion is a quarter turn about z, so it carries (1, 0, 0) to (0, 1, 0).
    r->applyQuaternion(*Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4)));
    EXPECT_NEAR(r->x(), 0, 1e-15);
    EXPECT_NEAR(r->y(), 1, 1e-15);
    EXPECT_NEAR(r->z(), 0, 1e-15);
}

// For each order from 0 to 5, the angles (0.3, -0.7, 1.1) go into a quaternion and into a rotation
// matrix, then come back out within 1e-12. None of the angles is near plus or minus pi/2.
TEST(Vector, EulerAnglesRoundTripThroughEveryOrder) {
    const double angles[3] = {0.3, -0.7, 1.1};
    for (int order = 0; order < 6; ++order) {
        VectorPtr from_q = Vector::create();
        auto q = Quaternion::create();
        q->setFromEuler(*Vector::create(angles[0], angles[1], angles[2]), order);
        from_q->setEulerFromQuaternion(*q, order);
        EXPECT_NEAR(from_q->x(), angles[0], 1e-12) << "order " << order;
        EXPECT_NEAR(from_q->y(), angles[1], 1e-12) << "order " << order;
        EXPECT_NEAR(from_q->z(), angles[2], 1e-12) << "order " << order;

        VectorPtr from_m = Vector::create();
        auto m = Matrix::create();
        m->makeRotationFromEuler(*Vector::create(angles[0], angles[1], angles[2]), order);
        from_m->setEulerFromRotationMatrix(*m, order);
        EXPECT_NEAR(from_m->x(), angles[0], 1e-12) << "order " << order;
        EXPECT_NEAR(from_m->y(), angles[1], 1e-12) << "order " << order;
        EXPECT_NEAR(from_m->z(), angles[2], 1e-12) << "order " << order;
    }
}

TEST(Vector, EulerExtractionEdgeCases) {
    for (int order = 0; order < 6; ++order) {
        VectorPtr v = Vector::create(1, 2, 3);
        // The identity quaternion yields zero angles in every order.
        v->setEulerFromQuaternion(*Quaternion::create(), order);
        expect_xyzw(*v, 0, 0, 0, 0);
    }
    // Orders outside 0 to 5 leave (1, 2, 3) as it was, yet each extraction still logs three calls,
    // six in total.
    for (int order : {7, -1}) {
        Watched t(1, 2, 3);
        t.v->setEulerFromQuaternion(*Quaternion::create(0.1, 0.2, 0.3, 0.9), order);
        expect_xyzw(*t.v, 1, 2, 3, 0);
        t.v->setEulerFromRotationMatrix(*Matrix::create()->makeRotationX(1).clone(), order);
        expect_xyzw(*t.v, 1, 2, 3, 0);
        EXPECT_EQ(t.log.calls.size(), 6u);
    }

    // m13 = 1: the gimbal case of order 0 sets z to 0.
    VectorPtr g = Vector::create(5, 5, 5);
    g->setEulerFromRotationMatrix(*Matrix::create(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0), 0);
    EXPECT_NEAR(g->y(), pi / 2, 1e-15);
    EXPECT_EQ(g->x(), 0);
    // Both x and z come out as exactly zero in this case, and only y carries the rotation.
    EXPECT_EQ(g->z(), 0);
}

// Static functions and operators return new vectors with w = 0, except Degrees and Radians, which
// keep the source's w of 3. Dividing by zero here gives infinity, unlike divideScalar(0) or the
// throwing divide, and a is left unchanged throughout.
TEST(Vector, StaticsAndOperatorsMakeNewVectors) {
    VectorPtr a = Vector::create(1, 2, 3, 4);
    VectorPtr b = Vector::create(4, 5, 6, 7);
    expect_xyzw(*Vector::Add(*a, *b), 5, 7, 9, 0);
    expect_xyzw(*Vector::Subtract(*a, *b), -3, -3, -3, 0);
    expect_xyzw(*Vector::MultiplyVector(*a, *b), 4, 10, 18, 0);
    expect_xyzw(*Vector::DivideVector(*b, *a), 4, 2.5, 2, 0);
    expect_xyzw(*Vector::Multiply(*a, 2), 2, 4, 6, 0);
    expect_xyzw(*Vector::Divide(*a, 2), 0.5, 1, 1.5, 0);
    expect_xyzw(*Vector::AddScalar(*a, 1), 2, 3, 4, 0);
    expect_xyzw(*Vector::SubtractScalar(*a, 1), 0, 1, 2, 0);
    expect_xyzw(*Vector::Cross(*Vector::create(0, 1, 0), *Vector::create(0, 0, 1)), 1, 0, 0, 0);
    expect_xyzw(*Vector::Degrees(*Vector::create(1, 0, 0, 3)), 57.29577951308238, 0, 0, 3);
    expect_xyzw(*Vector::Radians(*Vector::create(180, 0, 0, 3)), 180 * 0.017453292519943278, 0, 0,
                3);
    EXPECT_EQ(Vector::DivideVector(*a, *Vector::create())->x(), inf);

    expect_xyzw(*(a + b), 5, 7, 9, 0);
    expect_xyzw(*(a - b), -3, -3, -3, 0);
    expect_xyzw(*(a * b), 4, 10, 18, 0);
    expect_xyzw(*(b / a), 4, 2.5, 2, 0);
    expect_xyzw(*(a + 1), 2, 3, 4, 0);
    expect_xyzw(*(a - 1.5), -0.5, 0.5, 1.5, 0);
    expect_xyzw(*(a * 2), 2, 4, 6, 0);
    expect_xyzw(*(a / 2), 0.5, 1, 1.5, 0);
    expect_xyzw(*(a / 0), inf, inf, inf, 0);
    expect_xyzw(*a, 1, 2, 3, 4);

    CallLog log;
    // Listen sends every axis to the single "any" recorder.
    Vector::Listen(*a, log.recorder("any"));
    a->set_xyz(7, 8, 9);
    EXPECT_EQ(log.calls, (std::vector<Call>{{"any", 7}, {"any", 8}, {"any", 9}}));
}

}  // namespace
