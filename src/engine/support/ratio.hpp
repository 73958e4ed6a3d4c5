// A reduced fraction, as the display code keeps aspect ratios.
#pragma once

namespace Lyra {

struct Ratio {
    int mNumerator = 1;
    int mDenominator = 1;

    // Stores both divided by their greatest common divisor (so 1280, 1024 gives 5/4). With a zero
    // denominator and any other numerator the ratio becomes 1/0; 0 and 0 leave it unchanged.
    void Set(int numerator, int denominator);
};

}  // namespace Lyra
