#pragma once

#include <memory>
#include <string>

#include "render/common/ID.h"
#include "render/HandlerList.h"
#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Spatial.h"
#include "render/Vector.h"
#include "render/detail/WeakSlot.h"

namespace pigment {

class Transform;
using TransformPtr = std::shared_ptr<Transform>;

// One node of the transform hierarchy: a local placement about a pivot
// `origin`, an optional parent, and a world spatial whose matrix is the
// parent's world matrix times the local matrix.
//
// The world matrix is rebuilt lazily: changes only mark the transform dirty,
// and reading `world` rebuilds it, starting from the highest dirty ancestor.
// A parent marks its children dirty when it is cleaned, not when it changes;
// the only link from parent to child is the child's handler in the parent's
// clean list. The world matrix object is rebuilt in place, never replaced.
class Transform : public kiln::ID, public std::enable_shared_from_this<Transform> {
public:
    using TransformHandler = HandlerList<TransformPtr>::Handler;
    using VectorHandler = HandlerList<VectorPtr>::Handler;
    using QuaternionHandler = HandlerList<QuaternionPtr>::Handler;

    // Named "transform", with a fresh id (Services::utils must exist).
    static TransformPtr create();

    // Only `create` can make the token: the object and its count share one allocation.
    class Made {
        friend class Transform;
        Made() = default;
    };
    explicit Transform(Made);
    ~Transform() override;

    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    bool dirty() const { return dirty_; }
    // Setting true calls the dirty handlers (not while constructing).
    bool set_dirty(bool value);

    TransformPtr get_parent() const { return parent_; }
    // Refuses, with a log line, a parent that would close a cycle.
    TransformPtr set_parent(const TransformPtr& value);

    SpatialPtr get_local() const { return local_; }
    SpatialPtr set_local(SpatialPtr value);
    // Brings the world matrix up to date first, unless destroyed. The world
    // spatial is made on the first read, around the matrix the cleans wrote.
    SpatialPtr get_world();
    SpatialPtr set_world(SpatialPtr value);
    // The world matrix, brought up to date as `get_world` does, without making
    // the world spatial: what drawing reads. Null when there is none (the world
    // spatial set to null or destroyed).
    const Matrix* world_matrix();
    // Whether bringing the world matrix up to date may run handlers (an ancestor's or this
    // transform's clean handlers), which may drop this transform: callers hold it then.
    bool may_call_out() const { return parent_ || (dirty_ && handlers_); }
    // Made on first read, as (0, 0, 0, 0).
    VectorPtr get_origin() const;
    // Only assigning marks dirty; editing the origin in place does not.
    VectorPtr set_origin(VectorPtr value);

    // The local placement; null once destroyed.
    VectorPtr get_pos() const;
    QuaternionPtr get_rotation() const;
    VectorPtr get_scale() const;
    VectorPtr set_pos(VectorPtr value);
    QuaternionPtr set_rotation(QuaternionPtr value);
    VectorPtr set_scale(VectorPtr value);

    void clean_check();
    void clean();

    void on_local_pos_change(const VectorPtr& value);
    void on_local_rotation_change(const QuaternionPtr& value);
    void on_local_scale_change(const VectorPtr& value);
    void on_parent_cleaned(const TransformPtr& parent);

    void propagate_clean();
    void propagate_dirty();
    void propagate_pos(const VectorPtr& value);
    void propagate_rotation(const QuaternionPtr& value);
    void propagate_scale(const VectorPtr& value);
    void propagate_origin(const VectorPtr& value);
    void propagate_parent(const TransformPtr& value);

    void listen(TransformHandler handler);
    bool unlisten(const TransformHandler& handler);
    void listen_dirty(TransformHandler handler);
    bool unlisten_dirty(const TransformHandler& handler);
    void listen_pos(VectorHandler handler);
    bool unlisten_pos(const VectorHandler& handler);
    void listen_rotation(QuaternionHandler handler);
    bool unlisten_rotation(const QuaternionHandler& handler);
    void listen_scale(VectorHandler handler);
    bool unlisten_scale(const VectorHandler& handler);
    void listen_origin(VectorHandler handler);
    bool unlisten_origin(const VectorHandler& handler);
    void listen_parent(TransformHandler handler);
    bool unlisten_parent(const TransformHandler& handler);

    // Leaves the parent's clean list and drops the handler lists, spatials and
    // origin. Children are not told; they treat this transform as no parent
    // from now on.
    void destroy();

    std::string toString() const;

private:
    // The handler lists, made on the first listen: most transforms have none.
    struct Handlers {
        HandlerList<TransformPtr> clean;
        HandlerList<TransformPtr> dirty;
        HandlerList<VectorPtr> pos;
        HandlerList<QuaternionPtr> rotation;
        HandlerList<VectorPtr> scale;
        HandlerList<VectorPtr> origin;
        HandlerList<TransformPtr> parent;
    };

    void construct();
    Handlers& handlers();
    // Walks one list, if any list was ever made.
    template <class Arg>
    void walk(HandlerList<Arg> Handlers::*list, const Arg& value);

    // The parent, unless it is destroyed.
    TransformPtr live_parent() const;
    // This transform's entry in its parent's clean list.
    TransformHandler parent_cleaned_handler();
    void hook(Spatial& spatial);
    // The local spatial's hook for one value; `change` reports it in full.
    template <class Value, HandlerList<Value> Handlers::*list,
              void (Transform::*change)(const Value&)>
    static int local_hook(uint64_t target, const Value& value, int repeats);
    void finish_clean();
    // Where cleaning writes the world matrix: the world spatial's, or until
    // that spatial is made, the transform's own (made here).
    Matrix* world_target();
    // Makes a local matrix this transform left unmade (see clean).
    static void settle(Spatial& spatial);
    static void fill_local(uint64_t target, Matrix& matrix);
    // The pivot for cleaning; an unmade or null one reads as zero.
    const Vector& origin_value() const;
    template <class Value>
    void on_local_change(const Value& value, void (Transform::*propagate)(const Value&));

    // Held: a child keeps its parent alive; the parent holds no child, so no cycle.
    TransformPtr parent_;
    SpatialPtr local_;
    SpatialPtr world_;
    // The world matrix while nobody has read the world spatial.
    MatrixPtr world_matrix_;
    mutable VectorPtr origin_;
    std::unique_ptr<Handlers> handlers_;
    detail::WeakSlot<Transform> self_;
    bool dirty_ = true;
    bool setup_ = true;
    bool cleaning_ = false;
    bool destroying_ = false;
    mutable bool origin_held_ = false;
    bool world_made_ = false;
    // The position of the last clean that left the local matrix unmade.
    double last_pos_[3] = {0, 0, 0};
};

}  // namespace pigment
