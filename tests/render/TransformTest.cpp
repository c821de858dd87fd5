/*
 * Tests Transform, which turns a local Spatial (position, rotation, scale, origin) and an optional
 * parent into a world matrix that is rebuilt lazily. Writes to the components mark the transform
 * dirty and call its handlers. Reading get_world or world_matrix first cleans the ancestors, then
 * the transform itself, then calls its clean listeners; a child that joined a parent is one of
 * those listeners. Tests log handler calls into `events` to check their exact order, and `apply`
 * pushes a point through the world matrix to check placement. SetUp installs a fresh Utils service
 * in pigment::Services for every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "render/common/Utils.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Float32Array.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Services.h"
#include "render/Spatial.h"
#include "render/Transform.h"
#include "render/Vector.h"

namespace {

using pigment::Matrix;
using pigment::MatrixPtr;
using pigment::Quaternion;
using pigment::QuaternionPtr;
using pigment::Spatial;
using pigment::SpatialPtr;
using pigment::Transform;
using pigment::TransformPtr;
using pigment::Vector;
using pigment::VectorPtr;
using Handler = Transform::TransformHandler;
using VectorHandler = Transform::VectorHandler;
using Names = std::vector<std::string>;

// pi/4 gives the half-angle for the quarter turn built below.
constexpr double pi = 3.141592653589793;

class TransformTest : public testing::Test {
protected:
    // A new service for each test, so no test sees state left by another.
    void SetUp() override { pigment::Services::utils = std::make_shared<kiln::utils::Utils>(); }

    // A handler that logs `name`, then runs `also`.
    Handler logger(std::string name, std::function<void()> also = {}) {
        // Each call wraps a new lambda, and unlisten matches no other handler made this way. To
        // remove one later, keep the Handler that was returned.
        return Handler([this, name, also](const TransformPtr&) {
            events.push_back(name);
            if (also) also();
        });
    }

    // Logs the dirty marks and cleans of `t` under `name`.
    void watch(const TransformPtr& t, const std::string& name) {
        // Dirty handlers run when the transform is marked, and listen handlers run after a clean.
        t->listen_dirty(logger(name + " dirty"));
        t->listen(logger(name + " cleaned"));
    }

    Names events;
};

// w = 1 so the translation applies. get_world cleans the transform before its matrix is read.
VectorPtr apply(const TransformPtr& t, double x, double y, double z) {
    VectorPtr p = Vector::create(x, y, z, 1);
    p->transform(*t->get_world()->get_matrix());
    return p;
}

// The 1e-12 tolerance absorbs the rounding of sin and cos in the quarter turn.
void expect_point(const VectorPtr& p, double x, double y, double z) {
    EXPECT_NEAR(p->x(), x, 1e-12);
    EXPECT_NEAR(p->y(), y, 1e-12);
    EXPECT_NEAR(p->z(), z, 1e-12);
}

// Components in x, y, z, w order, with sin and cos of half of pi/2 about z. The turn takes the x
// axis to the y axis.
QuaternionPtr quarter_turn_z() {
    return Quaternion::create(0, 0, std::sin(pi / 4), std::cos(pi / 4));
}

// A new transform is dirty, and its first get_world cleans it to the identity.
TEST_F(TransformTest, ANewTransformIsDirtyAndCleansToTheIdentityOnFirstRead) {
    TransformPtr t = Transform::create();
    EXPECT_EQ(t->name, "transform");
    EXPECT_FALSE(t->id.empty());
    EXPECT_EQ(t->toString(), "Transform (" + t->id + ")");
    EXPECT_NE(Transform::create()->id, t->id);
    EXPECT_TRUE(t->dirty());
    EXPECT_EQ(t->get_parent(), nullptr);
    EXPECT_EQ(t->get_origin()->toString(), "{ x:0, y:0, z:0 }");

    EXPECT_EQ(t->get_world()->get_matrix()->elements, Matrix::create()->elements);
    EXPECT_FALSE(t->dirty());
}

// The origin is the pivot and the position places it. For the point (0,0,0): minus origin gives
// (-1,0,0), scaling x by 2 gives (-2,0,0), the quarter turn gives (0,-2,0), and plus position
// gives (10,-2,0). The origin itself lands exactly on the position.
TEST_F(TransformTest, LocalMatrixCarriesTheOriginToThePositionAndTurnsAndScalesAboutIt) {
    TransformPtr t = Transform::create();
    t->get_pos()->set_x(10);
    t->set_rotation(quarter_turn_z());
    t->get_scale()->set_x(2);
    t->set_origin(Vector::create(1, 0, 0));
    expect_point(apply(t, 1, 0, 0), 10, 0, 0);
    expect_point(apply(t, 0, 0, 0), 10, -2, 0);
    expect_point(apply(t, 2, 0, 0), 10, 2, 0);
}

// The product translation(origin) * rotation * scale, position set, * translation(-origin),
// spelled out with the matrix operations.
MatrixPtr general_local(const Vector& pos, const Quaternion& rotation, const Vector& scale,
                        const Vector& origin) {
    // setPosition overwrites the translation column that the first makeTranslation put there. The
    // result maps p to R·S·(p − origin) + pos, which matches the trace in the test above.
    MatrixPtr turn = Matrix::create();
    turn->makeRotationFromQuaternion(rotation);
    MatrixPtr undo = Matrix::create();
    undo->makeTranslation(-origin.x(), -origin.y(), -origin.z());
    MatrixPtr m = Matrix::create();
    m->makeTranslation(origin.x(), origin.y(), origin.z());
    m->multiply(*turn);
    m->scale(scale);
    m->setPosition(pos);
    m->multiply(*undo);
    return m;
}

// Entries equal bit for bit: zero signs count and NaN equals NaN.
void expect_same_entries(const Matrix& got, const Matrix& want) {
    // Plain == would treat -0 and +0 as equal and NaN as unequal to itself. This check keeps the
    // sign of zero and accepts NaN against NaN.
    for (size_t i = 0; i < 16; ++i) {
        double a = got.elements.get(i), b = want.elements.get(i);
        EXPECT_TRUE((std::isnan(a) && std::isnan(b)) ||
                    (a == b && std::signbit(a) == std::signbit(b)))
            << "entry " << i << ": " << a << " vs " << b;
    }
}

// Moving only is the common case; whatever shortcut it takes, the matrices must be the ones the
// full product gives, for awkward positions too, and after a turn and back.
TEST_F(TransformTest, AMovedOnlyTransformHasTheFullProductsMatrices) {
    // Signed zeros, subnormal, huge, infinite and NaN values are where two ways of computing the
    // same matrix can differ bit for bit, so each must match the full product exactly.
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char* what;
        double x, y, z;
        double origin_x;
    };
    const Case cases[] = {
        {"plain", 3, -4, 5, 0},
        {"negative zeros", -0.0, 0, -0.0, 0},
        {"tiny and huge", 1e-310, -1e300, 0.1, 0},
        {"infinite", inf, 0, 0, 0},
        {"not a number", 0, nan, 0, 0},
        {"negative-zero pivot", -0.0, 2, 0, -0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransformPtr t = Transform::create();
        t->set_origin(Vector::create(c.origin_x, 0, 0));
        t->get_pos()->set_xyz(c.x, c.y, c.z);
        MatrixPtr want = general_local(*t->get_pos(), *t->get_rotation(), *t->get_scale(),
                                       *t->get_origin());
        expect_same_entries(*t->get_world()->get_matrix(), *want);
        expect_same_entries(*t->get_local()->get_matrix(), *want);

        // After a turn, a clean and a turn back to the identity, both matrices must again equal
        // the moved-only product.
        t->set_rotation(quarter_turn_z());
        t->get_world();
        t->set_rotation(Quaternion::create());
        expect_same_entries(*t->get_world()->get_matrix(), *want);
    }
}

// The local spatials outlive their transforms because only `orphans` holds them. Writes to them
// must call no handler and mark none of the later, already cleaned transforms.
TEST_F(TransformTest, ATransformMadeAfterAGoneOneIsNotMarkedByTheOldOnesValues) {
    std::vector<SpatialPtr> orphans;
    for (int i = 0; i < 4; ++i) orphans.push_back(Transform::create()->get_local());
    std::vector<TransformPtr> later;
    for (int i = 0; i < 4; ++i) {
        later.push_back(Transform::create());
        later.back()->get_world();
        watch(later.back(), "later");
    }
    for (const SpatialPtr& orphan : orphans) orphan->pos()->set_x(1);
    EXPECT_TRUE(events.empty());
    for (const TransformPtr& t : later) EXPECT_FALSE(t->dirty());
}

// The same MatrixPtr objects are updated on clean, so a holder of an earlier pointer sees the new
// values.
TEST_F(TransformTest, WorldMatrixIsRebuiltInPlace) {
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(parent);
    MatrixPtr root_world = parent->get_world()->get_matrix();
    MatrixPtr child_world = child->get_world()->get_matrix();
    MatrixPtr child_local = child->get_local()->get_matrix();
    parent->get_pos()->set_x(5);
    child->get_pos()->set_y(3);
    EXPECT_EQ(child->get_world()->get_matrix(), child_world);
    EXPECT_EQ(parent->get_world()->get_matrix(), root_world);
    EXPECT_EQ(child->get_local()->get_matrix(), child_local);
    // Parent x 5 plus child y 3 carries the child's origin to (5,3,0).
    expect_point(apply(child, 0, 0, 0), 5, 3, 0);
}

// The child's reference alone keeps the parent alive after its scope ends.
TEST_F(TransformTest, AChildKeepsAParentThatNothingElseHolds) {
    TransformPtr child = Transform::create();
    std::weak_ptr<Transform> watched;
    {
        TransformPtr parent = Transform::create();
        parent->get_pos()->set_x(40);
        child->set_parent(parent);
        watched = parent;
    }
    ASSERT_FALSE(watched.expired());
    expect_point(apply(child, 1, 0, 0), 41, 0, 0);
    // The parent holds no child: dropping the child frees both.
    child = nullptr;
    EXPECT_TRUE(watched.expired());
}

// A component write marks the transform and reports the change, but the matrices stay stale until
// the next read, so the local matrix still holds the elements from before.
TEST_F(TransformTest, AComponentChangeMarksDirtyThenReportsAndRebuildsNothing) {
    TransformPtr t = Transform::create();
    t->get_world();
    auto elements = t->get_world()->get_matrix()->elements;
    VectorPtr pos = t->get_pos();
    t->listen_dirty(Handler([&](const TransformPtr& x) {
        EXPECT_EQ(x, t);
        events.push_back("dirty");
    }));
    t->listen_pos(VectorHandler([&](const VectorPtr& v) {
        EXPECT_EQ(v, pos);
        events.push_back("pos " + v->toString());
    }));
    t->listen_rotation(Transform::QuaternionHandler(
        [&](const QuaternionPtr& q) { events.push_back("rotation " + q->toString()); }));
    t->listen_scale(
        VectorHandler([&](const VectorPtr& v) { events.push_back("scale " + v->toString()); }));

    pos->set_x(1);
    EXPECT_EQ(events, (Names{"dirty", "pos { x:1, y:0, z:0 }"}));
    EXPECT_TRUE(t->dirty());
    EXPECT_EQ(t->get_local()->get_matrix()->elements, elements);

    // A group write reports each component, every time with all three written.
    events.clear();
    // set_xyz reports once per component, and each report already sees all three new values,
    // giving three dirty and three pos entries.
    pos->set_xyz(4, 5, 6);
    EXPECT_EQ(events, (Names{"dirty", "pos { x:4, y:5, z:6 }", "dirty", "pos { x:4, y:5, z:6 }",
                             "dirty", "pos { x:4, y:5, z:6 }"}));

    events.clear();
    // The rotation's own write and the scale assignment each mark dirty and then report the new
    // value.
    t->get_rotation()->set_w(0.5);
    t->set_scale(Vector::create(2, 2, 2));
    EXPECT_EQ(events, (Names{"dirty", "rotation { x:0, y:0, z:0, w:0.5 }", "dirty",
                             "scale { x:2, y:2, z:2 }"}));

    // With a zero origin, the point (0,0,0) maps to the position whatever the rotation and scale
    // are.
    expect_point(apply(t, 0, 0, 0), 4, 5, 6);
}

TEST_F(TransformTest, SetDirtyFalseOnlyClearsTheFlag) {
    TransformPtr t = Transform::create();
    watch(t, "t");
    // set_dirty returns the new flag. Clearing it calls no handler, and setting it calls the dirty
    // handlers.
    EXPECT_FALSE(t->set_dirty(false));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(t->set_dirty(true));
    EXPECT_EQ(events, (Names{"t dirty"}));
}

TEST_F(TransformTest, AssigningTheOriginMarksDirtyButEditingItDoesNot) {
    TransformPtr t = Transform::create();
    t->get_world();
    VectorPtr origin = Vector::create(1, 0, 0);
    t->listen_dirty(logger("dirty"));
    t->listen_origin(VectorHandler([&](const VectorPtr& v) {
        EXPECT_EQ(v, origin);
        events.push_back("origin");
    }));
    // Assigning marks dirty and then reports. The edit to origin's x below reaches no handler and
    // leaves the transform clean.
    EXPECT_EQ(t->set_origin(origin), origin);
    EXPECT_EQ(events, (Names{"dirty", "origin"}));

    t->get_world();
    events.clear();
    origin->set_x(5);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(t->dirty());
}

TEST_F(TransformTest, AMovedParentIsCleanedBeforeTheChildOnTheChildsRead) {
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(parent);
    child->get_pos()->set_y(1);
    child->get_world();
    watch(parent, "parent");
    watch(child, "child");

    parent->get_pos()->set_x(10);
    // Moving the parent marks only the parent. The child learns of it only when it is read.
    EXPECT_EQ(events, (Names{"parent dirty"}));
    EXPECT_FALSE(child->dirty());

    events.clear();
    // The child's read cleans the parent first. The parent's clean list marks the child dirty
    // before the parent's own logger, and then the child cleans.
    expect_point(apply(child, 0, 0, 0), 10, 1, 0);
    // The child's entry comes first in the parent's clean list: it joined first.
    EXPECT_EQ(events, (Names{"child dirty", "parent cleaned", "child cleaned"}));
    EXPECT_FALSE(parent->dirty());
    EXPECT_FALSE(child->dirty());
}

TEST_F(TransformTest, AMovedGrandparentReachesTheGrandchildAtOnce) {
    TransformPtr grandparent = Transform::create();
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    parent->set_parent(grandparent);
    child->set_parent(parent);
    parent->set_rotation(quarter_turn_z());
    child->get_pos()->set_x(1);
    child->get_world();
    watch(grandparent, "grandparent");
    watch(parent, "parent");
    watch(child, "child");

    grandparent->get_pos()->set_x(100);
    // Clears the grandparent's own dirty mark. What remains is the chain cleaned from the top
    // down, each clean marking the child below it dirty before that clean's logger runs.
    events.clear();
    // The parent's quarter turn carries the child's x of 1 to y = 1, and the grandparent adds x =
    // 100.
    expect_point(apply(child, 0, 0, 0), 100, 1, 0);
    EXPECT_EQ(events, (Names{"parent dirty", "grandparent cleaned", "child dirty", "parent cleaned",
                             "child cleaned"}));

    // Reading again rebuilds nothing.
    events.clear();
    child->get_world();
    EXPECT_TRUE(events.empty());
}

// clean called directly on the child also cleans the grandparent it depends on.
TEST_F(TransformTest, CleaningDirectlyAlsoBringsTheAncestorsUpToDate) {
    TransformPtr grandparent = Transform::create();
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    parent->set_parent(grandparent);
    child->set_parent(parent);
    MatrixPtr world = child->get_world()->get_matrix();
    grandparent->get_pos()->set_y(7);
    child->set_dirty(true);
    child->clean();
    EXPECT_FALSE(child->dirty());
    EXPECT_FALSE(grandparent->dirty());
    // Entry 13 holds the y translation, just as entry 12 holds x in the tests below.
    EXPECT_EQ(world->elements.get(13), 7);
}

TEST_F(TransformTest, ANewParentKeepsTheLocalPlacementAndTakesOverTheCleanEntry) {
    TransformPtr first = Transform::create();
    TransformPtr second = Transform::create();
    TransformPtr child = Transform::create();
    first->get_pos()->set_x(1);
    second->get_pos()->set_x(2);
    child->get_pos()->set_y(5);
    child->set_parent(first);
    expect_point(apply(child, 0, 0, 0), 1, 5, 0);

    std::vector<TransformPtr> told;
    child->listen_parent(Handler([&](const TransformPtr& p) { told.push_back(p); }));
    watch(child, "child");
    // Reparenting keeps the local position (0,5,0) and places it under the new parent, marks
    // dirty, and reports the new parent.
    EXPECT_EQ(child->set_parent(second), second);
    EXPECT_EQ(events, (Names{"child dirty"}));
    EXPECT_EQ(told, (std::vector<TransformPtr>{second}));
    expect_point(apply(child, 0, 0, 0), 2, 5, 0);
    EXPECT_EQ(child->get_pos()->toString(), "{ x:0, y:5, z:0 }");

    // Only the new parent's clean reaches the child now.
    events.clear();
    // The first parent's clean list no longer holds the child, so its clean marks nothing.
    first->get_pos()->set_x(3);
    first->get_world();
    EXPECT_TRUE(events.empty());
    second->get_pos()->set_x(3);
    second->get_world();
    EXPECT_EQ(events, (Names{"child dirty"}));
}

TEST_F(TransformTest, SettingTheSameParentAgainMovesTheEntryToTheEnd) {
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(parent);
    child->get_world();
    parent->listen(logger("other"));
    watch(child, "child");
    int parent_calls = 0;
    child->listen_parent(Handler([&](const TransformPtr& p) {
        EXPECT_EQ(p, parent);
        ++parent_calls;
    }));

    // The child's entry joined before "other", so it runs first.
    parent->set_dirty(true);
    parent->clean();
    EXPECT_EQ(events, (Names{"child dirty", "other"}));

    // Setting the same parent again is still reported, and it moves the child's entry behind
    // "other" in the parent's clean list.
    child->set_parent(parent);
    EXPECT_EQ(parent_calls, 1);
    events.clear();
    parent->set_dirty(true);
    parent->clean();
    EXPECT_EQ(events, (Names{"other", "child dirty"}));
}

TEST_F(TransformTest, ANullParentOnARootMarksDirtyAndIsReported) {
    TransformPtr t = Transform::create();
    t->get_world();
    watch(t, "t");
    std::vector<TransformPtr> told;
    t->listen_parent(Handler([&](const TransformPtr& p) { told.push_back(p); }));
    // A null parent on a root is not skipped: it still marks the transform and reports null.
    EXPECT_EQ(t->set_parent(nullptr), nullptr);
    EXPECT_EQ(events, (Names{"t dirty"}));
    EXPECT_EQ(told, (std::vector<TransformPtr>{nullptr}));
}

TEST_F(TransformTest, AParentCycleIsRefusedWithALogLine) {
    std::vector<std::string> lines;
    // Routes debug messages into `lines` so the refusals can be read.
    loom::api::Debug::set_trace([&](const std::string& message, const loom::api::TracePosition&) {
        lines.push_back(message);
    });
    TransformPtr a = Transform::create();
    TransformPtr b = Transform::create();
    TransformPtr c = Transform::create();
    b->set_parent(a);
    c->set_parent(b);
    a->get_world();
    c->get_world();
    watch(a, "a");
    a->listen_parent(logger("a parent"));

    // c is a's grandchild, and c as its own parent is a cycle too. Both refusals return the
    // current parent, change nothing, call no handler, and log one line each.
    EXPECT_EQ(a->set_parent(c), nullptr);
    EXPECT_EQ(c->set_parent(c), b);
    EXPECT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(c->get_parent(), b);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("refused " + c->toString() + " as parent of " + a->toString()),
              std::string::npos);
    EXPECT_NE(lines[1].find("own ancestor"), std::string::npos);

    // The hierarchy still cleans.
    a->get_pos()->set_x(1);
    // Only a moved, so c's origin lands at (1,0,0) through b.
    expect_point(apply(c, 0, 0, 0), 1, 0, 0);
}

TEST_F(TransformTest, WalksSeeAppendedHandlersAndSkipAfterARemoval) {
    TransformPtr t = Transform::create();
    Handler late = logger("late");
    // A handler added during a clean walk runs in that same walk.
    t->listen(logger("appends", [&] { t->listen(late); }));
    t->get_world();
    EXPECT_EQ(events, (Names{"appends", "late"}));

    TransformPtr u = Transform::create();
    events.clear();
    Handler leaver;
    // Assigned after declaration so the lambda can unlisten this same Handler by equality.
    leaver = logger("leaver", [&] { u->unlisten(leaver); });
    u->listen(leaver);
    u->listen(logger("skipped"));
    u->listen(logger("third"));
    // Removing the current entry during a walk makes the walk pass over the entry that followed
    // it, so "skipped" never runs.
    u->get_world();
    EXPECT_EQ(events, (Names{"leaver", "third"}));
}

TEST_F(TransformTest, AWalkGoesOnOverItsListWhenTheTransformIsDestroyed) {
    TransformPtr t = Transform::create();
    // Destroying the transform mid-walk does not stop the walk over the handlers it had.
    t->listen(logger("destroys", [&] { t->destroy(); }));
    t->listen(logger("still called"));
    t->get_world();
    EXPECT_EQ(events, (Names{"destroys", "still called"}));
}

TEST_F(TransformTest, UnlistenRemovesOneEqualEntry) {
    TransformPtr t = Transform::create();
    // unlisten returns whether it removed an entry, and a fresh logger matches nothing.
    EXPECT_FALSE(t->unlisten_dirty(logger("never")));

    Handler twice = logger("twice");
    // Registering twice gives two entries, and one unlisten removes only one of them.
    t->listen_dirty(twice);
    t->listen_dirty(twice);
    t->set_dirty(true);
    EXPECT_EQ(events, (Names{"twice", "twice"}));
    EXPECT_TRUE(t->unlisten_dirty(twice));
    events.clear();
    t->set_dirty(true);
    EXPECT_EQ(events, (Names{"twice"}));
    EXPECT_FALSE(t->unlisten_dirty(logger("never")));

    // A handler made afresh from the same owner and operation is equal.
    int owner = 0;
    t->listen_origin(
        VectorHandler(&owner, "on_origin", [&](const VectorPtr&) { events.push_back("origin"); }));
    EXPECT_TRUE(t->unlisten_origin(VectorHandler(&owner, "on_origin", {})));
    events.clear();
    t->set_origin(Vector::create());
    // Only the dirty handler runs, which shows the origin handler was removed.
    EXPECT_EQ(events, (Names{"twice"}));
}

TEST_F(TransformTest, AutoDecomposeMakesTheWorldPlacementFollowTheMatrix) {
    TransformPtr t = Transform::create();
    // By default a clean leaves the world spatial's pos object and value untouched.
    VectorPtr world_pos = t->get_world()->pos();
    t->get_pos()->set_x(3);
    t->get_world();
    EXPECT_EQ(t->get_world()->pos(), world_pos);
    EXPECT_EQ(world_pos->toString(), "{ x:0, y:0, z:0 }");

    // With auto_decompose on, each clean decomposes the matrix into a new pos object, giving
    // (3,4,0) here and a different object on every clean.
    t->get_world()->auto_decompose = true;
    t->get_pos()->set_y(4);
    SpatialPtr world = t->get_world();
    EXPECT_NE(world->pos(), world_pos);
    EXPECT_EQ(world->pos()->toString(), "{ x:3, y:4, z:0 }");
    VectorPtr before = world->pos();
    t->set_dirty(true);
    t->get_world();
    EXPECT_NE(world->pos(), before);
}

TEST_F(TransformTest, OnlyAChildsCleanRefreshesTheWorldFloatMirror) {
    TransformPtr root = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(root);
    root->get_pos()->set_x(8);
    child->get_world();
    // Entry 12 is the x translation.
    auto x_of = [](const TransformPtr& t) {
        return loom::api::buffers::Float32Array::get(*t->get_world()->floats, 12);
    };
    EXPECT_EQ(x_of(root), 0);  // stale: a root copies into its matrix only
    EXPECT_EQ(root->get_world()->get_matrix()->elements.get(12), 8);
    EXPECT_EQ(x_of(child), 8);
}

// The dirty mark during set_local is made while the old local is still in place. Afterwards both
// spatials report to the transform, and the world is built from the new one.
TEST_F(TransformTest, ANewLocalSpatialIsHookedAndTheOldOneStillReports) {
    TransformPtr t = Transform::create();
    t->get_world();
    SpatialPtr old_local = t->get_local();
    SpatialPtr fresh = Spatial::create();
    t->listen_dirty(Handler([&](const TransformPtr& x) {
        events.push_back(x->get_local() == old_local ? "dirty, local old" : "dirty, local fresh");
    }));
    t->listen_pos(
        VectorHandler([&](const VectorPtr& v) { events.push_back("pos " + v->toString()); }));
    EXPECT_EQ(t->set_local(fresh), fresh);
    EXPECT_EQ(events, (Names{"dirty, local old"}));

    events.clear();
    fresh->pos()->set_x(2);
    old_local->pos()->set_x(9);
    EXPECT_EQ(events, (Names{"dirty, local fresh", "pos { x:2, y:0, z:0 }", "dirty, local fresh",
                             "pos { x:9, y:0, z:0 }"}));
    // The world uses the fresh spatial's x of 2, not the old one's 9.
    expect_point(apply(t, 0, 0, 0), 2, 0, 0);
}

TEST_F(TransformTest, ADestroyedTransformNoLongerCleansOrIsMarkedByItsParent) {
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(parent);
    child->get_world();
    // After destroy, the spatials read null, dirty stays true, and the parent is still returned.
    child->destroy();
    EXPECT_EQ(child->get_world(), nullptr);
    EXPECT_EQ(child->get_local(), nullptr);
    EXPECT_EQ(child->get_origin(), nullptr);
    EXPECT_TRUE(child->dirty());
    EXPECT_EQ(child->get_parent(), parent);

    // The parent's clean no longer marks the destroyed child.
    child->set_dirty(false);
    parent->get_pos()->set_x(1);
    parent->get_world();
    EXPECT_FALSE(child->dirty());

    // Its placement is gone; reads give null and writes change nothing.
    EXPECT_EQ(child->get_pos(), nullptr);
    // Writes to a destroyed transform return null. The later clean and the second destroy run
    // without throwing.
    EXPECT_EQ(child->set_pos(Vector::create()), nullptr);
    child->set_dirty(true);
    child->clean();
    child->destroy();
}

TEST_F(TransformTest, ADestroyedParentCountsAsNone) {
    TransformPtr parent = Transform::create();
    TransformPtr child = Transform::create();
    parent->get_pos()->set_x(10);
    child->get_pos()->set_y(1);
    child->set_parent(parent);
    expect_point(apply(child, 0, 0, 0), 10, 1, 0);

    // A destroyed parent contributes nothing to the child's world, although get_parent still
    // returns it.
    parent->destroy();
    child->set_dirty(true);
    expect_point(apply(child, 0, 0, 0), 0, 1, 0);
    EXPECT_EQ(child->get_parent(), parent);
}

TEST_F(TransformTest, ADroppedChildLeavesNoEntryInItsParentsCleanList) {
    TransformPtr parent = Transform::create();
    std::weak_ptr<Transform> weak;
    const void* address = nullptr;
    {
        TransformPtr child = Transform::create();
        child->set_parent(parent);
        weak = child;
        address = child.get();
    }
    EXPECT_TRUE(weak.expired());
    // This handler would match the child's clean-list entry by owner and name. The false result
    // shows the entry went with the child.
    EXPECT_FALSE(parent->unlisten(Handler(address, "on_parent_cleaned", {})));
}

TEST_F(TransformTest, TheSpatialsAndValuesCallbacksAreTheTransformsOwnAndReplaceable) {
    TransformPtr t = Transform::create();
    t->get_world();
    SpatialPtr local = t->get_local();
    VectorPtr pos = t->get_pos();

    // Read back, the transform's callbacks are callable and mark it as a move does.
    ASSERT_TRUE(local->pos_changed);
    ASSERT_TRUE(pos->listen_x);
    // The callbacks the transform installed in its spatial and vectors are readable, and calling
    // them marks the transform just as a real move does.
    std::function<void(VectorPtr)> reported = local->pos_changed;
    reported(pos);
    EXPECT_TRUE(t->dirty());
    t->get_world();
    // Calling the x callback marks the transform whatever the value passed.
    pigment::Listener x_hook = pos->listen_x.get();
    x_hook(0);
    EXPECT_TRUE(t->dirty());
    t->get_world();

    // Clearing one field's callback leaves the others reporting.
    pos->listen_x = nullptr;
    pos->set_x(4);
    EXPECT_FALSE(t->dirty());
    pos->set_y(4);
    EXPECT_TRUE(t->dirty());
    t->get_world();

    // A caller's callback in the spatial replaces the transform's.
    int calls = 0;
    // Replacing the spatial's position callback diverts position reports away from the transform,
    // but rotation writes still mark it.
    local->pos_changed = [&](const VectorPtr&) { ++calls; };
    pos->set_y(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->dirty());
    t->get_rotation()->set_z(0.5);
    EXPECT_TRUE(t->dirty());
}

TEST_F(TransformTest, ADirtyHandlerMayLetGoOfTheMovedTransform) {
    TransformPtr t = Transform::create();
    VectorPtr pos = t->get_pos();
    std::weak_ptr<Transform> weak = t;
    // The handler drops the test's last strong reference to the transform while the move is still
    // reporting.
    t->listen_dirty(Handler([&](const TransformPtr&) { t = nullptr; }));
    t->listen_pos(VectorHandler([&](const VectorPtr& v) { events.push_back(v->toString()); }));
    t->get_world();
    pos->set_x(3);
    // The move finished reporting before the transform went.
    EXPECT_EQ(events, (Names{"{ x:3, y:0, z:0 }"}));
    EXPECT_TRUE(weak.expired());
    // Once the transform is gone, writes to the surviving position vector report nothing.
    pos->set_y(1);
    EXPECT_EQ(events.size(), 1u);
}

// A group write reaches the transform as one report per component whenever anyone could see
// them, also when what listens changes during the write.
TEST_F(TransformTest, AGroupWriteReportsEachComponentToWhoeverListens) {
    Handler leaving;
    struct Case {
        const char* name;
        std::function<void(Transform&)> setup;
        Names expected;
    };
    // Expected logs per case: three dirty marks; three position reports with no dirty handler; one
    // dirty mark when the first mark silences the vector; one when the handler removes itself; the
    // y report going to its own callback between the x and z marks; three reports to the replaced
    // spatial callback, each with all three values.
    const std::vector<Case> cases = {
        {"dirty handler", [&](Transform& t) { t.listen_dirty(logger("dirty")); },
         {"dirty", "dirty", "dirty"}},
        {"position handler, clean handler",
         [&](Transform& t) {
             t.listen(logger("cleaned"));
             t.listen_pos(VectorHandler([&](const VectorPtr&) { events.push_back("pos"); }));
         },
         {"pos", "pos", "pos"}},
        {"dirty handler silencing the position",
         [&](Transform& t) {
             t.listen_dirty(logger("dirty", [&t] { t.get_pos()->ignore_listeners = true; }));
         },
         {"dirty"}},
        {"dirty handler leaving on its first call",
         [&](Transform& t) {
             leaving = logger("dirty", [&] { t.unlisten_dirty(leaving); });
             t.listen_dirty(leaving);
         },
         {"dirty"}},
        {"y given its own callback",
         [&](Transform& t) {
             t.listen_dirty(logger("dirty"));
             t.get_pos()->listen_y = [&](double y) { events.push_back("y " + std::to_string(int(y))); };
         },
         {"dirty", "y 5", "dirty"}},
        {"the spatial's callback replaced",
         [&](Transform& t) {
             t.get_local()->pos_changed = [&](const VectorPtr& v) {
                 events.push_back("spatial " + v->toString());
             };
         },
         {"spatial { x:4, y:5, z:6 }", "spatial { x:4, y:5, z:6 }", "spatial { x:4, y:5, z:6 }"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        TransformPtr t = Transform::create();
        t->get_world();
        c.setup(*t);
        t->get_pos()->set_xyz(4, 5, 6);
        EXPECT_EQ(events, c.expected);
        // Undoes the silencing case. set_dirty(true) is needed because some cases diverted the
        // reports, so the next read must rebuild from (4,5,6).
        t->get_pos()->ignore_listeners = false;
        t->set_dirty(true);
        expect_point(apply(t, 0, 0, 0), 4, 5, 6);
    }

    // With nobody listening, the write still marks the transform dirty.
    TransformPtr quiet = Transform::create();
    quiet->get_world();
    // Even with no handlers, the group write marks the transform dirty.
    quiet->get_pos()->set_xy(2, 3);
    EXPECT_TRUE(quiet->dirty());
    expect_point(apply(quiet, 0, 0, 0), 2, 3, 0);
}

TEST_F(TransformTest, TheWorldMatrixReadAloneIsTheOneTheWorldSpatialLaterHolds) {
    auto x_of = [](const Matrix* m) { return m->elements.get(12); };
    TransformPtr root = Transform::create();
    TransformPtr child = Transform::create();
    child->set_parent(root);
    root->get_pos()->set_x(8);
    child->get_pos()->set_x(1);

    // Read alone, each is brought up to date, the child's through its parent.
    const Matrix* child_matrix = child->world_matrix();
    ASSERT_NE(child_matrix, nullptr);
    EXPECT_EQ(x_of(child_matrix), 9);
    const Matrix* root_matrix = root->world_matrix();
    EXPECT_EQ(x_of(root_matrix), 8);

    // The world spatial made later holds that very matrix, and a move reaches it.
    EXPECT_EQ(root->get_world()->get_matrix().get(), root_matrix);
    EXPECT_EQ(child->get_world()->get_matrix().get(), child_matrix);
    root->get_pos()->set_x(20);
    EXPECT_EQ(x_of(child->world_matrix()), 21);
    EXPECT_EQ(child->get_world()->get_matrix().get(), child_matrix);

    // A world spatial assigned, or none, is what it reads from then on.
    SpatialPtr world = Spatial::create();
    // After set_world, world_matrix reads the assigned spatial's matrix, which the clean fills
    // with x 20. With no world spatial, or after destroy, it returns null.
    root->set_world(world);
    EXPECT_EQ(root->world_matrix(), world->get_matrix().get());
    EXPECT_EQ(x_of(root->world_matrix()), 20);
    root->set_world(nullptr);
    EXPECT_EQ(root->world_matrix(), nullptr);
    child->destroy();
    EXPECT_EQ(child->world_matrix(), nullptr);
}

TEST_F(TransformTest, ANullPositionRotationScaleOrOriginCleansAsItsDefault) {
    TransformPtr t = Transform::create();
    t->get_scale()->set_x(2);
    // Null components clean as their defaults: zero position, identity rotation, zero origin and
    // unit scale. With x scaled by 2, the point (1,1,0) goes to (2,1,0).
    t->set_pos(nullptr);
    t->set_rotation(nullptr);
    t->set_origin(nullptr);
    expect_point(apply(t, 1, 1, 0), 2, 1, 0);
    t->set_scale(nullptr);
    t->set_pos(Vector::create(5, 0, 0, 0));
    // The scale is back to 1, and the position adds x 5 even though its w is 0: (1,1,0) goes to
    // (6,1,0).
    expect_point(apply(t, 1, 1, 0), 6, 1, 0);
}

TEST_F(TransformTest, ALocalMatrixFirstReadLateHoldsTheLastCleansProduct) {
    auto x_of = [](const SpatialPtr& s) { return s->get_matrix()->elements.get(12); };

    // Read after later moves: the product of the last clean, not of the values now.
    TransformPtr t = Transform::create();
    t->get_pos()->set_x(3);
    t->get_world();
    t->get_pos()->set_x(5);
    // The local matrix is written only at a clean, so it still holds x 3 from the last one.
    EXPECT_EQ(x_of(t->get_local()), 3);
    t->get_world();
    EXPECT_EQ(x_of(t->get_local()), 5);

    // Read after the transform let go of it, or is gone.
    TransformPtr u = Transform::create();
    SpatialPtr first = u->get_local();
    u->get_pos()->set_x(7);
    u->get_world();
    // The first spatial keeps the 7 from its last clean, and the replacement gets 8. Both values
    // stay after the transform is freed.
    u->set_local(Spatial::create());
    u->get_pos()->set_x(8);
    u->get_world();
    SpatialPtr second = u->get_local();
    u = nullptr;
    EXPECT_EQ(x_of(first), 7);
    EXPECT_EQ(x_of(second), 8);

    // Never cleaned: the identity.
    TransformPtr v = Transform::create();
    v->get_pos()->set_x(9);
    // Never cleaned, so the local matrix is still the identity and its x is 0.
    EXPECT_EQ(x_of(v->get_local()), 0);
}

}  // namespace
