// The system font through the platform's font faces: DejaVu Sans measured at two sizes against
// the face's own advances, and drawn into a display image's surface exactly where its glyphs go.
#include "engine/graphics/sys_font.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "platform/font_face.hpp"

namespace {

using Lyra::SysFont;

// The mask drops the top byte, so 0x00FFFFFF and 0xFFFFFFFF both count as white.
bool IsWhite(std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

TEST(SysFont, PointsBecomePixelsAtTheScreensDotsPerInch) {
    // A point is 1/72 inch, so the height is points * dpi / 72: 12 * 96 / 72 = 16 and 12 * 120 /
    // 72 = 20.
    EXPECT_EQ(SysFont::PixelHeight(12, 96), 16);
    EXPECT_EQ(SysFont::PixelHeight(12, 120), 20);
    EXPECT_EQ(SysFont::PixelHeight(9, 96), 12);
}

TEST(SysFont, DejaVuSansAtTwoSizesMeasuresItsAdvancesAndDrawsWhereItsGlyphsAre) {
    const std::wstring text = L"Zarvok";
    Lyra::DDInterface driver(nullptr);
    driver.SetPixelFormat(*platform::describe_layout(platform::PixelLayout::xrgb8888));
    int widths[2] = {};
    for (const int pointSize : {12, 24}) {
        // The cast picks the overload that takes an application, here given none; the heights
        // expected below are those of 96 dots per inch, 16 and 32 pixels.
        SysFont font(static_cast<Lyra::LyraAppBase*>(nullptr), "DejaVu Sans", pointSize, 0, false, false, false);
        ASSERT_NE(font.mFace, nullptr);
        EXPECT_NE(font.mFace->file().find("DejaVuSans"), std::string::npos) << font.mFace->file();
        EXPECT_EQ(font.mFace->request().pixel_height, pointSize * 4 / 3);
        int advances = 0;
        for (const wchar_t ch : text) advances += font.mFace->glyph(ch).advance;
        const int width = font.StringWidth(text);
        EXPECT_EQ(width, advances);
        // V and A are a pair that fonts commonly kern. Equal widths here mean no pair adjustment,
        // which is also why the plain sum of advances must equal StringWidth.
        EXPECT_EQ(font.CharWidthKern(L'V', L'A'), font.CharWidth(L'V'));
        EXPECT_EQ(font.GetHeight(), font.mFace->ascent() + font.mFace->descent());
        EXPECT_GT(font.GetAscent(), pointSize * 4 / 3 * 3 / 4);
        widths[pointSize == 12 ? 0 : 1] = width;

        // Black text onto white, the pen at 4 and the cell's top at 3; alpha 0 still draws.
        const int imageWidth = width + 12;
        // The margins keep each glyph's box inside the image, since the loops below index the
        // pixels with no bounds check.
        const int imageHeight = font.GetHeight() + 8;
        Lyra::DDImage image(&driver);
        const std::vector<std::uint32_t> white(static_cast<std::size_t>(imageWidth) * imageHeight, 0xFFFFFFFFu);
        image.SetBits(white.data(), imageWidth, imageHeight, true);
        Lyra::Graphics graphics(&image);
        const int top = 3;
        // The y passed is one row above the baseline the glyph rows are counted from. With an
        // ascent of 15, y is 17 while a glyph whose top is 12 starts at row 3 + 15 - 12 = 6.
        font.DrawString(&graphics, 4, top + font.GetAscent() - 1, text, Lyra::Color(0, 0, 0, 0), graphics.mClipRect);
        const std::uint32_t* bits = image.GetBits();
        ASSERT_NE(bits, nullptr);

        // One flag per pixel in the image's row order. The boxes of all letters are marked before
        // the white check, so a letter's ink is not mistaken for a stray mark beside its
        // neighbour.
        std::vector<bool> inGlyph(white.size(), false);
        int pen = 4;
        for (const wchar_t ch : text) {
            const platform::GlyphBitmap& glyph = font.mFace->glyph(ch);
            const int left = pen + glyph.left;
            const int firstRow = top + font.GetAscent() - glyph.top;
            int dark = 0;
            for (int y = firstRow; y < firstRow + glyph.height; ++y) {
                for (int x = left; x < left + glyph.width; ++x) {
                    inGlyph[static_cast<std::size_t>(y) * imageWidth + x] = true;
                    // Black on white makes the channels alike, so the low byte is enough; faint
                    // edge pixels of 0x80 and above are not counted.
                    if ((bits[y * imageWidth + x] & 0xFF) < 0x80) ++dark;
                }
            }
            // More than an eighth of the box must be dark: a 10 x 12 box needs at least 16 such
            // pixels.
            EXPECT_GT(dark, glyph.width * glyph.height / 8) << "no ink for " << static_cast<char>(ch);
            pen += glyph.advance;
        }
        for (std::size_t i = 0; i < white.size(); ++i) {
            if (!inGlyph[i]) {
                ASSERT_TRUE(IsWhite(bits[i])) << "ink outside the glyphs at " << i % imageWidth << ", " << i / imageWidth;
            }
        }
    }
    // Twice the size, about twice the width (each advance is rounded on its own).
    EXPECT_NEAR(widths[1], 2 * widths[0], static_cast<int>(text.size()));
}

TEST(SysFont, DrawsOnlyIntoDisplayImagesAndKeepsTheirLocks) {
    SysFont font("DejaVu Sans", 12, true, false, false);
    ASSERT_NE(font.mFace, nullptr);
    Lyra::MemoryImage memory(nullptr);
    const std::vector<std::uint32_t> white(40 * 20, 0xFFFFFFFFu);
    memory.SetBits(white.data(), 40, 20, true);
    Lyra::Graphics onMemory(&memory);
    // A plain memory image is no display image, so the call must leave all 800 pixels white.
    font.DrawString(&onMemory, 0, 15, L"Hi", Lyra::Color(0, 0, 0), onMemory.mClipRect);
    EXPECT_EQ(std::vector<std::uint32_t>(memory.GetBits(), memory.GetBits() + 800), white);

    Lyra::DDInterface driver(nullptr);
    driver.SetPixelFormat(*platform::describe_layout(platform::PixelLayout::rgb565));
    Lyra::DDImage image(&driver);
    image.SetBits(white.data(), 40, 20, true);
    // The lock is taken before drawing, so DrawString meets a surface already locked and must
    // leave the count at 1 and the bits at the same address.
    ASSERT_TRUE(image.LockSurface());
    const platform::LockedBits before = image.mLockedBits;
    Lyra::Graphics graphics(&image);
    // The clip keeps columns 0 to 5. It has to be narrowed before DrawString, which is handed
    // graphics.mClipRect.
    graphics.ClipRect(0, 0, 6, 20);
    font.DrawString(&graphics, 1, 15, L"Hi", Lyra::Color(0, 0, 0), graphics.mClipRect);
    EXPECT_EQ(image.mLockCount, 1);
    EXPECT_EQ(image.mLockedBits.bits, before.bits);
    // Ink lands inside the clip only.
    int inkInside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // White in rgb565 has all sixteen bits set, so any other value is ink.
            const bool ink = image.mSurface->pixel(x, y) != 0xFFFF;
            if (x < 6) inkInside += ink ? 1 : 0;
            if (x >= 6) {
                ASSERT_FALSE(ink) << x << ", " << y;
            }
        }
    }
    // Without this, a call that drew nothing would pass the clip check.
    EXPECT_GT(inkInside, 0);
    image.UnlockSurface();

    // The caller owns the duplicate, and equal measures show that it kept the face and size.
    std::unique_ptr<Lyra::Font> copy(font.Duplicate());
    EXPECT_EQ(copy->StringWidth(L"Hi"), font.StringWidth(L"Hi"));
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
}

}  // namespace
