// Image-font text on a surface image, white and in colours, drawn from the font layer's prepared
// glyph cells, against the same glyphs drawn one by one from the strip; and cells that no longer
// hold their strip's picture, which must not be drawn from.
#include "engine/graphics/glyph_cells.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dd_image_canvas.hpp"
#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "font_fixture.hpp"
#include "memory_image_pictures.hpp"

namespace {

using dd_image_canvas::Canvas;
using dd_image_canvas::LayoutName;
using Lyra::Color;
using Lyra::Rect;
using platform::PixelLayout;

const Color kWhite(255, 255, 255, 255);

// Clear, opaque and partial pixels in patches, as antialiased glyphs have them; white, or of any
// colour.
std::vector<std::uint32_t> GlyphPicture(std::mt19937& random, int width, int height, bool white) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
    for (auto& w : words) {
        const std::uint32_t kind = random() % 4;
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random() & 0xFF;
        w = alpha << 24 | (white ? 0xFFFFFFu : random() & 0xFFFFFFu);
    }
    return words;
}

void Paint(Canvas& canvas) {
    for (int y = 0; y < canvas.surface->height(); ++y)
        for (int x = 0; x < canvas.surface->width(); ++x)
            canvas.Set(x, y, canvas.Native(0x102030u + static_cast<std::uint32_t>(x * 7 + y * 3000)));
}

// Fonts of 30 random glyphs (1 to 13 pixels wide) at their own size and rescaled, lines of random
// characters at random places reaching past every edge, under random clips and translations, onto
// every layout, in each vector width, in the trial's colour: the text must come out as its glyphs
// drawn one at a time from the strip, tinted by that colour, at the places the font reports,
// padding untouched.
void ExpectTextDrawnAsItsGlyphsFromTheStrip(const std::vector<Color>& colours) {
    using Lyra::surface_pixels::VectorWidth;
    std::mt19937 random(4207);
    int drawnTrials = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        const VectorWidth width = trial % 6 < 3 ? VectorWidth::k256 : VectorWidth::k128;
        SCOPED_TRACE(std::string(LayoutName(layout)) + (width == VectorWidth::k256 ? " wide" : " narrow") + " trial " +
                     std::to_string(trial));
        // The cap goes back when the trial ends, however it ends.
        const std::unique_ptr<const VectorWidth, void (*)(const VectorWidth*)> cap(
            new VectorWidth(Lyra::surface_pixels::CapBlendVectorWidth(width)), [](const VectorWidth* former) {
                Lyra::surface_pixels::CapBlendVectorWidth(*former);
                delete former;
            });
        font_fixture::FontApp app;
        zarvok_font_maker::LayerSpec layer;
        layer.name = "Main";
        layer.image_path = "glyphs.png";
        layer.point_size = 10;
        layer.ascent = 10;
        std::vector<wchar_t> codes;
        int stripWidth = 0;
        for (int k = 0; k < 30; ++k) {
            const int w = 1 + static_cast<int>(random() % 13), h = 1 + static_cast<int>(random() % 12);
            const wchar_t code = static_cast<wchar_t>(L'!' + k);
            layer.glyphs.push_back({code, stripWidth, 0, w, h, w + static_cast<int>(random() % 3) - 1,
                                    static_cast<int>(random() % 3) - 1, static_cast<int>(random() % 3)});
            codes.push_back(code);
            stripWidth += w;
        }
        app.mPictures["glyphs.png"] = {stripWidth, 12, GlyphPicture(random, stripWidth, 12, trial % 2 == 0)};
        zarvok_font_maker::FontSpec spec;
        spec.default_point_size = 10;
        spec.layers = {layer};
        Lyra::ImageFont font(&app, font_fixture::WriteDescriptor("cells" + std::to_string(trial) + ".txt", spec));
        ASSERT_TRUE(font.mFontData->mInitialized);
        const int scale = trial % 4 < 2 ? 1 : 2;
        font.SetPointSize(10 * scale);
        font.Prepare();

        std::wstring text;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) text += codes[random() % codes.size()];
        const int x = static_cast<int>(random() % 60) - 20, y = static_cast<int>(random() % 40);
        const Rect clip(static_cast<int>(random() % 8), static_cast<int>(random() % 8), 20 + static_cast<int>(random() % 60),
                        10 + static_cast<int>(random() % 30));
        const int translateX = static_cast<int>(random() % 5), translateY = static_cast<int>(random() % 5);
        const auto context = [&](Lyra::Graphics& graphics) {
            graphics.Translate(translateX, translateY);
            graphics.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
        };

        const Color& colour = colours[static_cast<std::size_t>(trial / 6) % colours.size()];
        SCOPED_TRACE("colour " + std::to_string(colour.mRed) + "," + std::to_string(colour.mGreen) + "," +
                     std::to_string(colour.mBlue) + "," + std::to_string(colour.mAlpha));
        Canvas cells(layout, 64, 36, 0);
        Paint(cells);
        std::vector<Rect> areas;
        {
            Lyra::Graphics graphics(cells.image.get());
            context(graphics);
            font.DrawStringEx(&graphics, x, y, text, colour, graphics.mClipRect, &areas, nullptr);
        }
        ASSERT_EQ(areas.size(), text.size());
        ASSERT_NE(font.mActiveLayers.front().mCells.get(), nullptr);
        // Each glyph where its offsets put it from the pen, the pen moved by the advances, all at
        // the scale (whole multiples here, so nothing is rounded).
        int pen = x;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const zarvok_font_maker::GlyphEntry& glyph = layer.glyphs[static_cast<std::size_t>(text[k] - L'!')];
            EXPECT_EQ(areas[k], Rect(pen + scale * glyph.offset_x, y - scale * (layer.ascent - glyph.offset_y),
                                     scale * glyph.width, scale * glyph.height))
                << "glyph " << k;
            pen += scale * glyph.advance;
        }

        Canvas strip(layout, 64, 36, 0);
        Paint(strip);
        {
            Lyra::Graphics graphics(strip.image.get());
            context(graphics);
            graphics.SetTintImages(true);
            graphics.SetColor(colour);
            const Lyra::ActiveFontLayer& active = font.mActiveLayers.front();
            for (std::size_t k = 0; k < text.size(); ++k)
                graphics.DrawImage(active.mImage, areas[k].mX, areas[k].mY,
                                   (*active.mRectPages[0])[static_cast<unsigned>(text[k]) & 0xFF]);
        }
        EXPECT_EQ(cells.Pixels(), strip.Pixels());
        EXPECT_TRUE(cells.PaddingIntact());
        Canvas blank(layout, 64, 36, 0);
        Paint(blank);
        drawnTrials += cells.Pixels() != blank.Pixels();
    }
    EXPECT_GT(drawnTrials, 30);
}

TEST(GlyphCells, WhiteTextLeavesThePixelsOfItsGlyphsDrawnOneByOneFromTheStrip) {
    ExpectTextDrawnAsItsGlyphsFromTheStrip({kWhite});
}

TEST(GlyphCells, ColouredTextLeavesThePixelsOfItsGlyphsDrawnOneByOneInItsColour) {
    // Opaque and translucent, grey (the 16-bit layouts' own form) and not, black, and a white
    // that is not quite opaque.
    ExpectTextDrawnAsItsGlyphsFromTheStrip({Color(255, 170, 0, 255), Color(160, 160, 160, 255), Color(40, 200, 255, 140),
                                            Color(90, 90, 90, 60), Color(0, 0, 0, 255), Color(255, 255, 255, 254)});
}

TEST(GlyphCells, CellsOfAnEarlierPictureAreNotDrawnFrom) {
    // Cells made of a picture, then the picture replaced: a run handed over with the old cells
    // must draw the new picture, as the same run without cells does, on every layout.
    std::mt19937 random(77);
    for (const PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas withCells(layout, 40, 12, 0), without(layout, 40, 12, 0);
        Lyra::MemoryImage source;
        memory_image_pictures::Fill(source, 16, 10, GlyphPicture(random, 16, 10, false));
        Lyra::GlyphCellSet set;
        set.Refresh(&source, &withCells.driver);
        const Rect rects[2] = {Rect(0, 0, 7, 10), Rect(7, 2, 9, 8)};
        const Lyra::GlyphCell* made[2] = {set.Cell(0, 1, rects[0]), set.Cell(0, 2, rects[1])};
        ASSERT_NE(made[0], nullptr);
        ASSERT_NE(made[1], nullptr);
        memory_image_pictures::Fill(source, 16, 10, GlyphPicture(random, 16, 10, false));
        const auto draw = [&](Canvas& canvas, bool cells) {
            Paint(canvas);
            Lyra::Graphics graphics(canvas.image.get());
            graphics.SetTintImages(true);
            graphics.SetColor(kWhite);
            const Lyra::ImagePlace places[2] = {{3, 1, rects[0], cells ? made[0] : nullptr},
                                                {15, 2, rects[1], cells ? made[1] : nullptr}};
            graphics.DrawImages(&source, places, 2);
        };
        draw(withCells, true);
        draw(without, false);
        EXPECT_EQ(withCells.Pixels(), without.Pixels());
        // Made again, the cells hold the new picture and draw it.
        set.Refresh(&source, &withCells.driver);
        made[0] = set.Cell(0, 1, rects[0]);
        made[1] = set.Cell(0, 2, rects[1]);
        ASSERT_NE(made[0], nullptr);
        draw(withCells, true);
        EXPECT_EQ(withCells.Pixels(), without.Pixels());
    }
}

}  // namespace
