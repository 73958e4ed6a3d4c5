// The choice of the kernels' vector width from timings given to it (nothing here times anything):
// the fastest width wins by its probes together, a wider one only past the margin, and the timing
// walk keeps each probe's best round at the width in force while it ran.
#include "engine/graphics/kernel_width_choice.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Lyra::kernel_widths::Family;
using Lyra::kernel_widths::Fastest;
using Lyra::kernel_widths::TimeWidths;
using Lyra::kernel_widths::WidthTimes;
using Lyra::surface_pixels::VectorWidth;

struct ChoiceCase {
    std::string name;
    std::vector<WidthTimes> timings;
    VectorWidth chosen;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(KernelWidthChoice, TheFastestWidthByItsProbesTogether) {
    const VectorWidth k128 = VectorWidth::k128, k256 = VectorWidth::k256, k512 = VectorWidth::k512;
    const std::vector<ChoiceCase> cases = {
        {"nothing timed", {}, k128},
        {"one width", {{k256, {4e-6, 9e-6}}}, k256},
        {"full-width units: each wider one faster", {{k128, {10e-6, 20e-6}}, {k256, {6e-6, 12e-6}}, {k512, {4e-6, 8e-6}}}, k512},
        {"256 bits in two halves: the wider slower", {{k128, {10e-6, 20e-6}}, {k256, {11e-6, 23e-6}}}, k128},
        {"a wider one within the margin is noise", {{k128, {10e-6, 20e-6}}, {k256, {9.8e-6, 19.8e-6}}}, k128},
        {"just past the margin", {{k128, {10e-6, 20e-6}}, {k256, {9.6e-6, 19.2e-6}}}, k256},
        {"the 512-bit form slower than the 256-bit one", {{k128, {10e-6, 20e-6}}, {k256, {7e-6, 14e-6}}, {k512, {8e-6, 15e-6}}}, k256},
        {"512 faster than 128 but within the margin of 256", {{k128, {10e-6, 20e-6}}, {k256, {7e-6, 14e-6}}, {k512, {6.9e-6, 13.9e-6}}}, k256},
        // A long probe that gains a little weighs no more than a short one that loses much.
        {"each probe counts by its own ratio", {{k128, {100e-6, 1e-6}}, {k256, {90e-6, 2e-6}}}, k128},
        {"a missing probe's time rules a width out", {{k128, {10e-6, 20e-6}}, {k256, {1e-6}}}, k128},
        {"a time of zero rules a width out", {{k128, {10e-6, 20e-6}}, {k256, {0.0, 1e-6}}}, k128},
        {"a time that is not a number rules a width out", {{k128, {10e-6, 20e-6}}, {k256, {kNaN, 1e-6}}}, k128},
        {"the narrowest's broken time leaves it chosen", {{k128, {0.0, 20e-6}}, {k256, {1e-6, 1e-6}}}, k128},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fastest(c.timings), c.chosen);
    }
}

TEST(KernelWidthChoice, TheTimingWalkKeepsEachProbesBestRoundAtItsWidth) {
    // A clock that the probes move on by what they cost at the width in force: probe 0 costs 3
    // units at 128 bits and 1 at 256, probe 1 the other way round, and the second round of each is
    // 1 unit dearer than its first, so that the first rounds are the best.
    double now = 0;
    VectorWidth inForce = VectorWidth::k512;
    int round = 0, draws = 0;
    std::vector<VectorWidth> applied;
    auto cost = [&](int probe) {
        ++draws;
        const bool narrow = inForce == VectorWidth::k128;
        now += (probe == 0 ? (narrow ? 3 : 1) : (narrow ? 1 : 3)) + round;
    };
    Family family{"test",
                  {VectorWidth::k128, VectorWidth::k256},
                  [&](VectorWidth width) {
                      inForce = width;
                      applied.push_back(width);
                  },
                  {[&] { cost(0); }, [&] { cost(1); }}};
    int clockReads = 0;
    const std::vector<WidthTimes> times = TimeWidths(
        family,
        [&] {
            // Each round reads the clock twice per probe and width: eight reads.
            round = clockReads++ / 8;
            return now;
        },
        2);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].width, VectorWidth::k128);
    EXPECT_EQ(times[0].seconds, (std::vector<double>{3, 1}));
    EXPECT_EQ(times[1].width, VectorWidth::k256);
    EXPECT_EQ(times[1].seconds, (std::vector<double>{1, 3}));
    // A draw of each probe at each width before the timed ones, then two rounds.
    EXPECT_EQ(draws, 2 * 2 + 2 * 2 * 2);
    // The widths take turns within each round, and the family is left at its narrowest.
    const std::vector<VectorWidth> expected = {VectorWidth::k128, VectorWidth::k256, VectorWidth::k128,
                                               VectorWidth::k256, VectorWidth::k128, VectorWidth::k256,
                                               VectorWidth::k128};
    EXPECT_EQ(applied, expected);
}

}  // namespace
