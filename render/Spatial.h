#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Vector.h"
#include "render/detail/WeakSlot.h"

namespace pigment {

class Spatial;
using SpatialPtr = std::shared_ptr<Spatial>;

// A spatial's float mirror field, read like the Float32ArrayPtr it stands for.
// While it follows its spatial it is the spatial's matrix's own buffer, looked
// up when first read (so a spatial nobody uploads never makes one); a copy, or
// a pointer assigned to it, is a plain pointer.
class SpatialFloats {
public:
    SpatialFloats() = default;
    SpatialFloats(const SpatialFloats& other) : value_(other.get()) {}
    SpatialFloats& operator=(const SpatialFloats& other) { return *this = other.get(); }
    SpatialFloats& operator=(Float32ArrayPtr value) {
        value_ = std::move(value);
        owner_ = nullptr;
        return *this;
    }
    SpatialFloats& operator=(std::nullptr_t) { return *this = Float32ArrayPtr(); }

    const Float32ArrayPtr& get() const;
    loom::api::buffers::ArrayBufferView& operator*() const { return *get(); }
    loom::api::buffers::ArrayBufferView* operator->() const { return get().get(); }
    operator const Float32ArrayPtr&() const { return get(); }  // NOLINT: stands in for the pointer
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const SpatialFloats& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const SpatialFloats& a, const Float32ArrayPtr& b) { return a.get() == b; }
    friend bool operator==(const SpatialFloats& a, const SpatialFloats& b) {
        return a.get() == b.get();
    }

private:
    friend class Spatial;
    // Stands for `owner`'s matrix's buffer from now on.
    void follow(const Spatial* owner) {
        value_ = nullptr;
        owner_ = owner;
    }

    mutable Float32ArrayPtr value_;
    const Spatial* owner_ = nullptr;
};

// A change callback of a spatial, read, assigned, tested and called like the
// std::function it stands for. In sixteen bytes it holds either a boxed
// function or an owner's hook kept as plain data, which a change calls in
// place: the transform that owns the spatial is told without copying anything.
template <class Arg>
class ChangeCallback {
public:
    using Function = std::function<void(Arg)>;
    // Runs up to `repeats` reports of `value`, as detail::Hook does; returns how many it ran.
    struct Hook {
        int (*call)(uint64_t target, const Arg& value, int repeats) = nullptr;
        uint64_t target = 0;
    };

    ChangeCallback() = default;
    ~ChangeCallback() { reset({}); }
    ChangeCallback(const ChangeCallback& other) { *this = other; }
    ChangeCallback& operator=(const ChangeCallback& other) {
        if (this != &other) {
            if (const Function* f = other.function())
                reset({nullptr, box(*f)});
            else
                reset(other.hook_);
        }
        return *this;
    }
    ChangeCallback& operator=(Function f) {
        reset(f ? Hook{nullptr, box(std::move(f))} : Hook{});
        return *this;
    }
    template <class F>
    requires std::is_constructible_v<Function, F> && (!std::is_same_v<std::decay_t<F>, ChangeCallback>)
    ChangeCallback& operator=(F&& f) {
        return *this = Function(std::forward<F>(f));
    }
    ChangeCallback& operator=(std::nullptr_t) { return *this = Function(); }

    void set_hook(Hook hook) { reset(hook.call ? hook : Hook{}); }

    explicit operator bool() const { return hook_.call || hook_.target; }
    // A copy of the callback; a hook comes wrapped in a function.
    Function get() const {
        if (const Function* f = function()) return *f;
        if (hook_.call) return [hook = hook_](Arg value) { hook.call(hook.target, value, 1); };
        return {};
    }
    operator Function() const { return get(); }  // NOLINT: stands in for the function
    // Calls through a copy; std::bad_function_call when there is none.
    void operator()(const Arg& value) const { get()(value); }

    // Calls the callback, if any: a hook in place, a function on a copy (it
    // may replace the callback it runs from). Of `repeats` reports of one
    // value, returns how many ran: a function runs one, nothing runs them all.
    int call(const Arg& value, int repeats = 1) const {
        if (hook_.call) {
            Hook hook = hook_;
            return hook.call(hook.target, value, repeats);
        }
        if (const Function* f = function()) {
            Function copy = *f;
            copy(value);
            return 1;
        }
        return repeats;
    }

private:
    static uint64_t box(Function f) {
        return reinterpret_cast<std::uintptr_t>(new Function(std::move(f)));
    }
    const Function* function() const {
        return hook_.call ? nullptr : reinterpret_cast<const Function*>(hook_.target);
    }
    // Takes `now`, then frees the function it held, if any.
    void reset(Hook now) {
        Hook old = std::exchange(hook_, now);
        if (!old.call) delete reinterpret_cast<Function*>(old.target);
    }

    // The owner's hook; or, with no call, the boxed function's address in
    // `target` (0: none). Sixteen bytes either way.
    Hook hook_;
};

// One placement: a position, a rotation, a scale and a matrix beside them,
// all shared by identity. The spatial watches its position, rotation and
// scale and reports every change to its owner through three callbacks; it
// never derives the matrix from them (the owner does).
class Spatial : public std::enable_shared_from_this<Spatial> {
public:
    using VectorChanged = ChangeCallback<VectorPtr>;
    using QuaternionChanged = ChangeCallback<QuaternionPtr>;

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
    // of it while the caller still works on it. The defaults (position 0,
    // rotation none, scale 1, identity matrix) are made on first read and kept.
    VectorPtr pos() const;
    QuaternionPtr rotation() const;
    VectorPtr scale() const;

    // The float mirror of the matrix: the matrix's own float buffer, refreshed
    // when a matrix is assigned.
    SpatialFloats floats;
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

    MatrixPtr get_matrix() const;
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
    // Takes `matrix` as its own as if made here: its floats stay as they are.
    void adopt(MatrixPtr matrix);

    enum class Part : int32_t { pos, rotation, scale };
    // Which fields hold their value (null included) rather than an unmade
    // default; a part's bit is 1 << part.
    enum Held : uint8_t { pos_held = 1, rotation_held = 2, scale_held = 4, matrix_held = 8 };
    static uint8_t held_bit(Part part) {
        return static_cast<uint8_t>(1u << static_cast<int>(part));
    }

    // The zero vector an unmade position (or a transform's unmade origin) reads
    // as; never handed out or written.
    static const Vector& zero();
    // The values for cleaning, without making defaults: an unmade or null one
    // reads as its default.
    const Vector& pos_value() const;
    const Quaternion& rotation_value() const;
    const Vector& scale_value() const;
    // The field, made first as a copy of `initial` and hooked unless held.
    template <class T>
    const std::shared_ptr<T>& held(std::shared_ptr<T>& field, Part part, const T& initial) const;

    // Of `repeats` reports of a component change, run as many as can go at
    // once (see detail::Hook); returns how many ran.
    int change(Part part, int repeats);

    // The hook on the components of a held value: plain data naming the
    // spatial weakly, since replaced values keep it.
    detail::Hook hook(Part part) const;
    static int on_value_change(uint64_t target, int part, double value, int repeats);
    // Stores a value; a non-null one is hooked and reported.
    template <class T>
    std::shared_ptr<T> assign(std::shared_ptr<T>& field, std::shared_ptr<T> value, Part part,
                              void (Spatial::*propagate)(const std::shared_ptr<T>&));

    mutable VectorPtr pos_;
    mutable QuaternionPtr rotation_;
    mutable VectorPtr scale_;
    mutable MatrixPtr matrix_;
    detail::WeakSlot<Spatial> self_;
    mutable uint8_t held_ = 0;
    // Fills the matrix should it be made late: set by a transform whose clean
    // left its local matrix unmade (the product lives in that transform).
    struct MatrixSource {
        void (*fill)(uint64_t target, Matrix& matrix) = nullptr;
        uint64_t target = 0;
    };
    mutable MatrixSource source_;
};

inline const Float32ArrayPtr& SpatialFloats::get() const {
    if (owner_ && !value_) {
        if (MatrixPtr matrix = owner_->get_matrix()) value_ = matrix->float_copy();
    }
    return value_;
}

}  // namespace pigment
