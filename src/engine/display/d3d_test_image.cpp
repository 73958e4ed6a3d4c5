// The 3D hardware test's picture: filling, drawing through the 3D device in 64 x 64 texture pieces,
// reading a render target back and the colour checks.
#include "engine/display/d3d_test_image.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace Lyra {

// Holds a picture in 32-bit pixels, draws it through a 3D device and measures how far a picture
// read back strays from what was expected. Resize comes first, then a fill, then Draw, which sends
// the picture piece by piece through one texture. CopySurface32ToImage or CopySurface16ToImage
// brings surface pixels into an image of the same 32-bit form, which CheckUniform and
// CountStripeErrors judge by ColorDistance. The flag here picks the texel layout DrawPiece writes,
// so it must match the texture passed in.
bool gD3DTestUse8888 = true;

namespace {

constexpr int kPieceSize = 64;
// A pixel this far from the expected colour (about 16 steps in each channel) is wrong.
constexpr int kColorTolerance = 768;

// The channel's bits moved so that the mask's top bit lands on bit topBit.
std::uint32_t MoveChannel(std::uint32_t pixel, std::uint32_t mask, int topBit) {
    // For the 565 red mask 0xF800 the top bit is 15; with topBit 23 the bits move left by 8, and
    // full red 0xF800 becomes 0xF80000. The low bits stay zero, so it reads as 248, not 255.
    const int t = HighestBitIndex(mask);
    if (t < 0) return 0;
    const std::uint32_t bits = pixel & mask;
    const std::uint32_t moved = t >= topBit ? bits >> (t - topBit) : bits << (topBit - t);
    // Cuts channels wider than eight bits: a ten-bit one moved to bit 23 reaches down to bit 14,
    // and bits 14 and 15 are dropped.
    return moved & (0xFFu << (topBit - 7));
}

std::uint32_t ImagePixel(std::uint32_t pixel, const SurfaceMasks& masks) {
    return 0xFF000000u | MoveChannel(pixel, masks.mRed, 23) | MoveChannel(pixel, masks.mGreen, 15) |
           MoveChannel(pixel, masks.mBlue, 7);
}

}  // namespace

// Sum of the squared differences of blue, green and red; alpha is left out. A single channel may
// be 27 off (729) and stay within kColorTolerance, while 28 (784) is over it.
int ColorDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// An empty mask gives -1, which MoveChannel turns into a channel of 0.
int HighestBitIndex(std::uint32_t mask) {
    for (int bit = 31; bit >= 0; --bit) {
        if ((mask >> bit) & 1u) return bit;
    }
    return -1;
}

// A size below 1 leaves the image empty at 0 x 0, so the loops over its size do nothing.
void D3DTestImage::Resize(int width, int height) {
    FreePixels();
    if (width < 1 || height < 1) return;
    mPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    mWidth = width;
    mHeight = height;
}

void D3DTestImage::FreePixels() {
    mPixels.clear();
    mPixels.shrink_to_fit();
    mWidth = 0;
    mHeight = 0;
}

// Nothing is clipped: the rectangle must lie inside the image, or the fill writes outside mPixels.
void D3DTestImage::FillRect(int x, int y, int width, int height, std::uint32_t color) {
    for (int row = y; row < y + height; ++row) {
        std::fill_n(mPixels.begin() + static_cast<std::ptrdiff_t>(row) * mWidth + x, width, color);
    }
}

void D3DTestImage::FillStripes() {
    for (int row = 0; row < mHeight; ++row) {
        for (int column = 0; column < mWidth; ++column) {
            mPixels[static_cast<std::size_t>(row) * mWidth + column] = (column & 1) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
}

// Edge pieces are still drawn at 64 x 64: an image 100 wide covers 128 pixels on the target. The
// pieces share one texture, so each is drawn before the next is loaded. The first failure ends the
// drawing.
bool D3DTestImage::Draw(platform::Device3D& device, platform::Texture3D& texture, int x, int y, std::uint32_t diffuse) {
    for (int row = 0; row < mHeight; row += kPieceSize) {
        for (int column = 0; column < mWidth; column += kPieceSize) {
            if (!DrawPiece(device, texture, column, row, x + column, y + row, kPieceSize, kPieceSize, diffuse)) {
                return false;
            }
        }
    }
    return true;
}

bool D3DTestImage::DrawPiece(platform::Device3D& device, platform::Texture3D& texture, int sx, int sy, int x, int y,
                             int w, int h, std::uint32_t diffuse) {
    const int copyWidth = std::min(w, mWidth - sx);
    const int copyHeight = std::min(h, mHeight - sy);
    const platform::TextureLock lock = texture.lock();
    auto* bytes = static_cast<std::uint8_t*>(lock.bits);
    // A partial piece leaves texels unwritten, and these would show the previous piece if not
    // zeroed.
    if (copyWidth < w || copyHeight < h) {
        std::memset(bytes, 0, static_cast<std::size_t>(lock.pitch_bytes) * static_cast<std::size_t>(texture.height()));
    }
    for (int row = 0; row < copyHeight; ++row) {
        const std::uint32_t* source = mPixels.data() + static_cast<std::size_t>(sy + row) * mWidth + sx;
        std::uint8_t* target = bytes + static_cast<std::size_t>(row) * lock.pitch_bytes;
        if (gD3DTestUse8888) {
            std::memcpy(target, source, static_cast<std::size_t>(copyWidth) * 4);
            continue;
        }
        // For example, pixel 0xFF8040C0 becomes texel 0xF84C.
        for (int column = 0; column < copyWidth; ++column) {
            const std::uint32_t p = source[column];
            // The top four bits of alpha, red, green and blue.
            const auto texel = static_cast<std::uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) |
                                                          ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
            std::memcpy(target + static_cast<std::size_t>(column) * 2, &texel, 2);
        }
    }
    texture.unlock();

    // Half a pixel up and left, so that texel centres fall on pixel centres.
    const float left = static_cast<float>(x) - 0.5f;
    const float top = static_cast<float>(y) - 0.5f;
    // Dividing by kPieceSize assumes a texture 64 texels on a side; a full piece then runs from 0
    // to 1.
    const float u = static_cast<float>(w) / kPieceSize;
    const float v = static_cast<float>(h) / kPieceSize;
    const std::array<platform::Vertex3D, 4> strip = {{
        {left, top, 0, 1, diffuse, 0, 0, 0},
        {left, top + static_cast<float>(h), 0, 1, diffuse, 0, 0, v},
        {left + static_cast<float>(w), top, 0, 1, diffuse, 0, u, 0},
        {left + static_cast<float>(w), top + static_cast<float>(h), 0, 1, diffuse, 0, u, v},
    }};
    device.set_texture(&texture);
    const bool drawn = device.draw(platform::PrimitiveKind::TriangleStrip, strip);
    // Unbound even when the draw failed, so the device keeps no pointer to the caller's texture.
    device.set_texture(nullptr);
    return drawn;
}

// Two separate answers: the result says whether the pixels equal the first one exactly, the count
// how many miss the colour by more than the tolerance. A picture of one wrong colour returns true
// with a count of width * height.
bool D3DTestImage::CheckUniform(std::uint32_t color, int* count, int width, int height) const {
    int wrong = 0;
    bool uniform = true;
    const std::uint32_t first = mPixels.empty() ? 0 : mPixels[0];
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t pixel = Pixel(column, row);
            if (ColorDistance(pixel, color) > kColorTolerance) ++wrong;
            if (pixel != first) uniform = false;
        }
    }
    if (count != nullptr) *count = wrong;
    return uniform;
}

// Stripes are counted from x, so the area must begin on a black column. The expected black has
// alpha 0 where FillStripes writes 0xFF, which ColorDistance ignores.
int D3DTestImage::CountStripeErrors(int width, int height, int x, int y) const {
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t expected = (column & 1) == 0 ? 0x00000000u : 0xFFFFFFFFu;
            if (ColorDistance(Pixel(x + column, y + row), expected) > kColorTolerance) ++wrong;
        }
    }
    return wrong;
}

// The image's own size decides how much is read, so it must be resized beforehand and fit within
// the surface. Rows step by the pitch, which may be longer than the pixels need.
void CopySurface32ToImage(const void* bits, int pitchBytes, const SurfaceMasks& masks, D3DTestImage& image) {
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    for (int row = 0; row < image.mHeight; ++row) {
        for (int column = 0; column < image.mWidth; ++column) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, bytes + static_cast<std::size_t>(row) * pitchBytes + static_cast<std::size_t>(column) * 4, 4);
            image.mPixels[static_cast<std::size_t>(row) * image.mWidth + column] = ImagePixel(pixel, masks);
        }
    }
}

void CopySurface16ToImage(const void* bits, int pitchBytes, const SurfaceMasks& masks, D3DTestImage& image) {
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    for (int row = 0; row < image.mHeight; ++row) {
        for (int column = 0; column < image.mWidth; ++column) {
            std::uint16_t pixel = 0;
            std::memcpy(&pixel, bytes + static_cast<std::size_t>(row) * pitchBytes + static_cast<std::size_t>(column) * 2, 2);
            // The 16-bit pixel widens to 32 bits, so the same masks code serves: with 565 masks,
            // full green 0x07E0 becomes 0xFF00FC00.
            image.mPixels[static_cast<std::size_t>(row) * image.mWidth + column] = ImagePixel(pixel, masks);
        }
    }
}

}  // namespace Lyra
