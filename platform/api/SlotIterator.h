#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace loom::api {

// Reads the entries of a vector of slots in order, passing over the empty slots: the lists that
// leave an empty slot where an entry went, and close up later, are read through it.
template <class T>
class SlotIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    SlotIterator() = default;
    SlotIterator(const std::vector<std::optional<T>>* slots, std::size_t at)
        : slots_(slots), at_(at) {
        settle();
    }
    reference operator*() const { return *(*slots_)[at_]; }
    pointer operator->() const { return &**this; }
    SlotIterator& operator++() {
        ++at_;
        settle();
        return *this;
    }
    SlotIterator operator++(int) {
        SlotIterator was = *this;
        ++*this;
        return was;
    }
    friend bool operator==(const SlotIterator& a, const SlotIterator& b) { return a.at_ == b.at_; }

private:
    void settle() {
        while (at_ < slots_->size() && !(*slots_)[at_]) ++at_;
    }
    const std::vector<std::optional<T>>* slots_ = nullptr;
    std::size_t at_ = 0;
};

}  // namespace loom::api
