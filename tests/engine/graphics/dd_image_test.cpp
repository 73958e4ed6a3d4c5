// The surface image: surface creation and colour keys, nested locks, read-back, the housekeeping
// that keeps or drops the surface, and the drawing roads' results.
#include "engine/graphics/dd_image.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/headless/headless_display.hpp"

namespace {

using Lyra::DDImage;

// A driver without an application or a window, in the given screen format.
struct Driver {
    explicit Driver(platform::PixelLayout layout) : dd(nullptr) {
        // With no Init call, this is what gives the driver its screen format. The images' surfaces
        // and colour keys in these tests are worked out in it.
        dd.SetPixelFormat(*platform::describe_layout(layout));
    }
    // Images enter themselves in this object's mImageSet and leave it when destroyed, so the
    // Driver has to be declared before its images and outlive them.
    Lyra::DDInterface dd;
};

// Words are 0xAARRGGBB, row by row from the top. Just the data pointer is passed on, so the vector
// has to hold at least width * height words.
void Fill(DDImage& image, int width, int height, const std::vector<std::uint32_t>& argb) {
    image.SetBits(argb.data(), width, height, true);
}

// Gives native screen words, top row first, straight from the surface. It does not go through the
// image, so looking at the surface cannot itself cause a read-back into memory.
std::vector<std::uint32_t> SurfacePixels(const platform::Surface& surface) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) out.push_back(surface.pixel(x, y));
    return out;
}

// GetBits returns whatever the image still holds: its memory words if it has them, else the
// surface or the palette turned back into ARGB. It returns null for a lost surface with no memory
// copy, so such an image must not be passed here. The result is a copy, unaffected by later
// drawing.
std::vector<std::uint32_t> Words(DDImage& image) {
    const std::uint32_t* bits = image.GetBits();
    return {bits, bits + image.PixelCount()};
}

TEST(DDImage, OpaquePictureGoesIntoA565SurfaceAndComesBackWidenedWithTheGuard) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    // The last pixel shows the narrowing: red 0x0C >> 3 = 1, green 0x08 >> 2 = 2, blue 0x04 >> 3 =
    // 0, so 1 << 11 | 2 << 5 = 0x0840.
    Fill(image, 2, 2, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0C0804});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    EXPECT_EQ(SurfacePixels(*image.mSurface), (std::vector<std::uint32_t>{0xFFFF, 0xF800, 0x07E0, 0x0840}));
    EXPECT_FALSE(image.mSurface->source_colour_key().has_value());
    // Without the memory words gone, the next read would return the original picture and prove
    // nothing about the surface.
    image.DeleteNonSurfaceData();
    // Fields are shifted back up with their low bits left 0: 31 becomes 0xF8 and a green of 63
    // becomes 0xFC, so white returns as F8FCF8.
    EXPECT_EQ(Words(image), (std::vector<std::uint32_t>{0xFFF8FCF8, 0xFFF80000, 0xFF00FC00, 0xFF080800}));
    // The picture has four pixels, so index 4 is the word just past them, which the read-back has
    // to fill with the guard again.
    EXPECT_EQ(image.mBits[4], Lyra::kPixelGuardWord);
}

TEST(DDImage, HalfTransparentPixelKeepsTheImageOutOfSurfacesAndDrawsInMemory) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    // A colour key can mark a pixel as wholly see-through or not at all, so alpha 0x80 has no form
    // on a keyed surface.
    Fill(image, 2, 1, {0x80FF0000, 0xFF000000});
    EXPECT_FALSE(image.CreateSurfaceForImage());
    EXPECT_EQ(image.GetSurface(), nullptr);
    EXPECT_FALSE(image.LockSurface());
    // A refused lock must not be counted, or a later unlock would try to release a lock that was
    // not taken.
    EXPECT_EQ(image.mLockCount, 0);
    image.FillRect(Lyra::Rect(1, 0, 1, 1), Lyra::Color(0, 0, 255), 0);
    EXPECT_EQ(Words(image), (std::vector<std::uint32_t>{0x80FF0000, 0xFF0000FF}));
    EXPECT_EQ(image.mSurface, nullptr);
}

TEST(DDImage, FirstSeeThroughPixelGivesTheKeyWhenNoOpaquePixelSharesIt) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    // The first see-through pixel has blue 0xFF, which narrows to 31, the key 0x001F. The last one
    // would narrow to 0xFFFF by its own colour, but is written as the key too.
    Fill(image, 3, 1, {0xFFFF0000, 0x000000FF, 0x00FFFFFF});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    EXPECT_EQ(image.mSurface->source_colour_key(), 0x001Fu);
    EXPECT_EQ(SurfacePixels(*image.mSurface), (std::vector<std::uint32_t>{0xF800, 0x001F, 0x001F}));
    image.DeleteNonSurfaceData();
    // See-through pixels come back see-through, as 0, not as opaque pixels of the key's colour.
    EXPECT_EQ(Words(image), (std::vector<std::uint32_t>{0xFFF80000, 0, 0}));
}

TEST(DDImage, KeyCollidingWithAnOpaquePixelBecomesTheLowestUnusedValue) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    // The see-through pixel proposes key 0, which opaque black already uses. Blue 8 narrows to 1,
    // so 2 is the lowest value left.
    Fill(image, 3, 1, {0x00000000, 0xFF000000, 0xFF000008});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    EXPECT_EQ(image.mSurface->source_colour_key(), 0x0002u);
    EXPECT_EQ(SurfacePixels(*image.mSurface), (std::vector<std::uint32_t>{0x0002, 0x0000, 0x0001}));
}

TEST(DDImage, OpaquePixelsUsingEverySixteenBitValueButOneLeaveThatOneAsKey) {
    Driver driver(platform::PixelLayout::rgb565);
    const platform::PixelFormat format = *platform::describe_layout(platform::PixelLayout::rgb565);
    constexpr std::uint32_t kFree = 777;
    std::vector<std::uint32_t> argb{0x00000000};  // see-through, colliding with opaque native 0
    // The 65535 opaque values and the see-through pixel fill 256 x 256 exactly. Value v lands at
    // index v + 1 below the gap and at index v above it, so pixel (1, 0) holds 0 and the last
    // pixel 0xFFFF.
    for (std::uint32_t v = 0; v < 65536; ++v)
        if (v != kFree) argb.push_back(Lyra::OpaqueArgbFromNative(format, v));
    ASSERT_EQ(argb.size(), 65536u);
    DDImage image(&driver.dd);
    Fill(image, 256, 256, argb);
    ASSERT_TRUE(image.CreateSurfaceForImage());
    EXPECT_EQ(image.mSurface->source_colour_key(), kFree);
    EXPECT_EQ(image.mSurface->pixel(0, 0), kFree);
    EXPECT_EQ(image.mSurface->pixel(1, 0), 0u);
    EXPECT_EQ(image.mSurface->pixel(255, 255), 0xFFFFu);
}

TEST(DDImage, ThirtyTwoBitKeyIsTheSeeThroughPixelsColour) {
    Driver driver(platform::PixelLayout::xrgb8888);
    DDImage image(&driver.dd);
    Fill(image, 2, 1, {0xFF102030, 0x00123456});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    EXPECT_EQ(image.mSurface->source_colour_key(), 0x123456u);
    EXPECT_EQ(SurfacePixels(*image.mSurface), (std::vector<std::uint32_t>{0x102030, 0x123456}));
}

TEST(DDImage, NestedLocksLockTheSurfaceOnceAndUnlocksNeverGoBelowZero) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 1, 1, {0xFFFFFFFF});
    ASSERT_TRUE(image.LockSurface());
    ASSERT_TRUE(image.LockSurface());
    EXPECT_EQ(image.mLockCount, 2);
    EXPECT_EQ(image.mSurface->lock_count(), 1);
    EXPECT_NE(image.mLockedBits.bits, nullptr);
    // The first unlock just takes the image's count from 2 to 1; the surface's own lock is
    // released when the count reaches 0.
    EXPECT_TRUE(image.UnlockSurface());
    EXPECT_EQ(image.mSurface->lock_count(), 1);
    EXPECT_TRUE(image.UnlockSurface());
    EXPECT_EQ(image.mSurface->lock_count(), 0);
    EXPECT_FALSE(image.UnlockSurface());
    EXPECT_EQ(image.mLockCount, 0);
}

TEST(DDImage, LostSurfaceRefusesTheLockAndTheReadBack) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 1, 1, {0xFFFFFFFF});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    // The memory copy has to go first: GetBits would otherwise have words to return and the lost
    // surface would not matter.
    image.DeleteNonSurfaceData();
    image.mSurface->mark_lost();
    EXPECT_FALSE(image.LockSurface());
    EXPECT_EQ(image.mLockCount, 0);
    EXPECT_EQ(image.GetBits(), nullptr);
}

TEST(DDImage, HorizontalLineFillsTheTruncatedSpan) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 12, 7, std::vector<std::uint32_t>(12 * 7, 0xFF000000));
    ASSERT_TRUE(image.CreateSurfaceForImage());
    image.DeleteNonSurfaceData();
    // Opaque white fills a 565 surface with 0xFFFF, read back as 0xF8FCF8.
    image.DrawLine(10.7, 5.2, 3.2, 5.2, Lyra::Color(255, 255, 255), 0);
    const std::vector<std::uint32_t> words = Words(image);
    // The ends are given right to left. Truncation makes them 10 and 3, both drawn, on row 5, so
    // eight pixels turn white.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(words[y * 12 + x], y == 5 && x >= 3 && x <= 10 ? 0xFFF8FCF8u : 0xFF000000u)
                << x << "," << y;
}

TEST(DDImage, BltAtNegativeCornerCopiesTheClippedSourcePart) {
    Driver driver(platform::PixelLayout::xrgb8888);
    DDImage source(&driver.dd);
    std::vector<std::uint32_t> argb(20 * 20);
    // Each pixel's colour is its own index, y * 20 + x, so a word found in the target tells which
    // source pixel it came from.
    for (int i = 0; i < 400; ++i) argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    Fill(source, 20, 20, argb);
    DDImage target(&driver.dd);
    Fill(target, 100, 100, std::vector<std::uint32_t>(100 * 100, 0xFFFFFFFF));
    ASSERT_TRUE(target.CreateSurfaceForImage());
    target.DeleteNonSurfaceData();
    target.Blt(&source, -5, -5, Lyra::Rect(0, 0, 20, 20), Lyra::Color(255, 255, 255), 0);
    EXPECT_TRUE(source.mUsedAsSource);
    const std::vector<std::uint32_t> words = Words(target);
    // At (-5, -5) the first five source rows and columns are cut off: target (0, 0) shows source
    // (5, 5), word 105, and (14, 14) shows (19, 19), word 399. Row and column 15 lie just past the
    // picture and stay white.
    EXPECT_EQ(words[0], 0xFF000000u | (5 * 20 + 5));
    EXPECT_EQ(words[14 * 100 + 14], 0xFF000000u | (19 * 20 + 19));
    EXPECT_EQ(words[15 * 100 + 14], 0xFFFFFFFFu);
    EXPECT_EQ(words[14 * 100 + 15], 0xFFFFFFFFu);
}

TEST(DDImage, SetVideoMemoryReadsThePictureBackAndRemakesTheSurfaceOnNextUse) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 2, 1, {0xFFFF0000, 0xFF0000FF});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    image.DeleteNonSurfaceData();
    // At this point the picture exists in the surface alone, so it has to be read back before the
    // surface is dropped.
    image.SetVideoMemory(true);
    EXPECT_TRUE(image.mVideoMemory);
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    ASSERT_NE(image.GetSurface(), nullptr);
    EXPECT_EQ(SurfacePixels(*image.mSurface), (std::vector<std::uint32_t>{0xF800, 0x001F}));
}

TEST(DDImage, PalletizeReadsTheSurfaceBackAndReleasesItOnlyOnSuccess) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 3, 1, {0xFFFF0000, 0xFF0000FF, 0xFFFF0000});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    image.DeleteNonSurfaceData();
    ASSERT_TRUE(image.Palletize());
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mPaletteIndices, nullptr);
    // The entries are the widened surface colours, F8 and not FF, which shows the palette was
    // built from the read-back.
    EXPECT_EQ(image.mPalette[0], 0xFFF80000u);
    EXPECT_EQ(image.mPalette[1], 0xFF0000F8u);
    EXPECT_EQ(Words(image), (std::vector<std::uint32_t>{0xFFF80000, 0xFF0000F8, 0xFFF80000}));

    // 257 colours cannot be reduced: the surface stays with the picture.
    DDImage many(&driver.dd);
    std::vector<std::uint32_t> words(257);
    // The memory words must stay here. In 5-6-5 these colours narrow to 65 different values, so a
    // read-back would give a picture that does fit a palette.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 8);
    Fill(many, 257, 1, words);
    ASSERT_TRUE(many.CreateSurfaceForImage());
    EXPECT_FALSE(many.Palletize());
    EXPECT_NE(many.mSurface, nullptr);
}

TEST(DDImage, OnPixelsChangedDropsAnOwnSurfaceWithoutReadingItBack) {
    Driver driver(platform::PixelLayout::rgb565);
    DDImage image(&driver.dd);
    Fill(image, 1, 1, {0xFFFF0000});
    ASSERT_TRUE(image.CreateSurfaceForImage());
    // The memory words count as the newer picture. Red coming back as FF, not F8, shows that they
    // were not overwritten from the surface.
    image.OnPixelsChanged();
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_EQ(Words(image), (std::vector<std::uint32_t>{0xFFFF0000}));
}

TEST(DDImage, OutsideSurfaceGivesItsSizeSurvivesHousekeepingAndShowsDrawing) {
    Driver driver(platform::PixelLayout::rgb565);
    std::string error;
    auto surface = platform::Surface::create({4, 3, platform::PixelLayout::rgb565, 0}, &error);
    ASSERT_NE(surface, nullptr);
    DDImage image(&driver.dd);
    // The test owns this surface and the image borrows it. The calls below that would drop an
    // image's own surface must leave this one attached, as it may be the one copy of the pixels.
    image.SetSurface(surface.get());
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 3);
    image.OnPixelsChanged();
    image.DeleteNativeData();
    image.DeleteDerivedBuffers();
    image.DropPixelCopies();
    EXPECT_EQ(image.mSurface, surface.get());
    image.FillRect(Lyra::Rect(1, 1, 2, 1), Lyra::Color(0, 255, 0), 0);
    EXPECT_EQ(SurfacePixels(*surface),
              (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0x07E0, 0x07E0, 0, 0, 0, 0, 0}));
}

TEST(DDImage, DriverKnowsEachLiveImage) {
    Driver driver(platform::PixelLayout::rgb565);
    {
        DDImage image(&driver.dd);
        EXPECT_EQ(driver.dd.mImageSet.count(&image), 1u);
    }
    EXPECT_TRUE(driver.dd.mImageSet.empty());
}

TEST(DDImage, ScreenImageWrapsTheDrawSurfaceShowsDrawingAndGoesWithTheSurfaces) {
    Lyra::LyraAppBase app;
    app.mWidth = 800;
    app.mHeight = 600;
    auto display = std::make_unique<platform::HeadlessDisplay>();
    display->set_desktop_mode({1024, 768, 32, 60});
    app.SetDisplay(std::move(display));
    Lyra::DDInterface driver(&app);
    // Before Init there is no draw surface to wrap, so the result is null.
    EXPECT_EQ(Lyra::WrapDrawSurface(driver), nullptr);
    ASSERT_EQ(driver.Init(1, true), Lyra::DDInterface::RESULT_OK);
    DDImage* screen = Lyra::WrapDrawSurface(driver);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver.GetScreenImage(), screen);
    EXPECT_EQ(screen->mSurface, driver.GetDrawSurface());
    EXPECT_EQ(screen->GetWidth(), 800);
    EXPECT_EQ(screen->GetHeight(), 600);
    screen->FillRect(Lyra::Rect(1, 1, 2, 1), Lyra::Color(255, 0, 0), 0);
    const platform::Surface& surface = *driver.GetDrawSurface();
    // The two filled pixels are read together with their neighbours to the right, left, above and
    // below, so a fill one pixel too wide or misplaced shows.
    EXPECT_EQ((std::vector<std::uint32_t>{surface.pixel(0, 1), surface.pixel(1, 1), surface.pixel(2, 1),
                                          surface.pixel(3, 1), surface.pixel(1, 0), surface.pixel(1, 2)}),
              // The 32-bit surface fill scales 255 by the mask and drops the rounding: 0xFE.
              (std::vector<std::uint32_t>{0, 0xFE0000, 0xFE0000, 0, 0, 0}));
    // The screen image goes together with the surfaces, so the screen pointer must not be used
    // after this call.
    driver.ReleaseSurfaces();
    EXPECT_EQ(driver.GetScreenImage(), nullptr);
    EXPECT_TRUE(driver.mImageSet.empty());
}

}  // namespace
