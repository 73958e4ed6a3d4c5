// Makes an image font from a system font: every requested character's glyph coverage laid out in
// one row of a white picture whose alpha is the coverage, and the layer that describes it (glyph
// rectangles, advances, offsets from the pen, ascent). Leans on the platform's font faces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font_maker/font_descriptor_writer.hpp"

namespace platform {
class FontFace;
}

namespace zarvok_font_maker {

struct MadeFont {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // width x height
    LayerSpec layer;
};

// Characters the face cannot render take no room but keep their advance. Glyphs stand one pixel
// apart so that filtered scaling never bleeds one into the next.
MadeFont MakeImageFont(platform::FontFace& face, std::wstring_view chars, const std::string& layerName,
                       const std::string& imagePath);

// The printable ASCII characters and the space, which the game's fonts all hold.
std::wstring AsciiCharacters();

}  // namespace zarvok_font_maker
