#include "render/Transform.h"

#include <cmath>
#include <utility>

#include "platform/api/Debug.h"

namespace pigment {

namespace {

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

Transform::Transform() : ID("transform") {}

TransformPtr Transform::create() {
    TransformPtr transform(new Transform());
    transform->construct();
    return transform;
}

void Transform::construct() {
    self_ = detail::WeakSlot<Transform>::take(this);
    set_local(Spatial::create());
    set_world(Spatial::create());
    set_origin(Vector::create(0, 0, 0, 0));
    setup_ = false;
}

Transform::~Transform() {
    self_.release();
    // A transform dropped without destroy() leaves no dead entry behind in
    // its parent's clean list.
    if (TransformPtr parent = parent_)
        parent->clean_handlers_.unlisten(parent_cleaned_handler());
}

bool Transform::set_dirty(bool value) {
    dirty_ = value;
    if (value && !setup_) propagate_dirty();
    return dirty_;
}

Transform::TransformHandler Transform::parent_cleaned_handler() {
    return TransformHandler(this, "on_parent_cleaned",
                            [weak = weak_from_this()](const TransformPtr& parent) {
                                if (TransformPtr self = weak.lock())
                                    self->on_parent_cleaned(parent);
                            });
}

void Transform::hook(Spatial& spatial) {
    // Plain data captured: reporting a change copies these without allocating.
    spatial.pos_changed = [weak = self_](const VectorPtr& v) {
        if (TransformPtr self = weak.lock()) self->on_local_pos_change(v);
    };
    spatial.rotation_changed = [weak = self_](const QuaternionPtr& q) {
        if (TransformPtr self = weak.lock()) self->on_local_rotation_change(q);
    };
    spatial.scale_changed = [weak = self_](const VectorPtr& v) {
        if (TransformPtr self = weak.lock()) self->on_local_scale_change(v);
    };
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
    set_dirty(true);
    if (TransformPtr old = parent_) old->clean_handlers_.unlisten(parent_cleaned_handler());
    parent_ = value;
    propagate_parent(value);
    if (value) value->clean_handlers_.listen(parent_cleaned_handler());
    return parent_;
}

SpatialPtr Transform::set_local(SpatialPtr value) {
    if (value) {
        set_dirty(true);
        hook(*value);
    }
    // Assigned last: dirty handlers above still see the previous one.
    local_ = std::move(value);
    return local_;
}

SpatialPtr Transform::get_world() {
    if (!destroying_) clean_check();
    return world_;
}

SpatialPtr Transform::set_world(SpatialPtr value) {
    if (value) set_dirty(true);
    world_ = std::move(value);
    return world_;
}

VectorPtr Transform::set_origin(VectorPtr value) {
    set_dirty(true);
    origin_ = std::move(value);
    propagate_origin(origin_);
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
VectorPtr Transform::set_pos(VectorPtr value) {
    return local_ ? local_->set_pos(std::move(value)) : nullptr;
}
QuaternionPtr Transform::set_rotation(QuaternionPtr value) {
    return local_ ? local_->set_rotation(std::move(value)) : nullptr;
}
VectorPtr Transform::set_scale(VectorPtr value) {
    return local_ ? local_->set_scale(std::move(value)) : nullptr;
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

    // Held here: the reads of world below may run handlers that replace them.
    SpatialPtr local_spatial = local_;
    MatrixPtr local = local_spatial->get_matrix();
    VectorPtr pos = local_spatial->pos();
    QuaternionPtr rotation = local_spatial->rotation();
    if (translation_only(*pos, *rotation, *local_spatial->scale(), *origin_)) {
        // The general product below gives exactly this matrix for these values.
        local->makeTranslation(pos->x(), pos->y(), pos->z());
    } else {
        // Made on first use: most transforms only ever move.
        if (!rotation_matrix_) {
            origin_undo_matrix_ = Matrix::create();
            pos_matrix_ = Matrix::create();
            rotation_matrix_ = Matrix::create();
        }
        pos_matrix_->makeTranslation(pos->x(), pos->y(), pos->z());
        rotation_matrix_->makeRotationFromQuaternion(*rotation);
        origin_undo_matrix_->makeTranslation(-origin_->x(), -origin_->y(), -origin_->z());

        // translation(pos) * rotation * scale * translation(-origin): the pivot is
        // carried to the position, and rotation and scale act about it.
        local->makeTranslation(origin_->x(), origin_->y(), origin_->z());
        local->multiply(*rotation_matrix_);
        local->scale(*local_spatial->scale());
        local->setPosition(*pos);
        local->multiply(*origin_undo_matrix_);
    }

    if (TransformPtr parent = live_parent()) {
        SpatialPtr world = get_world();
        SpatialPtr parent_world = parent->get_world();
        MatrixPtr matrix = world->get_matrix();
        matrix->multiplyMatrices(*parent_world->get_matrix(), *local);
        world->set_matrix(matrix);
    } else {
        world_->get_matrix()->copy(*local);
    }

    world_->decompose(false);
    dirty_ = false;
    cleaning_ = false;
    propagate_clean();
}

void Transform::on_local_pos_change(const VectorPtr& value) {
    set_dirty(true);
    propagate_pos(value);
}
void Transform::on_local_rotation_change(const QuaternionPtr& value) {
    set_dirty(true);
    propagate_rotation(value);
}
void Transform::on_local_scale_change(const VectorPtr& value) {
    set_dirty(true);
    propagate_scale(value);
}
void Transform::on_parent_cleaned(const TransformPtr&) {
    set_dirty(true);
}

// Nothing to hand out when nobody listens: most transforms have no listeners.
void Transform::propagate_clean() {
    if (clean_handlers_.exists()) clean_handlers_.walk(shared_from_this());
}
void Transform::propagate_dirty() {
    if (dirty_handlers_.exists()) dirty_handlers_.walk(shared_from_this());
}
void Transform::propagate_pos(const VectorPtr& value) {
    pos_handlers_.walk(value);
}
void Transform::propagate_rotation(const QuaternionPtr& value) {
    rotation_handlers_.walk(value);
}
void Transform::propagate_scale(const VectorPtr& value) {
    scale_handlers_.walk(value);
}
void Transform::propagate_origin(const VectorPtr& value) {
    origin_handlers_.walk(value);
}
void Transform::propagate_parent(const TransformPtr& value) {
    parent_handlers_.walk(value);
}

void Transform::listen(TransformHandler handler) {
    clean_handlers_.listen(std::move(handler));
}
bool Transform::unlisten(const TransformHandler& handler) {
    return clean_handlers_.unlisten(handler);
}
void Transform::listen_dirty(TransformHandler handler) {
    dirty_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_dirty(const TransformHandler& handler) {
    return dirty_handlers_.unlisten(handler);
}
void Transform::listen_pos(VectorHandler handler) {
    pos_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_pos(const VectorHandler& handler) {
    return pos_handlers_.unlisten(handler);
}
void Transform::listen_rotation(QuaternionHandler handler) {
    rotation_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_rotation(const QuaternionHandler& handler) {
    return rotation_handlers_.unlisten(handler);
}
void Transform::listen_scale(VectorHandler handler) {
    scale_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_scale(const VectorHandler& handler) {
    return scale_handlers_.unlisten(handler);
}
void Transform::listen_origin(VectorHandler handler) {
    origin_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_origin(const VectorHandler& handler) {
    return origin_handlers_.unlisten(handler);
}
void Transform::listen_parent(TransformHandler handler) {
    parent_handlers_.listen(std::move(handler));
}
bool Transform::unlisten_parent(const TransformHandler& handler) {
    return parent_handlers_.unlisten(handler);
}

void Transform::destroy() {
    destroying_ = true;
    if (TransformPtr parent = parent_)
        parent->clean_handlers_.unlisten(parent_cleaned_handler());
    clean_handlers_.clear();
    dirty_handlers_.clear();
    pos_handlers_.clear();
    rotation_handlers_.clear();
    scale_handlers_.clear();
    origin_handlers_.clear();
    parent_handlers_.clear();
    if (local_) local_->destroy();
    if (world_) world_->destroy();
    local_ = nullptr;
    world_ = nullptr;
    set_origin(nullptr);
    origin_undo_matrix_ = nullptr;
    pos_matrix_ = nullptr;
    rotation_matrix_ = nullptr;
}

std::string Transform::toString() const {
    return "Transform (" + id + ")";
}

}  // namespace pigment
