#pragma once

#include <memory>

#include "render/geometry/BlockHome.h"
#include "render/geometry/Lazy.h"
#include "render/geometry/Shared.h"
#include "render/geometry/TextureCoord.h"

namespace pigment::geometry {

class TextureCoordSet;
class VertexBlock;
using TextureCoordSetPtr = std::shared_ptr<TextureCoordSet>;

namespace detail {

// Coordinates 1 to 7 of a set, in one box made when the first of them is asked for: most sets
// never use them.
struct ExtraCoords {
    Lazy<TextureCoord> uv[7];
    // Set in the box of a field copied out of its set, which the copy owns; a set's own box is
    // the set's.
    bool copied = false;
};

}  // namespace detail

// One of the coordinates 1 to 7 of a set. The set's seven fields share one pointer to their
// box, so each reads like the `Lazy` field it stands for (made on first read, three states) at
// an eighth of the room. A copy stands for the same object, in a box of its own.
template <int N>
class ExtraCoord {
public:
    using Ptr = TextureCoordPtr;

    ExtraCoord() = default;
    ExtraCoord(const ExtraCoord& other) : box_(new detail::ExtraCoords{}) {
        box_->copied = true;
        box_->uv[N - 1] = other.field();
    }
    ~ExtraCoord() {
        if (box_ && box_->copied) delete box_;
    }

    ExtraCoord& operator=(const ExtraCoord& other) {
        if (this != &other) field() = other.field();
        return *this;
    }
    ExtraCoord& operator=(Ptr value) {
        field() = std::move(value);
        return *this;
    }
    ExtraCoord& operator=(std::nullptr_t) {
        field() = nullptr;
        return *this;
    }

    // True once the field holds an object or null: reading it makes nothing more.
    bool made() const { return box_ && box_->uv[N - 1].made(); }
    // True while the field holds an object; asking makes nothing.
    bool holds() const { return box_ && box_->uv[N - 1].holds(); }

    TextureCoord* get() const { return field().get(); }
    TextureCoord* operator->() const { return get(); }
    TextureCoord& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ptr() const { return field(); }  // NOLINT: stands in for the pointer

    // Null only after null was assigned; comparing makes nothing.
    friend bool operator==(const ExtraCoord& a, std::nullptr_t) {
        return a.box_ && a.box_->uv[N - 1] == nullptr;
    }
    friend bool operator==(const ExtraCoord& a, const Ptr& b) { return a.get() == b.get(); }
    template <int M>
    friend bool operator==(const ExtraCoord& a, const ExtraCoord<M>& b) {
        return a.get() == b.get();
    }

private:
    friend class TextureCoordSet;

    detail::ExtraCoords& box() const {
        if (!box_) box_ = new detail::ExtraCoords{};
        return *box_;
    }
    Lazy<TextureCoord>& field() const { return box().uv[N - 1]; }

    // In a set, the same pointer for all seven fields (they share it): the set's box.
    mutable detail::ExtraCoords* box_ = nullptr;
};

// The eight texture coordinates of a vertex. Only uv0 reaches the vertex
// streams; the others are carried for whoever uses them, and each is made
// when first read.
class TextureCoordSet {
public:
    // Eight zero coordinates (uv1 to uv7 made when first read).
    static TextureCoordSetPtr create();

    // Only this class can make the token: the set and its count share one allocation.
    class Made {
        friend class TextureCoordSet;
        friend class VertexBlock;
        Made() = default;
    };
    explicit TextureCoordSet(Made, VertexBlock* block = nullptr);

    TextureCoordSet(const TextureCoordSet&) = delete;
    TextureCoordSet& operator=(const TextureCoordSet&) = delete;

    ~TextureCoordSet();

    Shared<TextureCoord, BlockHome> uv0;
    // Seven views of one box pointer.
    union {
        ExtraCoord<1> uv1{};
        ExtraCoord<2> uv2;
        ExtraCoord<3> uv3;
        ExtraCoord<4> uv4;
        ExtraCoord<5> uv5;
        ExtraCoord<6> uv6;
        ExtraCoord<7> uv7;
    };

    // New coordinates with this set's values; the set must not be destroyed.
    TextureCoordSetPtr clone() const;
    // Lets go of the eight coordinates.
    void destroy();
    // Takes over the coordinates 1 to 7 of `other`, which is left with none made.
    void take_extras(TextureCoordSet& other);

    // The block the set lives in; null for a set of its own.
    VertexBlock* block() const { return block_; }
    // The set whose `uv0` field is at `field`.
    static const TextureCoordSet* of_uv0(const void* field);

private:
    VertexBlock* block_ = nullptr;
};

}  // namespace pigment::geometry
