#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace pigment {

// The growable array of doubles that matrices and quaternions read and write:
// reading past the end gives 0, writing past the end lengthens the array first
// (entries skipped over become 0). Nothing shortens it. The first sixteen
// entries, a whole matrix, live inside the array itself.
class DoubleArray {
  public:
    DoubleArray() = default;
    DoubleArray(std::initializer_list<double> values) {
        for (double v : values) set(size_, v);
    }
    explicit DoubleArray(const std::vector<double>& values) {
        for (double v : values) set(size_, v);
    }

    size_t size() const { return size_; }
    double get(size_t i) const {
        if (i >= size_) return 0.0;
        return i < inline_count ? inline_[i] : more_[i - inline_count];
    }
    void set(size_t i, double value) {
        if (i >= size_) grow(i + 1);
        (i < inline_count ? inline_[i] : more_[i - inline_count]) = value;
    }

    // The first sixteen entries, a whole matrix, at once (missing ones read as 0).
    void get16(double (&out)[16]) const {
        if (size_ >= inline_count) {
            std::copy(inline_, inline_ + inline_count, out);
            return;
        }
        for (size_t i = 0; i < 16; ++i) out[i] = get(i);
    }
    void set16(const double (&values)[16]) {
        if (size_ < inline_count) grow(inline_count);
        std::copy(values, values + inline_count, inline_);
    }

    friend bool operator==(const DoubleArray& a, const DoubleArray& b) {
        if (a.size_ != b.size_) return false;
        for (size_t i = 0; i < a.size_; ++i) {
            if (a.get(i) != b.get(i)) return false;
        }
        return true;
    }

  private:
    static constexpr size_t inline_count = 16;

    void grow(size_t size) {
        std::fill(inline_ + std::min(size_, inline_count), inline_ + std::min(size, inline_count),
                  0.0);
        if (size > inline_count) more_.resize(size - inline_count, 0.0);
        size_ = size;
    }

    size_t size_ = 0;
    double inline_[inline_count] = {};
    std::vector<double> more_;
};

}  // namespace pigment
