#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace pigment::geometry {

// A shared object field whose default value is a fresh object made by `T::create()`, made only
// when someone first reads the field. Most vertices never touch their normal or their extra
// texture coordinates, so they never pay for them. Reads and writes look like those of the
// shared pointer it stands for: `->`, `*`, comparison, conversion to the pointer, assignment.
//
// Three states: not made yet (reads make the default object), holding an object, and null
// (after null was assigned), which reads as null and makes nothing. An unmade field is one
// pointer wide; the shared pointer is boxed only once there is something to hold.
template <class T>
class Lazy {
public:
    using Ptr = std::shared_ptr<T>;

    Lazy() = default;
    Lazy(Ptr value) { *this = std::move(value); }  // NOLINT: stands in for the pointer
    Lazy(std::nullptr_t) : box_(null_box()) {}     // NOLINT: stands in for the pointer
    // A copy stands for the same object: an unmade field is made first.
    Lazy(const Lazy& other) : box_(copy_of(other)) {}
    Lazy(Lazy&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    ~Lazy() { release(); }

    Lazy& operator=(const Lazy& other) {
        if (this != &other) {
            Box* copy = copy_of(other);
            release();
            box_ = copy;
        }
        return *this;
    }
    Lazy& operator=(Lazy&& other) noexcept {
        if (this != &other) {
            release();
            box_ = std::exchange(other.box_, nullptr);
        }
        return *this;
    }
    Lazy& operator=(Ptr value) {
        if (!value) return *this = nullptr;
        if (owns()) {
            box_->ptr = std::move(value);
        } else {
            box_ = new Box{std::move(value)};
        }
        return *this;
    }
    Lazy& operator=(std::nullptr_t) {
        release();
        box_ = null_box();
        return *this;
    }

    // True once the field holds an object or null: reading it makes nothing more.
    bool made() const { return box_ != nullptr; }
    // True while the field holds an object; asking makes nothing.
    bool holds() const { return owns(); }

    T* get() const {
        if (!box_) box_ = new Box{T::create()};
        return box_->ptr.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ptr() const {  // NOLINT: stands in for the pointer
        get();
        return box_->ptr;
    }

    // Null only after null was assigned; comparing makes nothing.
    friend bool operator==(const Lazy& a, std::nullptr_t) { return a.box_ == null_box(); }
    friend bool operator==(const Lazy& a, const Ptr& b) { return a.get() == b.get(); }
    friend bool operator==(const Lazy& a, const Lazy& b) { return a.get() == b.get(); }

private:
    struct Box {
        Ptr ptr;
    };

    // The one box of every null field; never freed, never written.
    static Box* null_box() {
        static Box* null = new Box{};
        return null;
    }
    bool owns() const { return box_ != nullptr && box_ != null_box(); }
    static Box* copy_of(const Lazy& other) {
        other.get();
        return other.owns() ? new Box{other.box_->ptr} : other.box_;
    }
    void release() {
        if (owns()) delete box_;
        box_ = nullptr;
    }

    mutable Box* box_ = nullptr;
};

}  // namespace pigment::geometry
