// The generated image fonts drawn by the engine: every glyph lies within the font's line, from its
// top to ascent plus descent below it, so a one-line text's picture (as tall as that line) shows
// every letter whole, descenders included.
#include <string>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

using FontMetricsTest = InGeneratedSkin;

// Painted rows of a line drawn with its top at `margin`; -1 when nothing is painted.
std::pair<int, int> painted_rows(Lyra::Font* font, const std::wstring& text, int margin) {
    Lyra::MemoryImage canvas(nullptr);
    const int width = font->StringWidth(text) + 2 * margin;
    const int height = font->GetAscent() + font->GetDescent() + 2 * margin;
    canvas.Create(width, height);
    canvas.Clear();
    Lyra::Graphics graphics(&canvas);
    font->DrawString(&graphics, margin, margin + font->GetAscent(), text, Lyra::Color(255, 255, 255, 255),
                     Lyra::Rect(0, 0, width, height));
    const std::uint32_t* bits = canvas.GetBits();
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((bits[static_cast<std::size_t>(y) * width + x] >> 24) == 0) continue;
            if (first < 0) first = y;
            last = y;
            break;
        }
    }
    return {first, last};
}

TEST_F(FontMetricsTest, EveryGlyphLiesWithinAscentPlusDescent) {
    ASSERT_TRUE(skin->load_resources("Init"));
    std::wstring ascii;
    for (wchar_t c = 33; c < 127; ++c) ascii += c;
    constexpr int kMargin = 16;
    for (const char* id : {"font/title", "font/button", "font/text", "font/small", "font/count", "font/medal-count",
                           "font/hud", "Points", "BonusName", "level_complete_effect_points"}) {
        Lyra::Font* font = skin->find_font(id);
        ASSERT_NE(font, nullptr) << id;
        const auto [first, last] = painted_rows(font, ascii, kMargin);
        ASSERT_GE(first, 0) << id << " draws nothing";
        EXPECT_GE(first, kMargin) << id << ": glyphs reach above the line";
        EXPECT_LT(last, kMargin + font->GetAscent() + font->GetDescent())
            << id << ": glyphs reach " << last - kMargin - font->GetAscent() << " px below the baseline, descent "
            << font->GetDescent();
    }
}

}  // namespace
}  // namespace content_test
