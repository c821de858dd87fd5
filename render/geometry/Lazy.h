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
// (after null was assigned), which reads as null and makes nothing.
template <class T>
class Lazy {
public:
    using Ptr = std::shared_ptr<T>;

    Lazy() = default;
    Lazy(Ptr value) { *this = std::move(value); }  // NOLINT: stands in for the pointer
    Lazy(std::nullptr_t) : ptr_(null_mark()) {}    // NOLINT: stands in for the pointer

    Lazy& operator=(Ptr value) {
        ptr_ = value ? std::move(value) : null_mark();
        return *this;
    }
    Lazy& operator=(std::nullptr_t) {
        ptr_ = null_mark();
        return *this;
    }

    // True once the field holds an object or null: reading it makes nothing more.
    bool made() const { return ptr_.get() != nullptr || is_null_mark(); }

    T* get() const {
        if (!made()) ptr_ = T::create();
        return ptr_.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ptr() const {  // NOLINT: stands in for the pointer
        return get() ? ptr_ : Ptr();
    }

    // Null only after null was assigned; comparing makes nothing.
    friend bool operator==(const Lazy& a, std::nullptr_t) { return a.is_null_mark(); }
    friend bool operator==(const Lazy& a, const Ptr& b) { return a.get() == b.get(); }
    friend bool operator==(const Lazy& a, const Lazy& b) { return a.get() == b.get(); }

private:
    // Null is an empty pointer that still owns something, which an unmade field never does.
    static const Ptr& null_mark() {
        static const Ptr mark(std::make_shared<char>(), static_cast<T*>(nullptr));
        return mark;
    }
    bool is_null_mark() const { return ptr_.get() == nullptr && ptr_.use_count() != 0; }

    mutable Ptr ptr_;
};

}  // namespace pigment::geometry
