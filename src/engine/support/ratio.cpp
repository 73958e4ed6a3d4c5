// Reduction of a Ratio by Euclid's loop.
#include "engine/support/ratio.hpp"

#include <cstdint>

namespace Lyra {

void Ratio::Set(int numerator, int denominator) {
    // 64-bit working values keep INT_MIN with -1 from overflowing.
    std::int64_t a = numerator;
    std::int64_t b = denominator;
    while (b != 0) {
        const std::int64_t remainder = a % b;
        a = b;
        b = remainder;
    }
    if (a == 0) return;
    mNumerator = static_cast<int>(static_cast<std::uint32_t>(numerator / a));
    mDenominator = static_cast<int>(static_cast<std::uint32_t>(denominator / a));
}

}  // namespace Lyra
