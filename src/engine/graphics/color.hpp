// The engine's colour value: four channels kept as plain ints, and the packed ARGB form used by
// 32-bit pixels and by colours handed over as one number.
#pragma once

namespace Lyra {

class Color {
public:
    // Opaque black.
    Color() = default;
    Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    // From packed ARGB. A packed value whose alpha byte is zero means "no alpha given" and is
    // opaque: most packed colours in data and code are written as 0xRRGGBB.
    explicit Color(int packed_argb);
    // From a record of three ints (red, green, blue), as the stock dialog keeps its text colours.
    explicit Color(const int rgb[3]) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]) {}

    // alpha << 24 | red << 16 | green << 8 | blue on the stored values, unmasked: a channel
    // outside 0..255 spills into its neighbours' bytes, as callers that pack by hand expect.
    int ToInt() const;

    // Opaque white: images drawn untinted are drawn with it, and the blitters recognise it. Set
    // before any code runs, so static objects may draw with it too.
    static const Color White;

    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;
};

// Inline: text drawing compares every glyph's colour with its neighbour's.
inline bool operator==(const Color& a, const Color& b) {
    return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue && a.mAlpha == b.mAlpha;
}
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

}  // namespace Lyra
