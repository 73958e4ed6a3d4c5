// The MT19937 state and outputs against published values and the standard library's engine of
// the same definition, and the process-wide generator's seeding.
#include "engine/support/mersenne_twister.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// Seeding alone is checked here, before any draw. The words are each derived from the one before,
// so a correct last word, number 623, vouches for the whole chain.
TEST(MersenneTwister, SeedingFillsThePublishedState) {
    const struct {
        std::uint32_t seed;
        std::uint32_t word0, word1, word2, word623;
    } cases[] = {
        {4357, 4357, 2621793274u, 631777498u, 3166074005u},
        {0, 4357, 2621793274u, 631777498u, 3166074005u},  // 0 counts as 4357
        {5489, 5489, 1301868182u, 2938499221u, 79981964u},
    };
    for (const auto& c : cases) {
        Lyra::MersenneTwister generator(c.seed);
        // 624 is the number of state words, so this index means that none are left to hand out and
        // the first draw has to generate a new block.
        EXPECT_EQ(generator.GetIndex(), 624) << c.seed;
        EXPECT_EQ(generator.GetState()[0], c.word0) << c.seed;
        EXPECT_EQ(generator.GetState()[1], c.word1) << c.seed;
        EXPECT_EQ(generator.GetState()[2], c.word2) << c.seed;
        EXPECT_EQ(generator.GetState()[623], c.word623) << c.seed;
    }
}

TEST(MersenneTwister, FirstOutputsAreThePublishedOnes) {
    const struct {
        std::uint32_t seed;
        std::uint32_t outputs[5];
    } cases[] = {
        {5489, {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u}},
        {1, {1791095845u, 4282876139u, 3093770124u, 4005303368u, 491263u}},
        {4357, {4293858116u, 699692587u, 1213834231u, 4068197670u, 994957275u}},
    };
    for (const auto& c : cases) {
        Lyra::MersenneTwister generator(c.seed);
        for (std::uint32_t expected : c.outputs) EXPECT_EQ(generator.Next(), expected) << c.seed;
    }
}

TEST(MersenneTwister, LongRunsMatchTheStandardEngine) {
    // Seed 0 is left out because the two differ there: this generator treats it as 4357, while
    // std::mt19937 uses 0 as it is.
    for (std::uint32_t seed : {1u, 4357u, 0x12345678u, 0xFFFFFFFFu}) {
        Lyra::MersenneTwister generator(seed);
        std::mt19937 oracle(seed);
        // A block holds 624 outputs, so 3000 draws reach into the fifth block and cover several
        // regenerations of the state. The first mismatch ends the test, as later draws would
        // differ as well.
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(generator.Next(), oracle()) << seed << " draw " << i;
    }
}

TEST(MersenneTwister, ReseedingRestartsTheSequence) {
    Lyra::MersenneTwister generator;  // made with 4357
    EXPECT_EQ(generator.GetState()[0], 4357u);
    const std::uint32_t first = generator.Next();
    generator.Next();
    // The two draws above have moved the index on, so reseeding must reset the index as well as
    // the words.
    generator.SetSeed(4357);
    EXPECT_EQ(generator.GetIndex(), 624);
    EXPECT_EQ(generator.Next(), first);
}

TEST(MersenneTwister, SeedRandomSeedsTheProcessGenerator) {
    Lyra::SeedRandom(5489);
    EXPECT_EQ(Lyra::gRandom.GetState()[0], 5489u);
    EXPECT_EQ(Lyra::gRandom.GetIndex(), 624);
    EXPECT_EQ(Lyra::gRandom.Next(), 3499211612u);
    Lyra::SeedRandom(0);
    // Comparing whole states shows that the process-wide seeding follows the same rule for 0 as a
    // generator of its own.
    EXPECT_EQ(Lyra::gRandom.GetState(), Lyra::MersenneTwister(4357).GetState());
}

}  // namespace
