// Layout descriptions and the conversions between 8-bit channels and native pixels.
#include "platform/display_pixel_format.hpp"

#include <array>

namespace platform {
namespace {

// Holds only the masks; describe_layout works out each channel's width and shift from them, so the
// two cannot disagree.
struct Masks {
    PixelLayout layout;
    int bits_per_pixel;
    std::uint32_t red, green, blue, alpha;
};

// Searched by layout and by masks, first match winning, so each row must differ from the others in
// both. The last two rows differ only in alpha.
constexpr std::array<Masks, 4> kLayouts{{
    {PixelLayout::rgb565, 16, 0xF800, 0x07E0, 0x001F, 0},
    {PixelLayout::rgb555, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {PixelLayout::xrgb8888, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {PixelLayout::argb8888, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
}};

// Keeps the top bits of the value and moves them into place. Red 200 in rgb565 becomes 200 >> 3 =
// 25, then 25 << 11 = 0xC800.
std::uint32_t channel_to_native(std::uint8_t value, int bits, int shift, std::uint32_t mask) {
    if (bits == 0) return 0;
    return ((static_cast<std::uint32_t>(value) >> (8 - bits)) << shift) & mask;
}

// The final mask drops the channels lying above this one, which the right shift leaves in place.
// Red 0xC800 in rgb565 gives 25, then 25 << 3 = 200.
std::uint32_t channel_from_native(std::uint32_t native, int bits, int shift) {
    if (bits == 0) return 0;
    return ((native >> shift) << (8 - bits)) & 0xFF;
}

}  // namespace

int mask_shift(std::uint32_t mask) {
    // An empty mask has no set bit to stop the loop below, which would then never end.
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int mask_bits(std::uint32_t mask) {
    if (mask == 0) return 0;
    // With the low zeros gone, the loop counts up to the highest set bit: 0x07E0 becomes 0x3F, 6
    // bits.
    mask >>= mask_shift(mask);
    int bits = 0;
    while (mask != 0) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

std::optional<PixelFormat> describe_layout(PixelLayout layout) {
    for (const Masks& masks : kLayouts) {
        if (masks.layout != layout) continue;
        PixelFormat format;
        format.layout = layout;
        format.bits_per_pixel = masks.bits_per_pixel;
        format.bytes_per_pixel = masks.bits_per_pixel / 8;
        format.red_mask = masks.red;
        format.green_mask = masks.green;
        format.blue_mask = masks.blue;
        format.alpha_mask = masks.alpha;
        format.red_bits = mask_bits(masks.red);
        format.green_bits = mask_bits(masks.green);
        format.blue_bits = mask_bits(masks.blue);
        format.alpha_bits = mask_bits(masks.alpha);
        format.red_shift = mask_shift(masks.red);
        format.green_shift = mask_shift(masks.green);
        format.blue_shift = mask_shift(masks.blue);
        format.alpha_shift = mask_shift(masks.alpha);
        return format;
    }
    return std::nullopt;
}

// Bits per pixel and all four masks must match exactly, so 32-bit colour masks with alpha 0 give
// xrgb8888 and never argb8888.
std::optional<PixelLayout> layout_from_masks(int bits_per_pixel, std::uint32_t red_mask, std::uint32_t green_mask,
                                             std::uint32_t blue_mask, std::uint32_t alpha_mask) {
    for (const Masks& masks : kLayouts) {
        if (masks.bits_per_pixel == bits_per_pixel && masks.red == red_mask && masks.green == green_mask &&
            masks.blue == blue_mask && masks.alpha == alpha_mask) {
            return masks.layout;
        }
    }
    return std::nullopt;
}

// OR-ing in alpha_mask makes the pixel opaque where there is alpha. Elsewhere the mask is 0 and
// padding bits stay clear.
std::uint32_t PixelFormat::native_from_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return channel_to_native(red, red_bits, red_shift, red_mask) |
           channel_to_native(green, green_bits, green_shift, green_mask) |
           channel_to_native(blue, blue_bits, blue_shift, blue_mask) | alpha_mask;
}

std::uint32_t PixelFormat::argb_from_native(std::uint32_t native) const {
    const std::uint32_t alpha = alpha_bits == 0 ? 0xFFu : channel_from_native(native, alpha_bits, alpha_shift);
    return alpha << 24 | channel_from_native(native, red_bits, red_shift) << 16 |
           channel_from_native(native, green_bits, green_shift) << 8 | channel_from_native(native, blue_bits, blue_shift);
}

}  // namespace platform
