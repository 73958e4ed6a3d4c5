// The pixel layouts display surfaces come in, described the way the engine's fills and blitters
// read them: bits per pixel, channel masks, and each channel's bit count and lowest bit. Only the
// layouts listed here exist; anything else is refused where a surface would be made.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

enum class PixelLayout {
    rgb565,    // 16 bits: red 0xF800, green 0x07E0, blue 0x001F
    rgb555,    // 16 bits: red 0x7C00, green 0x03E0, blue 0x001F, the top bit unused
    xrgb8888,  // 32 bits: red 0xFF0000, green 0xFF00, blue 0xFF, the top byte unused
    argb8888,  // 32 bits as xrgb8888 with alpha 0xFF000000: pictures
};

struct PixelFormat {
    PixelLayout layout = PixelLayout::xrgb8888;
    int bits_per_pixel = 0;
    int bytes_per_pixel = 0;
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
    int red_bits = 0, green_bits = 0, blue_bits = 0, alpha_bits = 0;
    int red_shift = 0, green_shift = 0, blue_shift = 0, alpha_shift = 0;

    // The bits of a pixel that carry colour (and alpha); the rest are undefined padding and never
    // take part in comparisons such as colour keys.
    std::uint32_t significant_mask() const { return red_mask | green_mask | blue_mask | alpha_mask; }
    // 8-bit channels to the native value, dropping the low bits a narrow channel cannot hold;
    // alpha is 255 where the layout has it.
    std::uint32_t native_from_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
    // The native value's channels widened to 8 bits with zero low bits (a 5-bit 31 becomes 248),
    // as 0xAARRGGBB with alpha 255 when the layout has none.
    std::uint32_t argb_from_native(std::uint32_t native) const;
};

// The description of a layout; nullopt for a value that names none (a corrupt or future enum).
std::optional<PixelFormat> describe_layout(PixelLayout layout);
// The layout whose masks these are (alpha 0 for none); nullopt for any other combination, such as
// 8 or 24 bits per pixel or channels in another order.
std::optional<PixelLayout> layout_from_masks(int bits_per_pixel, std::uint32_t red_mask, std::uint32_t green_mask,
                                             std::uint32_t blue_mask, std::uint32_t alpha_mask);
// A channel's lowest set bit and its width from the lowest to the highest set bit; 0 and 0 for an
// empty mask.
int mask_shift(std::uint32_t mask);
int mask_bits(std::uint32_t mask);

}  // namespace platform
