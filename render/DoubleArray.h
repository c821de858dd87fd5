#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace pigment {

// The growable array of doubles that matrices and quaternions read and write:
// reading past the end gives 0, writing past the end lengthens the array first
// (entries skipped over become 0). Nothing shortens it.
class DoubleArray {
  public:
    DoubleArray() = default;
    DoubleArray(std::initializer_list<double> values) : values_(values) {}
    explicit DoubleArray(std::vector<double> values) : values_(std::move(values)) {}

    size_t size() const { return values_.size(); }
    double get(size_t i) const { return i < values_.size() ? values_[i] : 0.0; }
    void set(size_t i, double value) {
        if (i >= values_.size()) values_.resize(i + 1, 0.0);
        values_[i] = value;
    }
    const std::vector<double>& values() const { return values_; }

    friend bool operator==(const DoubleArray&, const DoubleArray&) = default;

  private:
    std::vector<double> values_;
};

}  // namespace pigment
