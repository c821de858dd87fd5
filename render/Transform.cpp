#include "render/Transform.h"

#include <cmath>
#include <utility>

#include "platform/api/Debug.h"
#include "render/MatrixMath.h"

namespace pigment {

namespace {

// Whether bringing a dirty transform's world matrix up to date splits its world spatial, whose
// reports reach whoever listens to its parts.
bool splits(bool dirty, const SpatialPtr& world) {
    return dirty && world && world->auto_decompose;
}

bool positive_zero(double v) {
    return v == 0 && !std::signbit(v);
}

// Unrotated, unscaled, pivot at +0 and a finite position: the local matrix is a
// plain translation. A non-finite position or a negative zero elsewhere takes
// the general product, whose NaNs and zero signs differ.
bool translation_only(const Vector& pos, const Quaternion& rotation, const Vector& scale,
                      const Vector& origin) {
    return positive_zero(rotation.x()) && positive_zero(rotation.y()) &&
           positive_zero(rotation.z()) && rotation.w() == 1 && scale.x() == 1 &&
           scale.y() == 1 && scale.z() == 1 && positive_zero(origin.x()) &&
           positive_zero(origin.y()) && positive_zero(origin.z()) && std::isfinite(pos.x()) &&
           std::isfinite(pos.y()) && std::isfinite(pos.z());
}

}  // namespace

Transform::Transform(Made) : ID("transform") {}

TransformPtr Transform::create() {
    TransformPtr transform = std::make_shared<Transform>(Made());
    transform->construct();
    return transform;
}

Transform::Handlers& Transform::handlers() {
    if (!handlers_) handlers_ = std::make_unique<Handlers>();
    return *handlers_;
}

template <class Arg>
void Transform::walk(HandlerList<Arg> Handlers::*list, const Arg& value) {
    // The walk keeps its list alive, even when a handler destroys this transform.
    if (handlers_) (handlers_.get()->*list).walk(value);
}

void Transform::construct() {
    self_ = detail::WeakSlot<Transform>::take(this);
    set_local(Spatial::create());
    setup_ = false;
}

Transform::~Transform() {
    // Whoever else holds the local spatial still finds its last product.
    if (local_ && local_.use_count() > 1) settle(*local_);
    self_.release();
    // A transform dropped without destroy() leaves no dead entry behind in
    // its parent's clean list.
    if (TransformPtr parent = parent_; parent && parent->handlers_)
        parent->handlers_->clean.unlisten(parent_cleaned_handler());
}

bool Transform::set_dirty(bool value) {
    dirty_ = value;
    if (!value || setup_) return dirty_;
    // Held: a dirty handler may let go of this transform.
    const TransformPtr self = handlers_ ? shared_from_this() : nullptr;
    propagate_dirty();
    return dirty_;
}

Transform::TransformHandler Transform::parent_cleaned_handler() {
    return TransformHandler(this, "on_parent_cleaned",
                            [weak = weak_from_this()](const TransformPtr& parent) {
                                if (TransformPtr self = weak.lock())
                                    self->on_parent_cleaned(parent);
                            });
}

// The spatial's report reaches the transform directly: a weak reference as
// plain data, no transform held unless someone listens to it. With no dirty
// handlers and none on the value, a report only marks dirty, so any number of
// them run at once.
template <class Value, HandlerList<Value> Transform::Handlers::*list,
          void (Transform::*change)(const Value&)>
int Transform::local_hook(uint64_t target, const Value& value, int repeats) {
    Transform* self = detail::WeakSlot<Transform>::from_bits(target).get();
    if (!self) return repeats;
    const Handlers* handlers = self->handlers_.get();
    if (!handlers || (handlers->dirty.empty() && (handlers->*list).empty())) {
        self->set_dirty(true);
        return repeats;
    }
    (self->*change)(value);
    return 1;
}

void Transform::settle(Spatial& spatial) {
    if (spatial.source_.fill) spatial.get_matrix();
}

void Transform::fill_local(uint64_t target, Matrix& matrix) {
    if (Transform* self = detail::WeakSlot<Transform>::from_bits(target).get())
        matrix.makeTranslation(self->last_pos_[0], self->last_pos_[1], self->last_pos_[2]);
}

void Transform::hook(Spatial& spatial) {
    // A spatial another transform left unmade gets its matrix before it changes hands.
    settle(spatial);
    spatial.pos_changed.set_hook(
        {&local_hook<VectorPtr, &Handlers::pos, &Transform::on_local_pos_change>, self_.bits()});
    spatial.rotation_changed.set_hook(
        {&local_hook<QuaternionPtr, &Handlers::rotation, &Transform::on_local_rotation_change>,
         self_.bits()});
    spatial.scale_changed.set_hook(
        {&local_hook<VectorPtr, &Handlers::scale, &Transform::on_local_scale_change>,
         self_.bits()});
}

TransformPtr Transform::live_parent() const {
    TransformPtr parent = parent_;
    return parent && !parent->destroying_ ? parent : nullptr;
}

TransformPtr Transform::set_parent(const TransformPtr& value) {
    for (TransformPtr t = value; t; t = t->parent_) {
        if (t.get() == this) {
            loom::api::Debug::log("Transform", "parent",
                                  "refused " + value->toString() + " as parent of " + toString() +
                                      ": it would become its own ancestor");
            return parent_;
        }
    }
    // Held: the dirty and parent handlers may destroy this transform or let go of it. Destroyed
    // meanwhile, it joins no parent's clean list.
    const TransformPtr self = handlers_ ? shared_from_this() : nullptr;
    set_dirty(true);
    if (destroying_) return parent_;
    if (TransformPtr old = parent_; old && old->handlers_)
        old->handlers_->clean.unlisten(parent_cleaned_handler());
    parent_ = value;
    propagate_parent(value);
    if (destroying_) return parent_;
    if (value) value->handlers().clean.listen(parent_cleaned_handler());
    return parent_;
}

SpatialPtr Transform::set_local(SpatialPtr value) {
    if (local_) settle(*local_);
    if (value) {
        // Held: the dirty handlers may destroy this transform, which then takes no spatial.
        const TransformPtr self = handlers_ ? shared_from_this() : nullptr;
        set_dirty(true);
        if (destroying_) return nullptr;
        hook(*value);
    }
    // Assigned last: dirty handlers above still see the previous one.
    local_ = std::move(value);
    return local_;
}

SpatialPtr Transform::get_world() {
    // Held while cleaning runs handlers or splits the world spatial, which may let go of this
    // transform.
    const TransformPtr self =
        may_call_out() || splits(dirty_, world_) ? shared_from_this() : nullptr;
    if (!destroying_) clean_check();
    if (!world_made_) {
        // The matrix the cleans wrote becomes the spatial's, floats as they were.
        world_made_ = true;
        world_ = Spatial::create();
        if (world_matrix_) world_->adopt(std::move(world_matrix_));
    }
    return world_;
}

SpatialPtr Transform::set_world(SpatialPtr value) {
    // Held: the dirty handlers may destroy this transform, which then takes no spatial.
    const TransformPtr self = value && handlers_ ? shared_from_this() : nullptr;
    if (value) set_dirty(true);
    if (destroying_) return nullptr;
    world_made_ = true;
    world_matrix_ = nullptr;
    world_ = std::move(value);
    return world_;
}

const Matrix* Transform::world_matrix() {
    if (destroying_) return world_target();
    // Held while cleaning runs handlers, which may let go of this transform. Destroyed by one
    // of them, it has no world matrix left to hand out.
    const TransformPtr self =
        may_call_out() || splits(dirty_, world_) ? shared_from_this() : nullptr;
    clean_check();
    return world_target();
}

Matrix* Transform::world_target() {
    if (world_made_) return world_ ? world_->get_matrix().get() : nullptr;
    if (!world_matrix_) world_matrix_ = Matrix::create();
    return world_matrix_.get();
}

VectorPtr Transform::get_origin() const {
    if (!origin_held_) {
        origin_held_ = true;
        origin_ = Vector::create(0, 0, 0, 0);
    }
    return origin_;
}

const Vector& Transform::origin_value() const {
    return origin_ ? *origin_ : Spatial::zero();
}

VectorPtr Transform::set_origin(VectorPtr value) {
    // Held: the dirty and origin handlers may destroy this transform or let go of it. Destroyed,
    // it has no origin left to take or hand out.
    const TransformPtr self = handlers_ ? shared_from_this() : nullptr;
    set_dirty(true);
    if (destroying_) return nullptr;
    origin_held_ = true;
    origin_ = std::move(value);
    // A copy: the handlers may replace the origin the walk hands on.
    const VectorPtr given = origin_;
    propagate_origin(given);
    return origin_;
}

VectorPtr Transform::get_pos() const {
    return local_ ? local_->pos() : nullptr;
}
QuaternionPtr Transform::get_rotation() const {
    return local_ ? local_->rotation() : nullptr;
}
VectorPtr Transform::get_scale() const {
    return local_ ? local_->scale() : nullptr;
}
// The local spatial is held: the report of the new value reaches this transform's handlers,
// which may destroy it and let go of the spatial.
VectorPtr Transform::set_pos(VectorPtr value) {
    const SpatialPtr local = local_;
    return local ? local->set_pos(std::move(value)) : nullptr;
}
QuaternionPtr Transform::set_rotation(QuaternionPtr value) {
    const SpatialPtr local = local_;
    return local ? local->set_rotation(std::move(value)) : nullptr;
}
VectorPtr Transform::set_scale(VectorPtr value) {
    const SpatialPtr local = local_;
    return local ? local->set_scale(std::move(value)) : nullptr;
}

void Transform::clean_check() {
    // The parent first brings its own ancestors up to date, so a change
    // anywhere above reaches this transform: cleaning an ancestor marks its
    // children dirty, and so on down to here.
    if (TransformPtr parent = live_parent()) parent->clean_check();
    if (dirty_ && !cleaning_) clean();
}

void Transform::clean() {
    if (!dirty_ || destroying_) return;
    cleaning_ = true;

    // With a parent, reading its world below may run handlers that replace the
    // local matrix: it is held then. The values are only read before that.
    TransformPtr parent = live_parent();
    const Vector& pos = local_->pos_value();
    const Quaternion& rotation = local_->rotation_value();
    const Vector& scale = local_->scale_value();
    const Vector& origin = origin_value();
    const bool moved_only = translation_only(pos, rotation, scale, origin);
    if (moved_only && !parent && !(local_->held_ & Spatial::matrix_held)) {
        // A local matrix nobody has asked for stays unmade: the world matrix is
        // the same translation, and the spatial makes the local one from the
        // position kept here should anyone read it.
        last_pos_[0] = pos.x();
        last_pos_[1] = pos.y();
        last_pos_[2] = pos.z();
        local_->source_ = {&Transform::fill_local, self_.bits()};
        if (Matrix* world = world_target()) world->makeTranslation(pos.x(), pos.y(), pos.z());
        finish_clean();
        return;
    }
    MatrixPtr held = local_->get_matrix();
    Matrix& local = *held;
    if (moved_only) {
        // The general product below gives exactly this matrix for these values.
        local.makeTranslation(pos.x(), pos.y(), pos.z());
    } else {
        // translation(pos) * rotation * scale * translation(-origin): the pivot is
        // carried to the position, and rotation and scale act about it. Worked on
        // plain entries, with the arithmetic of the matrix's own operations.
        using detail::Entries16;
        Entries16 m = Entries16::product(
            Entries16::translation(origin.x(), origin.y(), origin.z()),
            Entries16::rotation(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
        m.scale(scale.x(), scale.y(), scale.z());
        m.v[12] = pos.x();
        m.v[13] = pos.y();
        m.v[14] = pos.z();
        m = Entries16::product(m, Entries16::translation(-origin.x(), -origin.y(), -origin.z()));
        m.store(local.elements);
    }

    // Held through the parent's clean, whose handlers may replace it.
    Matrix* target = world_target();
    SpatialPtr world = world_;
    MatrixPtr kept = world ? world->get_matrix() : world_matrix_;
    if (!target) {
        // No world matrix to write (the world spatial was set to null).
    } else if (parent) {
        const Matrix* parent_matrix = parent->world_matrix();
        // The parent's handlers destroyed this transform: nothing is left to finish.
        if (destroying_) {
            cleaning_ = false;
            return;
        }
        if (parent_matrix)
            target->multiplyMatrices(*parent_matrix, local);
        else
            target->copy(local);
        // A child's clean refreshes its world's float mirror, as assigning the matrix does.
        if (world)
            world->set_matrix(kept);
        else
            target->refresh_floats();
    } else {
        target->copy(local);
    }
    finish_clean();
}

void Transform::finish_clean() {
    // Splitting reports the new parts, whose listeners may let go of the world spatial or
    // destroy this transform (whose callers hold it): then nothing is left to finish.
    if (world_ && world_->auto_decompose) {
        const SpatialPtr world = world_;
        world->decompose(false);
        if (destroying_) {
            cleaning_ = false;
            return;
        }
    }
    dirty_ = false;
    cleaning_ = false;
    propagate_clean();
}

// A move with nobody listening only marks dirty. With listeners, the handlers
// may drop this transform or replace the value: both are held meanwhile.
template <class Value>
void Transform::on_local_change(const Value& value,
                                void (Transform::*propagate)(const Value&)) {
    if (!handlers_) {
        set_dirty(true);
        return;
    }
    TransformPtr keep = shared_from_this();
    Value held = value;
    set_dirty(true);
    (this->*propagate)(held);
}

void Transform::on_local_pos_change(const VectorPtr& value) {
    on_local_change(value, &Transform::propagate_pos);
}
void Transform::on_local_rotation_change(const QuaternionPtr& value) {
    on_local_change(value, &Transform::propagate_rotation);
}
void Transform::on_local_scale_change(const VectorPtr& value) {
    on_local_change(value, &Transform::propagate_scale);
}
void Transform::on_parent_cleaned(const TransformPtr&) {
    set_dirty(true);
}

// Nothing to hand out when nobody listens: most transforms have no listeners.
void Transform::propagate_clean() {
    if (handlers_ && handlers_->clean.exists()) walk(&Handlers::clean, shared_from_this());
}
void Transform::propagate_dirty() {
    if (handlers_ && handlers_->dirty.exists()) walk(&Handlers::dirty, shared_from_this());
}
void Transform::propagate_pos(const VectorPtr& value) {
    walk(&Handlers::pos, value);
}
void Transform::propagate_rotation(const QuaternionPtr& value) {
    walk(&Handlers::rotation, value);
}
void Transform::propagate_scale(const VectorPtr& value) {
    walk(&Handlers::scale, value);
}
void Transform::propagate_origin(const VectorPtr& value) {
    walk(&Handlers::origin, value);
}
void Transform::propagate_parent(const TransformPtr& value) {
    walk(&Handlers::parent, value);
}

void Transform::listen(TransformHandler handler) {
    handlers().clean.listen(std::move(handler));
}
bool Transform::unlisten(const TransformHandler& handler) {
    return handlers_ && handlers_->clean.unlisten(handler);
}
void Transform::listen_dirty(TransformHandler handler) {
    handlers().dirty.listen(std::move(handler));
}
bool Transform::unlisten_dirty(const TransformHandler& handler) {
    return handlers_ && handlers_->dirty.unlisten(handler);
}
void Transform::listen_pos(VectorHandler handler) {
    handlers().pos.listen(std::move(handler));
}
bool Transform::unlisten_pos(const VectorHandler& handler) {
    return handlers_ && handlers_->pos.unlisten(handler);
}
void Transform::listen_rotation(QuaternionHandler handler) {
    handlers().rotation.listen(std::move(handler));
}
bool Transform::unlisten_rotation(const QuaternionHandler& handler) {
    return handlers_ && handlers_->rotation.unlisten(handler);
}
void Transform::listen_scale(VectorHandler handler) {
    handlers().scale.listen(std::move(handler));
}
bool Transform::unlisten_scale(const VectorHandler& handler) {
    return handlers_ && handlers_->scale.unlisten(handler);
}
void Transform::listen_origin(VectorHandler handler) {
    handlers().origin.listen(std::move(handler));
}
bool Transform::unlisten_origin(const VectorHandler& handler) {
    return handlers_ && handlers_->origin.unlisten(handler);
}
void Transform::listen_parent(TransformHandler handler) {
    handlers().parent.listen(std::move(handler));
}
bool Transform::unlisten_parent(const TransformHandler& handler) {
    return handlers_ && handlers_->parent.unlisten(handler);
}

void Transform::destroy() {
    destroying_ = true;
    if (TransformPtr parent = parent_; parent && parent->handlers_)
        parent->handlers_->clean.unlisten(parent_cleaned_handler());
    handlers_ = nullptr;
    if (local_) local_->destroy();
    if (world_) world_->destroy();
    world_made_ = true;
    world_matrix_ = nullptr;
    local_ = nullptr;
    world_ = nullptr;
    dirty_ = true;
    origin_held_ = true;
    origin_ = nullptr;
}

std::string Transform::toString() const {
    return "Transform (" + id + ")";
}

}  // namespace pigment
