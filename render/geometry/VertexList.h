#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "render/geometry/Vertex.h"

namespace pigment::geometry {
class VertexBlock;
}

namespace pigment::geometry {

// A geometry's vertices in drawing order, with the reading and editing operations of a vector of
// vertex pointers. Reads hand out the vertex pointer by value, so how the list keeps its
// vertices stays its own business.
class VertexList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = VertexPtr;
        using difference_type = std::ptrdiff_t;
        using reference = VertexPtr;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const VertexList* list, std::size_t at) : list_(list), at_(at) {}

        VertexPtr operator*() const { return (*list_)[at_]; }
        VertexPtr operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.at_ <=> b.at_;
        }

        std::size_t index() const { return at_; }

    private:
        const VertexList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = VertexPtr;
    using size_type = std::size_t;

    VertexList() = default;
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;
    ~VertexList();

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    VertexPtr operator[](std::size_t i) const { return items_[i]; }
    VertexPtr at(std::size_t i) const { return items_.at(i); }
    VertexPtr front() const { return items_.front(); }
    VertexPtr back() const { return items_.back(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, items_.size()}; }

    void push_back(VertexPtr vertex);
    void pop_back();
    void clear();
    void reserve(std::size_t n) { items_.reserve(n); }
    // Returns where the element after the erased ones now is.
    const_iterator erase(const_iterator at) { return erase(at, at + 1); }
    const_iterator erase(const_iterator from, const_iterator to);
    // Takes out every vertex the predicate picks, in order, keeping the others' order.
    template <class Pick>
    void remove_if(Pick pick) {
        std::erase_if(items_, [&](const VertexPtr& vertex) {
            if (!pick(vertex)) return false;
            forget(vertex);
            return true;
        });
    }

    // Moves the values of every listed vertex that has no holder but the list into the block,
    // so that it costs no objects of its own. Nobody can tell: nobody else holds it.
    void settle() {
        if (loose_ != 0) settle_loose();
    }
    // The same for the last vertex only: cheap whatever the list's length.
    void settle_last() {
        if (!items_.empty()) take_in(items_.back());
    }

    // The vertex itself, for a loop that only reads it; no pointer is copied.
    const Vertex* get(std::size_t i) const { return items_[i].get(); }
    // Where the list's own storage starts, for a prefetch.
    const void* data() const { return items_.data(); }

    operator std::vector<VertexPtr>() const { return items_; }  // NOLINT: a copy of the list
    friend bool operator==(const VertexList& a, const std::vector<VertexPtr>& b) {
        return a.items_ == b;
    }

private:
    // Counts a vertex that joins the list, and one that leaves it.
    void note(const VertexPtr& vertex);
    void forget(const VertexPtr& vertex);
    // Moves a vertex of its own that only this entry holds into the block; true when it did.
    bool take_in(VertexPtr& item);
    void settle_loose();
    bool mine(const VertexPtr& vertex) const {
        return block_ && vertex && vertex->block() == block_.get();
    }

    std::vector<VertexPtr> items_;
    // Made with the first vertex it takes in; the list's entries of its vertices share it.
    std::shared_ptr<VertexBlock> block_;
    // Entries that stand for vertices of the block.
    std::size_t in_block_ = 0;
    // Entries that stand for vertices of their own, which the block may take in.
    std::size_t loose_ = 0;
};

}  // namespace pigment::geometry
