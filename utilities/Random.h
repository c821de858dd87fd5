#pragma once

#include <cstdint>
#include <optional>

namespace kiln::utils {

// A seeded generator of reproducible doubles: the minimal standard Lehmer step
// (multiplier 16807 modulo 2147483647) carried out in doubles.
class Random {
public:
    // The seed must be greater than 0.
    explicit Random(double initial_seed);

    // The next value, never exactly 0.
    double get();
    // min + (max - min) * get(); with one argument the range is [0, min).
    double float_(double min, std::optional<double> max = std::nullopt);
    // The floor of float_.
    int32_t int_(double min, std::optional<double> max = std::nullopt);
    bool bool_(double chance = 0.5);
    int32_t sign(double chance = 0.5);
    int32_t bit(double chance = 0.5);

    // Makes the current state the initial seed; the sequence goes on.
    void reset();
    // Restarts the sequence from `value`; unchecked.
    double set_initial(double value);
    double initial() const { return initial_; }

    double seed;

private:
    double initial_;
};

}  // namespace kiln::utils
