#include "render/Spatial.h"

#include <utility>

namespace pigment {

SpatialPtr Spatial::create() {
    SpatialPtr spatial(new Spatial());
    spatial->construct();
    return spatial;
}

void Spatial::construct() {
    set_matrix(Matrix::create());
    floats = matrix_->float32array();
    set_pos(Vector::create(0, 0, 0, 0));
    set_rotation(Quaternion::create(0, 0, 0, 1));
    set_scale(Vector::create(1, 1, 1, 0));
}

Listener Spatial::hook(void (Spatial::*change)()) {
    return [weak = weak_from_this(), change](double) {
        if (SpatialPtr self = weak.lock()) ((*self).*change)();
    };
}

template <class T>
std::shared_ptr<T> Spatial::assign(std::shared_ptr<T>& field, std::shared_ptr<T> value,
                                   void (Spatial::*change)(),
                                   void (Spatial::*propagate)(const std::shared_ptr<T>&)) {
    field = std::move(value);
    if (field) {
        T::Listen(*field, hook(change));
        (this->*propagate)(field);
    }
    return field;
}

VectorPtr Spatial::set_pos(VectorPtr value) {
    return assign(pos_, std::move(value), &Spatial::pos_change, &Spatial::propagate_pos);
}
QuaternionPtr Spatial::set_rotation(QuaternionPtr value) {
    return assign(rotation_, std::move(value), &Spatial::rotation_change,
                  &Spatial::propagate_rotation);
}
VectorPtr Spatial::set_scale(VectorPtr value) {
    return assign(scale_, std::move(value), &Spatial::scale_change, &Spatial::propagate_scale);
}

// A component change of any value ever assigned reports the current one.
void Spatial::pos_change() {
    set_pos(pos_);
}
void Spatial::rotation_change() {
    set_rotation(rotation_);
}
void Spatial::scale_change() {
    set_scale(scale_);
}

void Spatial::propagate_pos(const VectorPtr& value) {
    notify(pos_changed, ignore_listeners, value);
}
void Spatial::propagate_rotation(const QuaternionPtr& value) {
    notify(rotation_changed, ignore_listeners, value);
}
void Spatial::propagate_scale(const VectorPtr& value) {
    notify(scale_changed, ignore_listeners, value);
}

MatrixPtr Spatial::set_matrix(MatrixPtr value) {
    matrix_ = std::move(value);
    if (matrix_) floats = matrix_->float32array();
    return matrix_;
}

Spatial& Spatial::decompose(bool force) {
    // A destroyed spatial has no matrix left to split.
    if (!(auto_decompose || force) || !matrix_) return *this;
    // Taken out first: a report may decompose again and refill the record.
    MatrixTransformPtr parts = matrix_->decompose();
    VectorPtr pos = parts->pos;
    QuaternionPtr rotation = parts->rotation;
    VectorPtr scale = parts->scale;
    set_pos(std::move(pos));
    set_rotation(std::move(rotation));
    set_scale(std::move(scale));
    return *this;
}

void Spatial::destroy() {
    matrix_ = nullptr;
    floats = nullptr;
    pos_ = nullptr;
    rotation_ = nullptr;
    scale_ = nullptr;
}

}  // namespace pigment
