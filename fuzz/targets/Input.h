#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Reads the values a coded input is made of. Past the end every read gives zeros or empty
// texts, so any byte string is a complete input and a short one simply does less. Integers
// are little-endian, so inputs are easy to write by hand.
namespace cellarnix::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    size_t left() const { return at_ < size_ ? size_ - at_ : 0; }

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    uint32_t u32() {
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value |= static_cast<uint32_t>(byte()) << (8 * k);
        return value;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A value in [low, high]; takes four bytes.
    int32_t in_range(int32_t low, int32_t high) {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
        return static_cast<int32_t>(low + static_cast<int64_t>(u32() % span));
    }

    // A number, with the values that break arithmetic among the first choices.
    double number() {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double inf = std::numeric_limits<double>::infinity();
        static const double special[] = {0.0,   -0.0,   1.0, -1.0, 0.5, 1e-300,
                                         1e300, -1e300, nan, inf,  -inf};
        uint8_t pick = byte();
        if (pick < sizeof special / sizeof special[0]) return special[pick];
        double value;
        uint64_t bits = static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A text of up to 255 bytes, its length in the first byte.
    std::string text() {
        size_t length = byte();
        return bytes(length);
    }

    std::string bytes(size_t count) {
        if (count > left()) count = left();
        std::string out(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return out;
    }

    std::string rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A property every input must keep; a broken one aborts, which both the fuzzer and the test
// suite report with this line.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace cellarnix::fuzz
