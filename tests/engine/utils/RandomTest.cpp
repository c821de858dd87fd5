/*
 * Pins Random to a generator whose state advances as state × 16807 modulo 2147483647, and whose
 * draw is the new state divided by that modulus. Each helper consumes exactly one draw. Chance
 * helpers compare that draw with the chance, and reset and set_initial move the starting point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "utilities/base/DebugError.h"
#include "utilities/Random.h"

namespace {

using kiln::utils::Random;

// From seed 1 the states run 16807, then 16807² = 282475249, and so on. The first value is 16807 /
// 2147483647 ≈ 7.83e-06.
TEST(Random, SeedOneGivesTheMinimalStandardSequence) {
    Random random(1);
    const double states[] = {16807, 282475249, 1622650073, 984943658, 1144108930};
    const double values[] = {7.826602259425612e-06, 0.13153778837616625, 0.7556053224280331};
    for (int i = 0; i < 5; ++i) {
        double value = random.get();
        EXPECT_EQ(random.seed, states[i]) << i;
        if (i < 3) {
            EXPECT_EQ(value, values[i]) << i;
        }
    }
    EXPECT_EQ(random.initial(), 1);
}

// int_(0, 10) floors 10 × draw: the draws 7.8e-06, 0.1315 and 0.7556 give 0, 1 and 7.
TEST(Random, EveryOperationDrawsOnce) {
    Random ints(1);
    for (int expected : {0, 1, 7, 4, 5}) EXPECT_EQ(ints.int_(0, 10), expected);

    Random a(7), b(7);
    EXPECT_EQ(a.float_(5), 5 * b.get());
    EXPECT_EQ(a.float_(2, 4), 2 + 2 * b.get());
    EXPECT_EQ(a.int_(3), static_cast<int>(std::floor(3 * b.get())));
    a.bool_();
    a.sign();
    a.bit();
    for (int i = 0; i < 3; ++i) b.get();
    EXPECT_EQ(a.seed, b.seed);
}

// bool_ and bit give true or 1 when the draw is below the chance, and sign gives 1 then and -1
// otherwise. So a chance of 0 always gives -1, and a NaN chance, which no draw is below, gives -1
// and 0.
TEST(Random, ChancesDecideByTheDrawnValue) {
    Random random(12345);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(random.bool_(0));
        EXPECT_TRUE(random.bool_(1));
        EXPECT_EQ(random.sign(0), -1);
        EXPECT_EQ(random.bit(1), 1);
    }
    EXPECT_EQ(random.sign(std::nan("")), -1);
    EXPECT_EQ(random.bit(std::nan("")), 0);

    Random one(1);
    EXPECT_TRUE(one.bool_(0.5));   // 7.8e-06
    EXPECT_EQ(one.sign(0.1), -1);  // 0.1315
    EXPECT_EQ(one.bit(0.8), 1);    // 0.7556
}

TEST(Random, ValuesStayBelowOneForWholeStates) {
    // 739806647 × 16807 leaves the largest state, 2147483646.
    Random largest(739806647);
    EXPECT_EQ(largest.get(), 0.9999999997673387);
    // A fractional state just under the modulus gives a value above 1: callers
    // that seed explicitly get the arithmetic as it stands.
    Random fractional(2147483646.9 / 16807.0);
    EXPECT_GT(fractional.get(), 1.0);
}

// reset makes the current state the new initial one without changing the sequence. set_initial
// returns its argument and restarts from it.
TEST(Random, ResetKeepsTheSequenceAndSetInitialRestartsIt) {
    Random random(1);
    random.get();
    random.get();
    random.reset();
    EXPECT_EQ(random.initial(), 282475249);
    EXPECT_EQ(random.seed, 282475249);
    random.get();
    EXPECT_EQ(random.seed, 1622650073);

    EXPECT_EQ(random.set_initial(1), 1);
    EXPECT_EQ(random.initial(), 1);
    EXPECT_EQ(random.get(), 7.826602259425612e-06);

    // Unchecked: a negative value gives negative results.
    random.set_initial(-1);
    EXPECT_LT(random.get(), 0);
}

TEST(Random, RejectsSeedsThatAreNotPositive) {
    for (double seed : {0.0, -1.0, std::nan("")}) {
        try {
            Random random(seed);
            FAIL() << seed;
        } catch (const kiln::DebugError& e) {
            EXPECT_EQ(e.kind(), kiln::DebugError::Kind::assertion);
            EXPECT_EQ(e.text(),
                      "assertion(_initial_seed > 0 ( initial negative seed will return negative "
                      "random results, "
                      "if this was intentional, define kiln_random_allow_negative_seed ))");
        }
    }
}

}  // namespace
