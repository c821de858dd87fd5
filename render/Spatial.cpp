#include "render/Spatial.h"

#include <utility>

namespace pigment {

namespace {

void install(Vector& value, detail::Hook hook) {
    value.listeners_.set_hook(3, hook);
}
void install(Quaternion& value, detail::Hook hook) {
    value.listeners_.set_hook(4, hook);
}

}  // namespace

SpatialPtr Spatial::create() {
    SpatialPtr spatial = std::make_shared<Spatial>(Made());
    spatial->construct();
    return spatial;
}

Spatial::~Spatial() {
    self_.release();
}

void Spatial::construct() {
    self_ = detail::WeakSlot<Spatial>::take(this);
    floats.follow(this);
}

const Vector& Spatial::zero() {
    static const VectorPtr value = Vector::create(0, 0, 0, 0);
    return *value;
}

namespace {

// What an unmade value reads as while cleaning; never handed out or written.
const Vector& one() {
    static const VectorPtr value = Vector::create(1, 1, 1, 0);
    return *value;
}
const Quaternion& unrotated() {
    static const QuaternionPtr value = Quaternion::create(0, 0, 0, 1);
    return *value;
}

}  // namespace

// A default made here is hooked like an assigned one, but not reported: it is
// the value the spatial had all along.
template <class T>
const std::shared_ptr<T>& Spatial::held(std::shared_ptr<T>& field, Part part,
                                        const T& initial) const {
    if (!(held_ & held_bit(part))) {
        held_ |= held_bit(part);
        field = initial.clone();
        install(*field, hook(part));
    }
    return field;
}

VectorPtr Spatial::pos() const {
    return held(pos_, Part::pos, zero());
}
QuaternionPtr Spatial::rotation() const {
    return held(rotation_, Part::rotation, unrotated());
}
VectorPtr Spatial::scale() const {
    return held(scale_, Part::scale, one());
}
MatrixPtr Spatial::get_matrix() const {
    if (!(held_ & matrix_held)) {
        held_ |= matrix_held;
        matrix_ = Matrix::create();
        if (MatrixSource source = std::exchange(source_, {}); source.fill)
            source.fill(source.target, *matrix_);
    }
    return matrix_;
}

void Spatial::adopt(MatrixPtr matrix) {
    held_ |= matrix_held;
    source_ = {};
    matrix_ = std::move(matrix);
}

const Vector& Spatial::pos_value() const {
    return pos_ ? *pos_ : zero();
}
const Quaternion& Spatial::rotation_value() const {
    return rotation_ ? *rotation_ : unrotated();
}
const Vector& Spatial::scale_value() const {
    return scale_ ? *scale_ : one();
}

detail::Hook Spatial::hook(Part part) const {
    return {&Spatial::on_value_change, self_.bits(), static_cast<int>(part)};
}

// Not held during the report: once it is made, nothing here touches the
// spatial again, and whoever the report reaches keeps what it needs alive.
int Spatial::on_value_change(uint64_t target, int part, double, int repeats) {
    Spatial* spatial = detail::WeakSlot<Spatial>::from_bits(target).get();
    return spatial ? spatial->change(static_cast<Part>(part), repeats) : repeats;
}

// A component change of any value ever assigned reports the current one. The
// current value was hooked when it was assigned, so it is only reported here.
// Reports that reach nothing run all at once.
int Spatial::change(Part part, int repeats) {
    if (ignore_listeners) return repeats;
    switch (part) {
        case Part::pos:
            return pos_ ? pos_changed.call(pos_, repeats) : repeats;
        case Part::rotation:
            return rotation_ ? rotation_changed.call(rotation_, repeats) : repeats;
        case Part::scale:
            return scale_ ? scale_changed.call(scale_, repeats) : repeats;
    }
    return repeats;
}

template <class T>
std::shared_ptr<T> Spatial::assign(std::shared_ptr<T>& field, std::shared_ptr<T> value, Part part,
                                   void (Spatial::*propagate)(const std::shared_ptr<T>&)) {
    field = std::move(value);
    held_ |= held_bit(part);
    if (field) {
        install(*field, hook(part));
        (this->*propagate)(field);
    }
    return field;
}

VectorPtr Spatial::set_pos(VectorPtr value) {
    return assign(pos_, std::move(value), Part::pos, &Spatial::propagate_pos);
}
QuaternionPtr Spatial::set_rotation(QuaternionPtr value) {
    return assign(rotation_, std::move(value), Part::rotation, &Spatial::propagate_rotation);
}
VectorPtr Spatial::set_scale(VectorPtr value) {
    return assign(scale_, std::move(value), Part::scale, &Spatial::propagate_scale);
}

void Spatial::propagate_pos(const VectorPtr& value) {
    if (!ignore_listeners) pos_changed.call(value);
}
void Spatial::propagate_rotation(const QuaternionPtr& value) {
    if (!ignore_listeners) rotation_changed.call(value);
}
void Spatial::propagate_scale(const VectorPtr& value) {
    if (!ignore_listeners) scale_changed.call(value);
}

MatrixPtr Spatial::set_matrix(MatrixPtr value) {
    if (value) {
        value->refresh_floats();
        floats.follow(this);
    } else if (floats.owner_ == this) {
        // The mirror stays the one of the matrix let go.
        floats = floats.get();
    }
    held_ |= matrix_held;
    source_ = {};
    matrix_ = std::move(value);
    return matrix_;
}

Spatial& Spatial::decompose(bool force) {
    // A destroyed spatial has no matrix left to split.
    if (!(auto_decompose || force)) return *this;
    MatrixPtr matrix = get_matrix();
    if (!matrix) return *this;
    // Taken out first: a report may decompose again and refill the record.
    MatrixTransformPtr parts = matrix->decompose();
    VectorPtr pos = parts->pos;
    QuaternionPtr rotation = parts->rotation;
    VectorPtr scale = parts->scale;
    // Each report may reach code that destroys this spatial (its caller holds it) or gives it
    // another matrix: the parts of the one split here are then no longer its own to take.
    set_pos(std::move(pos));
    if (matrix_ != matrix) return *this;
    set_rotation(std::move(rotation));
    if (matrix_ != matrix) return *this;
    set_scale(std::move(scale));
    return *this;
}

void Spatial::destroy() {
    held_ = pos_held | rotation_held | scale_held | matrix_held;
    source_ = {};
    matrix_ = nullptr;
    floats = nullptr;
    pos_ = nullptr;
    rotation_ = nullptr;
    scale_ = nullptr;
}

}  // namespace pigment
