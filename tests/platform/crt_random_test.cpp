/*
 * Checks the generator against ten known values for seed 1, that reseeding restarts a sequence,
 * and that results stay from 0 to kMax.
 */
#include "platform/crt_random.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CrtRandom, SeededWithOneGivesTheClassicSequence) {
    platform::CrtRandom random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(random.next(), value);
}

TEST(CrtRandom, ReseedingRestartsTheSequence) {
    platform::CrtRandom random(7);
    const int first = random.next();
    // Moves the generator on, so that the reseed has something to undo.
    random.next();
    random.seed(7);
    EXPECT_EQ(random.next(), first);
}

TEST(CrtRandom, ValuesStayWithinTheClassicRange) {
    platform::CrtRandom random(12345);
    for (int i = 0; i < 100000; ++i) {
        const int value = random.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, platform::CrtRandom::kMax);
    }
}

}  // namespace
