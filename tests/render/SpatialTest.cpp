/*
 * Tests the spatial transform holder: its lazily made position, rotation, scale and matrix, the
 * float buffer that mirrors the matrix, the callbacks fired whenever a component of a held value
 * is set, and decomposing the matrix back into the three values. `Watched` wires all three
 * callbacks to one recorder. The recorder keeps each report's text and the address of the object
 * passed, so tests check both what was reported and which instance it came from. Later tests cover
 * callbacks that reassign or replace themselves, `destroy`, and lifetime: a held value must never
 * reach a spatial that is gone, nor one made after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffers/Float32Array.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Spatial.h"
#include "render/Vector.h"

namespace {

using loom::api::buffers::Float32Array;
using pigment::Matrix;
using pigment::MatrixPtr;
using pigment::Quaternion;
using pigment::QuaternionPtr;
using pigment::Spatial;
using pigment::SpatialPtr;
using pigment::Vector;
using pigment::VectorPtr;
using Names = std::vector<std::string>;

// A spatial whose three callbacks record which object they were given and
// what it held at that moment.
struct Watched {
    // The callbacks capture `this`, so a `Watched` must stay where it was built. Tests that need
    // several hold them through `unique_ptr`.
    SpatialPtr s = Spatial::create();
    Names calls;
    // The addresses are compared for identity only and never dereferenced.
    std::vector<const void*> given;

    Watched() {
        // The value text is taken at call time, so each report shows the state right after the
        // write that fired it.
        s->pos_changed = [this](const VectorPtr& v) { record("pos", v.get(), v->toString()); };
        s->rotation_changed = [this](const QuaternionPtr& q) {
            record("rotation", q.get(), q->toString());
        };
        s->scale_changed = [this](const VectorPtr& v) { record("scale", v.get(), v->toString()); };
    }

    void record(const std::string& name, const void* object, const std::string& value) {
        calls.push_back(name + " " + value);
        given.push_back(object);
    }
    void clear() {
        calls.clear();
        given.clear();
    }
};

// The mirror is read slot by slot in buffer order, all 16 floats.
std::vector<float> floats_of(const Spatial& s) {
    std::vector<float> out;
    for (int32_t i = 0; i < 16; ++i) out.push_back(Float32Array::get(*s.floats, i));
    return out;
}

// The identity reads the same whether the buffer is ordered by rows or by columns.
const std::vector<float> identity_floats = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Spatial, StartsAtTheOriginUnrotatedUnscaledWithAnIdentityMirror) {
    SpatialPtr s = Spatial::create();
    EXPECT_EQ(s->pos()->toString(), "{ x:0, y:0, z:0 }");
    // Position and scale also carry a `w`, which starts at 0.
    EXPECT_EQ(s->pos()->w, 0);
    EXPECT_EQ(s->rotation()->toString(), "{ x:0, y:0, z:0, w:1 }");
    EXPECT_EQ(s->scale()->toString(), "{ x:1, y:1, z:1 }");
    EXPECT_EQ(s->scale()->w, 0);
    EXPECT_EQ(s->get_matrix()->elements, Matrix::create()->elements);
    // The spatial's mirror is the same buffer the matrix's `float_copy` returns.
    EXPECT_EQ(s->floats, s->get_matrix()->float_copy());
    EXPECT_EQ(floats_of(*s), identity_floats);
    EXPECT_FALSE(s->ignore_listeners);
    EXPECT_FALSE(s->auto_decompose);
}

TEST(Spatial, EveryComponentChangeReportsTheWholeCurrentValueOnce) {
    Watched t;
    // A single component write reports once and passes the held vector itself.
    t.s->pos()->set_x(1);
    EXPECT_EQ(t.calls, (Names{"pos { x:1, y:0, z:0 }"}));
    EXPECT_EQ(t.given, (std::vector<const void*>{t.s->pos().get()}));

    t.clear();
    t.s->pos()->set_y(2);
    t.s->pos()->set_z(3);
    t.s->pos()->w = 4;  // w has no callback
    EXPECT_EQ(t.calls, (Names{"pos { x:1, y:2, z:0 }", "pos { x:1, y:2, z:3 }"}));

    // A group write stores all three before the first report.
    t.clear();
    t.s->pos()->set_xyz(7, 8, 9);
    // Hence three identical reports, one for each component written.
    EXPECT_EQ(t.calls, Names(3, "pos { x:7, y:8, z:9 }"));

    t.clear();
    t.s->rotation()->set_w(0.5);
    t.s->scale()->set_z(2);
    EXPECT_EQ(t.calls, (Names{"rotation { x:0, y:0, z:0, w:0.5 }", "scale { x:1, y:1, z:2 }"}));
}

TEST(Spatial, AssigningHooksAndReportsTheValueEvenWhenItIsTheSameOne) {
    Watched t;
    VectorPtr v = Vector::create(1, 2, 3);
    // `set_pos` returns its argument, and assigning the same vector again still reports.
    EXPECT_EQ(t.s->set_pos(v), v);
    EXPECT_EQ(t.s->set_pos(v), v);
    EXPECT_EQ(t.calls, Names(2, "pos { x:1, y:2, z:3 }"));

    QuaternionPtr q = Quaternion::create();
    t.clear();
    // Assigning reports the new value at once, and later edits to it report through the same hook.
    t.s->set_rotation(q);
    q->set_x(1);
    EXPECT_EQ(t.calls,
              (Names{"rotation { x:0, y:0, z:0, w:1 }", "rotation { x:1, y:0, z:0, w:1 }"}));

    // Null is stored and reported to nobody.
    t.clear();
    EXPECT_EQ(t.s->set_scale(nullptr), nullptr);
    EXPECT_EQ(t.s->scale(), nullptr);
    EXPECT_TRUE(t.calls.empty());
}

TEST(Spatial, AReplacedValueStillReportsTheCurrentOne) {
    Watched t;
    // The first position stays hooked after it is replaced. Its edit reports the spatial's current
    // position, not itself.
    VectorPtr first = t.s->pos();
    VectorPtr second = Vector::create(5, 5, 5);
    t.s->set_pos(second);
    t.clear();
    first->set_x(1);
    EXPECT_EQ(t.calls, (Names{"pos { x:5, y:5, z:5 }"}));
    EXPECT_EQ(t.given, (std::vector<const void*>{second.get()}));
}

TEST(Spatial, IgnoreListenersHooksSilently) {
    Watched t;
    // With listeners ignored, neither the assignment nor the edit reports.
    t.s->ignore_listeners = true;
    VectorPtr v = Vector::create();
    t.s->set_pos(v);
    v->set_x(1);
    EXPECT_TRUE(t.calls.empty());
    // It was hooked all the same.
    t.s->ignore_listeners = false;
    v->set_y(2);
    EXPECT_EQ(t.calls, (Names{"pos { x:1, y:2, z:0 }"}));
}

TEST(Spatial, ACallbackMayAssignAgainAndThatReportsBeforeItReturns) {
    Watched t;
    VectorPtr replacement = Vector::create(9, 9, 9);
    // The callback reassigns the position whenever it is handed anything but `replacement`. The
    // nested report runs inside the outer call.
    t.s->pos_changed = [&](const VectorPtr& v) {
        t.calls.push_back("pos " + v->toString());
        if (v != replacement) t.s->set_pos(replacement);
        t.calls.push_back("end");
    };
    t.s->pos()->set_x(1);
    // The trace runs as follows. `set_x(1)` reports {1,0,0}, and the callback assigns
    // `replacement`, which reports {9,9,9}. That inner call sees `replacement`, so it only appends
    // "end" and returns. The outer call then appends its own "end".
    EXPECT_EQ(t.calls, (Names{"pos { x:1, y:0, z:0 }", "pos { x:9, y:9, z:9 }", "end", "end"}));
    EXPECT_EQ(t.s->pos(), replacement);
}

TEST(Spatial, ACallbackMayReplaceItselfWhileItRunsAndCopiesAreIndependent) {
    SpatialPtr s = Spatial::create();
    Names calls;
    s->pos_changed = [&, tag = std::string("first")](const VectorPtr&) {
        s->pos_changed = [&](const VectorPtr&) { calls.push_back("second"); };
        calls.push_back(tag);  // its captures outlive the replacement
    };
    // The first edit runs the first callback, which installs the second. The next edit runs the
    // second.
    s->pos()->set_x(1);
    s->pos()->set_x(2);
    EXPECT_EQ(calls, (Names{"first", "second"}));

    // `VectorChanged` copies stay callable after the member is set to null. A null member means
    // edits report nothing, so `calls` stays at three.
    Spatial::VectorChanged copy = s->pos_changed;
    s->pos_changed = nullptr;
    EXPECT_FALSE(s->pos_changed);
    ASSERT_TRUE(copy);
    copy(s->pos());
    EXPECT_EQ(calls.back(), "second");
    s->pos()->set_x(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(Spatial, SetMatrixRefreshesTheMatrixOwnFloatBuffer) {
    SpatialPtr s = Spatial::create();
    // The buffer holds the arguments transposed: 1, 5, 9 and 13 land at buffer indices 0, 4, 8 and
    // 12. So buffer index k reads k+1.
    MatrixPtr m = Matrix::create(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16);
    EXPECT_EQ(s->set_matrix(m), m);
    EXPECT_EQ(s->get_matrix(), m);
    EXPECT_EQ(s->floats, m->float_copy());
    std::vector<float> expected;
    for (int i = 1; i <= 16; ++i) expected.push_back(static_cast<float>(i));
    EXPECT_EQ(floats_of(*s), expected);

    // A null matrix leaves the mirror as it was.
    auto mirror = s->floats;
    s->set_matrix(nullptr);
    EXPECT_EQ(s->get_matrix(), nullptr);
    EXPECT_EQ(s->floats, mirror);
}

TEST(Spatial, ValuesMadeOnFirstReadStayTheOnesHandedOutAndReport) {
    Watched t;
    VectorPtr pos = t.s->pos();
    QuaternionPtr rotation = t.s->rotation();
    VectorPtr scale = t.s->scale();
    MatrixPtr matrix = t.s->get_matrix();
    EXPECT_EQ(t.s->pos(), pos);
    EXPECT_EQ(t.s->rotation(), rotation);
    EXPECT_EQ(t.s->scale(), scale);
    EXPECT_EQ(t.s->get_matrix(), matrix);
    EXPECT_TRUE(t.calls.empty());

    pos->set_x(1);
    rotation->set_w(0.5);
    scale->set_z(2);
    EXPECT_EQ(t.calls, (Names{"pos { x:1, y:0, z:0 }", "rotation { x:0, y:0, z:0, w:0.5 }",
                              "scale { x:1, y:1, z:2 }"}));
}

TEST(Spatial, TheMirrorHoldsTheValuesOfItsLastRefreshWhenFirstRead) {
    // Edited in place, the matrix refreshes nothing: its mirror still reads
    // as made, until a matrix is assigned.
    SpatialPtr s = Spatial::create();
    // `makeTranslation` puts x at index 12. The mirror still reads identity until the matrix is
    // assigned again.
    s->get_matrix()->makeTranslation(3, 0, 0);
    EXPECT_EQ(floats_of(*s), identity_floats);
    EXPECT_EQ(s->floats, s->get_matrix()->float_copy());
    s->set_matrix(s->get_matrix());
    EXPECT_EQ(Float32Array::get(*s->floats, 12), 3);

    // A matrix assigned before the mirror was read is the one it stands for.
    SpatialPtr fresh = Spatial::create();
    MatrixPtr m = Matrix::create()->makeScale(2, 2, 2).clone();
    fresh->set_matrix(m);
    // The edit after assigning does not reach the mirror, which keeps the 2 from the scale at
    // index 0.
    m->set_M11(7);
    EXPECT_EQ(fresh->floats, m->float_copy());
    EXPECT_EQ(Float32Array::get(*fresh->floats, 0), 2);
}

TEST(Spatial, DecomposeReplacesAndReportsPositionRotationScaleInOrder) {
    Watched t;
    // The quaternion (0, 0, sin π/4, cos π/4) is a quarter turn about z.
    constexpr double pi = 3.141592653589793;
    // Translation (1, 2, 3), a quarter turn about z, scale (2, 3, 4).
    t.s->get_matrix()->compose(*Vector::create(1, 2, 3),
                               *Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4)),
                               *Vector::create(2, 3, 4));
    auto elements = t.s->get_matrix()->elements;
    VectorPtr old_pos = t.s->pos();
    QuaternionPtr old_rotation = t.s->rotation();
    VectorPtr old_scale = t.s->scale();

    // `decompose` returns the spatial itself, for chaining.
    EXPECT_EQ(&t.s->decompose(), t.s.get());
    ASSERT_EQ(t.calls.size(), 3u);
    EXPECT_EQ(t.calls[0], "pos { x:1, y:2, z:3 }");
    // Only the name is checked, since the sine and cosine components do not print exactly.
    EXPECT_EQ(t.calls[1].rfind("rotation", 0), 0u);
    EXPECT_EQ(t.calls[2], "scale { x:2, y:3, z:4 }");
    // The reports pass the newly made objects now held by the spatial.
    EXPECT_EQ(t.given, (std::vector<const void*>{t.s->pos().get(), t.s->rotation().get(),
                                                 t.s->scale().get()}));
    // Decomposing replaces the three objects rather than writing into the old ones, and it leaves
    // the matrix untouched.
    EXPECT_NE(t.s->pos(), old_pos);
    EXPECT_NE(t.s->rotation(), old_rotation);
    EXPECT_NE(t.s->scale(), old_scale);
    EXPECT_NEAR(t.s->rotation()->z(), std::sin(pi / 4), 1e-12);
    EXPECT_EQ(t.s->get_matrix()->elements, elements);

    // The new objects are hooked.
    t.clear();
    t.s->scale()->set_x(1);
    EXPECT_EQ(t.calls, (Names{"scale { x:1, y:3, z:4 }"}));
}

TEST(Spatial, DecomposeWithoutForceRunsOnlyWithAutoDecompose) {
    Watched t;
    t.s->get_matrix()->makeTranslation(1, 2, 3);
    VectorPtr old_pos = t.s->pos();
    // Without force, `decompose` does nothing unless `auto_decompose` is set. With it set, all
    // three values report.
    t.s->decompose(false);
    EXPECT_EQ(t.s->pos(), old_pos);
    EXPECT_TRUE(t.calls.empty());

    t.s->auto_decompose = true;
    t.s->decompose(false);
    EXPECT_EQ(t.s->pos()->toString(), "{ x:1, y:2, z:3 }");
    EXPECT_EQ(t.calls.size(), 3u);
}

TEST(Spatial, DecomposingAMirroredMatrixGivesPositiveScales) {
    SpatialPtr s = Spatial::create();
    // The negative x scale comes back as a positive 2.
    s->get_matrix()->makeScale(-2, 3, 1);
    s->decompose();
    EXPECT_EQ(s->scale()->toString(), "{ x:2, y:3, z:1 }");
}

TEST(Spatial, DestroyDropsEverythingAndOldValuesReachNothing) {
    Watched t;
    VectorPtr pos = t.s->pos();
    QuaternionPtr rotation = t.s->rotation();
    // After `destroy`, reads return null instead of making fresh values.
    t.s->destroy();
    EXPECT_EQ(t.s->get_matrix(), nullptr);
    EXPECT_EQ(t.s->floats, nullptr);
    EXPECT_EQ(t.s->pos(), nullptr);
    EXPECT_EQ(t.s->rotation(), nullptr);
    EXPECT_EQ(t.s->scale(), nullptr);

    // The released values keep their listeners; a change finds nothing to
    // report, and a destroyed spatial has nothing to decompose.
    pos->set_x(1);
    rotation->set_w(0);
    t.s->decompose();
    EXPECT_TRUE(t.calls.empty());
    // `decompose` on a destroyed spatial does not recreate the position.
    EXPECT_EQ(t.s->pos(), nullptr);
}

// Spatials made after one has gone may take its place in memory and bookkeeping; the old one's
// values must still reach nothing.
TEST(Spatial, ValuesOfAGoneSpatialDoNotReachTheOnesMadeAfterIt) {
    std::vector<VectorPtr> orphans;
    // Each spatial is dropped at once, and only its position is kept.
    for (int i = 0; i < 4; ++i) orphans.push_back(Spatial::create()->pos());
    std::vector<std::unique_ptr<Watched>> later;
    for (int i = 0; i < 4; ++i) later.push_back(std::make_unique<Watched>());
    for (const VectorPtr& orphan : orphans) orphan->set_xyz(1, 2, 3);
    for (const auto& watched : later) EXPECT_TRUE(watched->calls.empty());
    // The later spatials still report their own edits.
    later.front()->s->pos()->set_x(5);
    EXPECT_EQ(later.front()->calls, (Names{"pos { x:5, y:0, z:0 }"}));
}

TEST(Spatial, HeldValuesDoNotKeepTheSpatialAlive) {
    VectorPtr pos;
    std::weak_ptr<Spatial> weak;
    {
        // Holding the position past the scope must not keep the spatial alive.
        SpatialPtr s = Spatial::create();
        pos = s->pos();
        weak = s;
    }
    EXPECT_TRUE(weak.expired());
    pos->set_x(1);  // its listener finds the spatial gone
    // The write itself still lands in the value.
    EXPECT_EQ(pos->x(), 1);
}

}  // namespace
