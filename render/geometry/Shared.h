#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace pigment::geometry {

// A field that stands for a shared object: reads hand out the object's shared pointer (`->`,
// `*`, `get`, conversion to the pointer), writes assign a pointer or null, comparisons go by
// identity. Vertex fields are of this type rather than plain pointers so that how a vertex
// keeps its objects stays its own business.
template <class T>
class Shared {
public:
    using Ptr = std::shared_ptr<T>;

    Shared() = default;
    Shared(Ptr value) : ptr_(std::move(value)) {}  // NOLINT: stands in for the pointer
    Shared(std::nullptr_t) {}                      // NOLINT: stands in for the pointer
    // A copy holds the object the field hands out.
    Shared(const Shared& other) : ptr_(other.ptr()) {}
    Shared& operator=(const Shared& other) {
        ptr_ = other.ptr();
        return *this;
    }

    Shared& operator=(Ptr value) {
        ptr_ = std::move(value);
        return *this;
    }
    Shared& operator=(std::nullptr_t) {
        ptr_ = nullptr;
        return *this;
    }

    T* get() const { return ptr_.get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ptr() const { return ptr_; }  // NOLINT: stands in for the pointer
    Ptr ptr() const { return ptr_; }

    friend bool operator==(const Shared& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Shared& a, const Ptr& b) { return a.get() == b.get(); }
    friend bool operator==(const Shared& a, const Shared& b) { return a.get() == b.get(); }

private:
    Ptr ptr_;
};

}  // namespace pigment::geometry
