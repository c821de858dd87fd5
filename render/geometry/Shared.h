#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace pigment::geometry {

// The policy of a field that never stands for an object inside a vertex block.
struct NoHome {};

// A field that stands for a shared object: reads hand out the object's shared pointer (`->`,
// `*`, `get`, conversion to the pointer), writes assign a pointer or null, comparisons go by
// identity. Vertex fields are of this type rather than plain pointers so that how a vertex
// keeps its objects stays its own business.
//
// With a `Home` policy the field may stand for an object that lives in the same vertex block as
// the field itself. It then holds the object's address without owning anything (the block
// cannot own itself) and hands out a pointer that keeps the block alive. `Home` says which block
// holds the field (`block_of(field)`, null when none) and hands out that block's ownership
// (`owner_of(block)`) and the block an object belongs to (`owner_of(object)`).
template <class T, class Home = NoHome>
class Shared {
public:
    using Ptr = std::shared_ptr<T>;

    Shared() = default;
    Shared(Ptr value) : ptr_(std::move(value)) {}  // NOLINT: stands in for the pointer
    Shared(std::nullptr_t) {}                      // NOLINT: stands in for the pointer
    // A copy holds the object the field hands out.
    Shared(const Shared& other) : ptr_(other.ptr()) {}
    Shared& operator=(const Shared& other) { return *this = other.ptr(); }

    Shared& operator=(Ptr value) {
        if constexpr (!std::is_same_v<Home, NoHome>) {
            if (value && Home::same_block(this, value)) {
                ptr_ = Ptr(Ptr(), value.get());
                return *this;
            }
        }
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
    operator Ptr() const { return ptr(); }  // NOLINT: stands in for the pointer
    Ptr ptr() const {
        if constexpr (!std::is_same_v<Home, NoHome>) {
            if (home()) return Ptr(Home::owner_of(ptr_.get()), ptr_.get());
        }
        return ptr_;
    }

    // True while the field stands for an object of its own block.
    bool home() const { return ptr_ && ptr_.use_count() == 0; }
    // Makes the field stand for `object`, which lives in the field's own block.
    void set_home(T* object) { ptr_ = Ptr(Ptr(), object); }
    // How many hold the object through this field's pointer: 0 for an object of the block.
    long use_count() const { return ptr_.use_count(); }

    friend bool operator==(const Shared& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Shared& a, const Ptr& b) { return a.get() == b.get(); }
    friend bool operator==(const Shared& a, const Shared& b) { return a.get() == b.get(); }

private:
    Ptr ptr_;
};

}  // namespace pigment::geometry
