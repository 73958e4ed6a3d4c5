// Packing and unpacking of colours. The shifts are done on unsigned values so that alpha 128 and
// above, and channels outside 0..255, give the bit pattern asked for instead of overflowing.
#include "engine/graphics/color.hpp"

#include <cstdint>

namespace Lyra {

constinit const Color Color::White(255, 255, 255, 255);

Color::Color(int packed_argb) {
    const auto bits = static_cast<std::uint32_t>(packed_argb);
    mRed = static_cast<int>((bits >> 16) & 0xFF);
    mGreen = static_cast<int>((bits >> 8) & 0xFF);
    mBlue = static_cast<int>(bits & 0xFF);
    mAlpha = static_cast<int>((bits >> 24) & 0xFF);
    if (mAlpha == 0) mAlpha = 255;
}

int Color::ToInt() const {
    const std::uint32_t bits = (static_cast<std::uint32_t>(mAlpha) << 24) |
                               (static_cast<std::uint32_t>(mRed) << 16) |
                               (static_cast<std::uint32_t>(mGreen) << 8) |
                               static_cast<std::uint32_t>(mBlue);
    return static_cast<int>(bits);
}


}  // namespace Lyra
