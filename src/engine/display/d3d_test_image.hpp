// The 3D hardware test's 32-bit picture: the patterns it draws through the 3D device in 64 x 64
// pieces, and the copy of the render target read back, with the colour checks the test compares by.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device3d.hpp"

namespace Lyra {

// Whether the test textures are A8R8G8B8 (true) or A4R4G4B4 (false); only the test's drawing reads it.
extern bool gD3DTestUse8888;

// (dred)^2 + (dgreen)^2 + (dblue)^2 of two 0xAARRGGBB colours; alpha does not count.
int ColorDistance(std::uint32_t a, std::uint32_t b);

class D3DTestImage {
public:
    D3DTestImage() = default;
    virtual ~D3DTestImage() = default;

    // Width and height both at least 1 allocate the pixels; anything else leaves 0 x 0.
    void Resize(int width, int height);
    void FreePixels();
    // No clipping: callers stay inside.
    void FillRect(int x, int y, int width, int height, std::uint32_t color);
    // Even columns opaque black, odd ones opaque white.
    void FillStripes();
    // Draws the picture in 64 x 64 pieces through the texture; false when the device refuses a
    // draw (the caller reports it as the failed call).
    bool Draw(platform::Device3D& device, platform::Texture3D& texture, int x, int y, std::uint32_t diffuse);
    // Over the width x height area at the top left: *count gets the pixels farther than 768 from
    // the colour; true when every pixel equals the area's first one exactly.
    bool CheckUniform(std::uint32_t color, int* count, int width, int height) const;
    // Pixels of the area at (x, y) farther than 768 from black (even columns of the area) or
    // white (odd ones).
    int CountStripeErrors(int width, int height, int x, int y) const;

    std::uint32_t Pixel(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }

    std::vector<std::uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;

private:
    bool DrawPiece(platform::Device3D& device, platform::Texture3D& texture, int sx, int sy, int x, int y, int w, int h,
                   std::uint32_t diffuse);
};

// Channel masks of a surface's pixel format.
struct SurfaceMasks {
    std::uint32_t mRed = 0;
    std::uint32_t mGreen = 0;
    std::uint32_t mBlue = 0;
};

// Index of the highest set bit; -1 for 0.
int HighestBitIndex(std::uint32_t mask);
// Fill every pixel of the image (already sized) from rows pitchBytes apart: each channel's top bit
// moves to the top of its byte, low bits stay 0, alpha is 0xFF.
void CopySurface32ToImage(const void* bits, int pitchBytes, const SurfaceMasks& masks, D3DTestImage& image);
void CopySurface16ToImage(const void* bits, int pitchBytes, const SurfaceMasks& masks, D3DTestImage& image);

}  // namespace Lyra
