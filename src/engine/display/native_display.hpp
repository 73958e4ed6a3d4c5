// The screen's pixel format as the surface fills and blitters read it: bits per pixel and, per
// channel, its mask, its width in bits and the position of its lowest bit. The display driver
// fills it in at every Init.
#pragma once

#include <cstdint>

namespace Lyra {

class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    int mPixelBits = 0;
    std::uint32_t mRedMask = 0;
    std::uint32_t mGreenMask = 0;
    std::uint32_t mBlueMask = 0;
    int mRedBitCount = 0;
    int mGreenBitCount = 0;
    int mBlueBitCount = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;
};

// True when the screen's channels lie blue below green below red; the 16-bit fast paths of the
// blitters rely on it. Written under the display lock at every Init.
extern bool gScreenRGBOrder;

}  // namespace Lyra
