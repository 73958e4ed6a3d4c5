// Glyphs of a system font laid side by side into one picture, with the layer that maps them.
#include "font_maker/font_maker.hpp"

#include <algorithm>

#include "platform/font_face.hpp"

namespace zarvok_font_maker {

// Makes a picture and its layer in two passes over the characters. The first places the glyphs
// from left to right, records rectangles, advances and offsets, and finds the picture's size. Only
// then can the pixels be allocated, and the second pass copies each glyph's coverage into them.
// The face must give the same glyph sizes in both passes.
MadeFont MakeImageFont(platform::FontFace& face, std::wstring_view chars, const std::string& layerName,
                       const std::string& imagePath) {
    MadeFont made;
    made.layer.name = layerName;
    made.layer.image_path = imagePath;
    made.layer.ascent = face.ascent();
    made.layer.point_size = face.request().pixel_height;
    int x = 0;
    int height = 1;
    for (const wchar_t ch : chars) {
        const platform::GlyphBitmap& glyph = face.glyph(static_cast<char32_t>(ch));
        GlyphEntry entry;
        entry.ch = ch;
        entry.x = x;
        entry.width = glyph.width;
        entry.height = glyph.height;
        entry.advance = glyph.advance;
        entry.offset_x = glyph.left;
        // The font places a glyph's top at the baseline less (ascent - offset y).
        entry.offset_y = face.ascent() - glyph.top;
        made.layer.glyphs.push_back(entry);
        // Glyphs 5 and 7 pixels wide start at 0 and 6, and the next at 14. An empty glyph takes no
        // gap either.
        if (glyph.width > 0) x += glyph.width + 1;
        height = std::max(height, glyph.height);
    }
    // With no visible glyphs the picture is still 1 by 1, since the height also starts at 1.
    made.width = std::max(1, x);
    made.height = height;
    // Empty pixels are white with zero alpha, so blending across a glyph's edge does not darken
    // it.
    made.argb.assign(static_cast<std::size_t>(made.width) * made.height, 0x00FFFFFFu);
    for (const GlyphEntry& entry : made.layer.glyphs) {
        const platform::GlyphBitmap& glyph = face.glyph(static_cast<char32_t>(entry.ch));
        for (int y = 0; y < glyph.height; ++y) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const std::uint32_t coverage = glyph.coverage[static_cast<std::size_t>(y) * glyph.width + gx];
                // Coverage 128 gives 0x80FFFFFF: half opaque, still white.
                made.argb[static_cast<std::size_t>(y) * made.width + entry.x + gx] = (coverage << 24) | 0x00FFFFFFu;
            }
        }
    }
    return made;
}

std::wstring AsciiCharacters() {
    std::wstring chars;
    // The range ends at 0x7E, giving 95 characters, and leaves out the delete control code 0x7F.
    for (wchar_t c = 0x20; c < 0x7F; ++c) chars += c;
    return chars;
}

}  // namespace zarvok_font_maker
