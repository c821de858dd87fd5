#pragma once

#include <functional>
#include <memory>

#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Vector.h"
#include "render/detail/WeakSlot.h"

namespace pigment {

class Spatial;
using SpatialPtr = std::shared_ptr<Spatial>;

// One placement: a position, a rotation, a scale and a matrix beside them,
// all shared by identity. The spatial watches its position, rotation and
// scale and reports every change to its owner through three callbacks; it
// never derives the matrix from them (the owner does).
class Spatial : public std::enable_shared_from_this<Spatial> {
public:
    using VectorChanged = std::function<void(VectorPtr)>;
    using QuaternionChanged = std::function<void(QuaternionPtr)>;

    static SpatialPtr create();

    // Only `create` can make the token: the object and its count share one allocation.
    class Made {
        friend class Spatial;
        Made() = default;
    };
    explicit Spatial(Made) {}

    Spatial(const Spatial&) = delete;
    Spatial& operator=(const Spatial&) = delete;
    ~Spatial();

    // Handed out by value: a change of the value may make the spatial let go
    // of it while the caller still works on it.
    VectorPtr pos() const { return pos_; }
    QuaternionPtr rotation() const { return rotation_; }
    VectorPtr scale() const { return scale_; }

    // The float mirror of the matrix: the matrix's own float buffer, refreshed
    // when a matrix is assigned.
    Float32ArrayPtr floats;
    bool ignore_listeners = false;
    // Lets decompose(false) split the matrix too.
    bool auto_decompose = false;
    VectorChanged pos_changed;
    QuaternionChanged rotation_changed;
    VectorChanged scale_changed;

    // Each hooks a non-null value and reports it, also when it is the one
    // already held; a null value is only stored.
    VectorPtr set_pos(VectorPtr value);
    QuaternionPtr set_rotation(QuaternionPtr value);
    VectorPtr set_scale(VectorPtr value);

    MatrixPtr get_matrix() const { return matrix_; }
    MatrixPtr set_matrix(MatrixPtr value);

    // Replaces position, rotation and scale with new objects split from the
    // matrix, reported in that order; with force false only when
    // auto_decompose is set.
    Spatial& decompose(bool force = true);

    void propagate_pos(const VectorPtr& value);
    void propagate_rotation(const QuaternionPtr& value);
    void propagate_scale(const VectorPtr& value);

    // Drops the matrix, its mirror, position, rotation and scale. The released
    // objects keep their listeners, which then find nothing to report.
    void destroy();

private:
    // Cleaning reads the values in place.
    friend class Transform;

    void construct();

    enum class Part : int32_t { pos, rotation, scale };

    void pos_change();
    void rotation_change();
    void scale_change();
    void change(Part part);

    // A listener for the components of a held value; it holds the spatial
    // weakly, since replaced values keep it.
    Listener hook(Part part) const;
    // Stores a value; a non-null one is hooked and reported.
    template <class T>
    std::shared_ptr<T> assign(std::shared_ptr<T>& field, std::shared_ptr<T> value, Part part,
                              void (Spatial::*propagate)(const std::shared_ptr<T>&));

    VectorPtr pos_;
    QuaternionPtr rotation_;
    VectorPtr scale_;
    MatrixPtr matrix_;
    detail::WeakSlot<Spatial> self_;
};

}  // namespace pigment
