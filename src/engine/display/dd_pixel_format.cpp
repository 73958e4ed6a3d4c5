// Publishing the screen's pixel format: NativeDisplay's masks, bit counts and shifts, the clamp
// tables that saturate channel sums, and the tables that scale 8-bit channels into the screen's
// fields.
#include "engine/display/dd_interface.hpp"

#include <algorithm>

namespace Lyra {

bool gScreenRGBOrder = false;

namespace {

std::vector<int> ClampTable(int bitCount) {
    const int max = (1 << bitCount) - 1;
    std::vector<int> table(static_cast<std::size_t>(2 * max + 1));
    for (int i = 0; i < static_cast<int>(table.size()); ++i) table[static_cast<std::size_t>(i)] = std::min(i, max);
    return table;
}

void ToNativeTable(std::uint32_t mask, std::array<std::uint32_t, 256>& table) {
    // 32-bit arithmetic on purpose: 255 x the widest RGB mask (0xFF0000) still fits.
    for (std::uint32_t v = 0; v < 256; ++v) table[v] = (v * mask / 255) & mask;
}

}  // namespace

void DDInterface::SetPixelFormat(const platform::PixelFormat& format) {
    ScopedLock lock(mSurfaceLock);
    mPixelBits = format.bits_per_pixel;
    mRedMask = format.red_mask;
    mGreenMask = format.green_mask;
    mBlueMask = format.blue_mask;
    mRedShift = platform::mask_shift(mRedMask);
    mGreenShift = platform::mask_shift(mGreenMask);
    mBlueShift = platform::mask_shift(mBlueMask);
    mRedBitCount = platform::mask_bits(mRedMask);
    mGreenBitCount = platform::mask_bits(mGreenMask);
    mBlueBitCount = platform::mask_bits(mBlueMask);
    mRedClamp = ClampTable(mRedBitCount);
    mGreenClamp = ClampTable(mGreenBitCount);
    mBlueClamp = ClampTable(mBlueBitCount);
    ToNativeTable(mRedMask, mRedToNative);
    ToNativeTable(mGreenMask, mGreenToNative);
    ToNativeTable(mBlueMask, mBlueToNative);
    gScreenRGBOrder = mBlueMask < mGreenMask && mGreenMask < mRedMask;
}

}  // namespace Lyra
