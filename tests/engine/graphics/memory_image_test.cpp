// The memory image's store: SetBits, Create, Clear, GetBits from every form, transparency flags,
// copies, dropping copies, and registration with the application, with literal pixel tables.
#include "engine/graphics/memory_image.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_image_pictures.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image_blit_wide.hpp"
#include "engine/graphics/memory_image_tint_wide.hpp"

namespace {

using memory_image_pictures::Pixels;

using Lyra::MemoryImage;

// Checks how a MemoryImage moves between the forms it can hold: plain words, a palette with
// indices, premultiplied NativeAlpha and a texture. The tests put an image into one form, through
// its methods or by setting members directly, then trigger a change and look at which buffers,
// flags and counts remain. Words are rebuilt on demand from whichever form is left, and derived
// tables are dropped when they no longer fit. Tests that need a display driver or the image
// register create an application first and the images after it, so that the images are destroyed
// before it.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kHalfGreen = 0x8000FF00;
constexpr std::uint32_t kClearBlue = 0x000000FF;

void SetX8R8G8B8(Lyra::NativeDisplay& display) {
    display.mPixelBits = 32;
    display.mRedMask = 0xFF0000, display.mGreenMask = 0xFF00, display.mBlueMask = 0xFF;
    display.mRedBitCount = display.mGreenBitCount = display.mBlueBitCount = 8;
    display.mRedShift = 16, display.mGreenShift = 8, display.mBlueShift = 0;
}

// An application with a display driver in X8R8G8B8, as the rebuild from NativeAlpha and the
// dropping of copies read the global application's driver.
class AppWithDisplay : public Lyra::LyraAppBase {
public:
    AppWithDisplay() {
        // The driver has to exist before the next line can write the layout into it.
        mDDInterface = std::make_unique<Lyra::DDInterface>(this);
        SetX8R8G8B8(*mDDInterface);
    }
    ~AppWithDisplay() override { Shutdown(); }
};

TEST(MemoryImage, NewImageHoldsNothingAndTexturesKeepEightEightEightEight) {
    MemoryImage image(nullptr);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mTexture, nullptr);
    EXPECT_EQ(image.mTextureHints, 8);
    EXPECT_EQ(image.mChangeCount, 0);
    // A new image is not stale: flags wait for a refresh only once there has been a change to look
    // at.
    EXPECT_FALSE(image.mHasTrans || image.mHasAlpha || image.mForced || image.mFlagsStale);
}

// One pixel with alpha 0 sets mHasTrans and one with alpha from 1 to 254 sets mHasAlpha,
// independently of each other. The buffer has one word more than the picture, so for 2 by 2 the
// guard word sits at index 4.
TEST(MemoryImage, SetBitsCopiesWordsGuardsThemAndFindsTheFlags) {
    const struct {
        std::vector<std::uint32_t> words;
        bool hasTrans, hasAlpha;
    } cases[] = {
        {{kOpaqueRed, kOpaqueRed, kOpaqueRed, kOpaqueRed}, false, false},
        {{kOpaqueRed, kClearBlue, kOpaqueRed, kOpaqueRed}, true, false},
        {{kOpaqueRed, kOpaqueRed, kHalfGreen, kOpaqueRed}, false, true},
        {{0x01000000, 0xFE000000, 0x00FFFFFF, kOpaqueRed}, true, true},
    };
    for (const auto& c : cases) {
        MemoryImage image(nullptr);
        image.SetBits(c.words.data(), 2, 2, true);
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(Pixels(image), c.words);
        EXPECT_EQ(image.mBits[4], Lyra::kPixelGuardWord);
        EXPECT_EQ(image.mChangeCount, 1);
        EXPECT_FALSE(image.mFlagsStale);
        EXPECT_EQ(image.mHasTrans, c.hasTrans);
        EXPECT_EQ(image.mHasAlpha, c.hasAlpha);
    }
}

TEST(MemoryImage, SetBitsWithoutCommitLeavesFlagsStaleAndOwnWordsChangeNothing) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {kClearBlue, kOpaqueRed};
    image.SetBits(words, 2, 1, false);
    EXPECT_TRUE(image.mFlagsStale);
    // The first pixel is transparent, but the flag still shows its old value, because without a
    // commit nobody has scanned the words yet.
    EXPECT_FALSE(image.mHasTrans);
    image.GetRLAlphaData();
    const int count = image.mChangeCount;
    // Passing the image's own buffer is recognised by its address and returns early. Were it
    // treated as a change, the count would rise and the run lengths built just above would be
    // gone.
    image.SetBits(image.mBits, 2, 1, true);
    EXPECT_EQ(image.mChangeCount, count);
    EXPECT_NE(image.mRLAlpha, nullptr);
}

TEST(MemoryImage, SetBitsAtTheSameSizeReusesTheBufferAndDropsTheTables) {
    MemoryImage image(nullptr);
    const std::uint32_t first[] = {kOpaqueRed, kOpaqueRed, kOpaqueRed};
    const std::uint32_t second[] = {kClearBlue, kHalfGreen, kOpaqueRed};
    image.SetBits(first, 3, 1, true);
    const std::uint32_t* buffer = image.mBits;
    image.GetRLAlphaData();
    image.SetBits(second, 3, 1, true);
    // The same size needs no new allocation, so pointers into mBits stay valid but now see the new
    // pixels. The run lengths are dropped all the same, since they describe the old ones.
    EXPECT_EQ(image.mBits, buffer);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mChangeCount, 2);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    const std::uint8_t* runs = image.GetRLAlphaData();
    // The new row is transparent, partial, opaque: three classes, hence three runs of one pixel.
    EXPECT_EQ(std::vector<std::uint8_t>(runs, runs + 3), (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST(MemoryImage, AdoptedWordsBecomeThePictureInPlaceWhateverFormItHadBefore) {
    MemoryImage image(nullptr);
    const std::uint32_t old[] = {kOpaqueRed, kOpaqueRed, kHalfGreen};
    image.SetBits(old, 3, 1, true);
    image.GetRLAlphaData();
    ASSERT_TRUE(image.Palletize());
    ASSERT_NE(image.mPalette, nullptr);
    // Palletising leaves RLAlpha in place, so its absence after the adoption below is the work of
    // AdoptBits.
    ASSERT_NE(image.mRLAlpha, nullptr);
    const int count = image.mChangeCount;

    // The buffer handed over must have room for one word beyond the picture, here 4 + 1, because
    // AdoptBits writes the guard word into that last place. From then on the image owns it and the
    // test must not delete it.
    auto* words = new std::uint32_t[5]{kClearBlue, kOpaqueRed, kOpaqueRed, kOpaqueRed, 0};
    image.AdoptBits(words, 2, 2, true);
    EXPECT_EQ(image.mBits, words);  // taken over, not copied
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{kClearBlue, kOpaqueRed, kOpaqueRed, kOpaqueRed}));
    EXPECT_EQ(image.mBits[4], Lyra::kPixelGuardWord);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mChangeCount, count + 1);
    EXPECT_FALSE(image.mFlagsStale);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);

    // Without a commit the flags wait; a null buffer gives a zero picture, as SetBits does.
    MemoryImage later(nullptr);
    // The 1 by 1 picture also brings its spare word, so the array has two.
    later.AdoptBits(new std::uint32_t[2]{kHalfGreen, 0}, 1, 1, false);
    EXPECT_TRUE(later.mFlagsStale);
    later.UpdateTransparencyFlags();
    EXPECT_TRUE(later.mHasAlpha);
    later.AdoptBits(nullptr, 2, 1, true);
    EXPECT_EQ(Pixels(later), std::vector<std::uint32_t>(2, 0));
    EXPECT_EQ(later.mBits[2], Lyra::kPixelGuardWord);
}

TEST(MemoryImage, ForcedFlagsSurviveChangesOfThePixels) {
    MemoryImage image(nullptr);
    // The forced values are the opposite of what the pixel below would give: 0x000000FF is
    // transparent and not partial, so any rescan would show.
    image.SetImageMode(false, true);
    const std::uint32_t words[] = {kClearBlue};
    image.SetBits(words, 1, 1, true);
    image.UpdateTransparencyFlags();
    EXPECT_TRUE(image.mForced);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    // Forced flags are not worked out from the pixels, so the refresh leaves the stale mark
    // standing.
    EXPECT_TRUE(image.mFlagsStale);
}

TEST(MemoryImage, CreateGivesAZeroPictureOfTheNewSize) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {kOpaqueRed, kOpaqueRed};
    image.SetBits(words, 2, 1, true);
    image.Create(3, 2);
    // Create only records the size and lets the old words go; the buffer comes into being when the
    // pixels are first read, a few lines below.
    EXPECT_EQ(image.mBits, nullptr);
    // Until someone scans the picture both flags are set, the cautious answer that rules nothing
    // out. The refresh at the end narrows it to transparent only, as all six pixels are zero.
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_EQ(image.mChangeCount, 2);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(image.mBits[6], Lyra::kPixelGuardWord);
    image.UpdateTransparencyFlags();
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, AnImageWithoutAnyFormIsFullyTransparent) {
    MemoryImage image(nullptr);
    image.Create(2, 2);
    image.UpdateTransparencyFlags();
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    // The flags were settled without allocating words: with no form to scan, the picture counts as
    // all zero.
    EXPECT_EQ(image.mBits, nullptr);
}

TEST(MemoryImage, EmptyPictureHoldsOnlyTheGuardWord) {
    MemoryImage image(nullptr);
    const std::uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    // A picture of 0 by 0 still gets a buffer, so callers receive a real pointer and the guard
    // sits at index 0.
    EXPECT_EQ(bits[0], Lyra::kPixelGuardWord);
}

TEST(MemoryImage, ClearZeroesEveryPixelAndCountsAChange) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {kOpaqueRed, kHalfGreen, kClearBlue, 0xFFFFFFFF};
    image.SetBits(words, 2, 2, true);
    image.Clear();
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(4, 0));
    EXPECT_EQ(image.mChangeCount, 2);
    // Clear does not rescan; it marks the flags stale and leaves the work to the next refresh.
    EXPECT_TRUE(image.mFlagsStale);
}

// A palettised picture set up by hand: the reduction itself belongs to palette reduction.
void MakePalettised(MemoryImage& image) {
    // The members are written directly, so no change is counted and the stale mark at the end has
    // to be set by hand.
    image.mWidth = 4;
    image.mHeight = 1;
    // The parentheses zero the table, so every entry not set below is transparent, including entry
    // 0, which the last pixel uses.
    image.mPalette = new std::uint32_t[256]();
    image.mPalette[1] = kOpaqueRed;
    image.mPalette[2] = kHalfGreen;
    image.mPaletteIndices = new std::uint8_t[4]{1, 1, 2, 0};
    image.mFlagsStale = true;
}

TEST(MemoryImage, PalettisedFlagsLookAtAllTableEntries) {
    MemoryImage image(nullptr);
    MakePalettised(image);
    // Every entry, the half green one included, becomes opaque first, so that the single zero
    // entry is the only possible source of the transparent flag.
    for (int i = 0; i < 256; ++i) image.mPalette[i] |= 0xFF000000;
    image.mPalette[200] = 0;  // used by no pixel, still counted
    image.UpdateTransparencyFlags();
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, GetBitsEndsThePalettisedFormButKeepsTheRunLengths) {
    MemoryImage image(nullptr);
    MakePalettised(image);
    Lyra::NativeDisplay display;
    SetX8R8G8B8(display);
    const std::uint8_t* alphaRuns = image.GetRLAlphaData();
    const std::uint8_t* additiveRuns = image.GetRLAdditiveData(&display);
    // The pixels are red, red, half green and clear. By alpha class that is 2, 1, 1; by whether
    // they add light the first three go together, which gives 3, 2, 1 and then 1 for the clear
    // pixel.
    EXPECT_EQ(std::vector<std::uint8_t>(alphaRuns, alphaRuns + 4), (std::vector<std::uint8_t>{2, 1, 1, 1}));
    EXPECT_EQ(std::vector<std::uint8_t>(additiveRuns, additiveRuns + 4), (std::vector<std::uint8_t>{3, 2, 1, 1}));
    // For a palettised image NativeAlpha is indexed by palette entry and not by pixel, so index 2
    // is half green: 0xFF scaled by 0x80 gives 0x80 in the green channel.
    EXPECT_EQ(image.mNativeAlpha[2], 0x80008000u);

    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{kOpaqueRed, kOpaqueRed, kHalfGreen, 0}));
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    // A table indexed by palette entry is useless once the picture is made of words, so it goes.
    // The run lengths are stored per pixel and the pixels look the same, so both stay.
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, alphaRuns);
    EXPECT_EQ(image.mRLAdditive, additiveRuns);
}

TEST(MemoryImage, SetBitsOnAPalettisedImageOfTheSameSizeMakesWords) {
    MemoryImage image(nullptr);
    MakePalettised(image);
    const std::uint32_t words[] = {1, 2, 3, 4};
    // The size matches, but there is no word buffer to reuse, so SetBits has to allocate one as
    // well as end the palettised form.
    image.SetBits(words, 4, 1, false);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(image.mBits[4], Lyra::kPixelGuardWord);
}

TEST(MemoryImage, DeletingTablesKeepsThePictureAndRLAlphaOutlivesNativeData) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {kOpaqueRed, kClearBlue};
    image.SetBits(words, 2, 1, true);
    Lyra::NativeDisplay display;
    SetX8R8G8B8(display);
    image.GetRLAdditiveData(&display);
    image.GetRLAlphaData();
    image.DeleteNativeData();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    // The additive runs are derived from NativeAlpha and go with it, while RLAlpha comes from the
    // pixels' own alpha and does not depend on the display.
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_NE(image.mRLAlpha, nullptr);
    image.DeleteSoftwareBuffers();
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{kOpaqueRed, kClearBlue}));
    // Dropping derived tables is not a change of the picture, so the count still stands at the one
    // SetBits.
    EXPECT_EQ(image.mChangeCount, 1);
}

TEST(MemoryImage, DropPixelCopiesWithNothingHeldOnlyRemembersTheWish) {
    MemoryImage image(nullptr);
    image.Create(2, 2);
    image.DropPixelCopies();
    // The wish is kept for later: ReInit and RestoreAllMemoryImages act on it once there are words
    // to drop.
    EXPECT_TRUE(image.mPurgeWanted);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
}

TEST(MemoryImage, TheBlitsWeighedWordsGoWithTheWordsTheyWereWeighedFrom) {
    // Words that come back from NativeAlpha differ from those dropped, and a palettised picture is
    // drawn through its palette: after either the weighed form made by a white or a coloured draw is
    // gone, and a draw shows the words as they are now.
    AppWithDisplay app;
    // Sixteen wide, which every kernel width draws from the white blit's weighed form, and short
    // enough to be a glyph's row, which the coloured blit draws from its own.
    constexpr int kWidth = 16;
    constexpr std::uint32_t kUnder = 0xFF406080u;
    std::vector<std::uint32_t> words;
    // The same eight words twice fill the sixteen pixels; they mix opaque, partial and transparent
    // alpha.
    for (int i = 0; i < 2; ++i)
        words.insert(words.end(), {0xFF123456, 0x80FF8000, 0x00FFFFFF, 0x01FFFFFF, 0x40102030, 0xC0F0E0D0, 0x80FF8000,
                                   0x20FFFFFF});
    const Lyra::memory_pixels::Tint gold{255, 200, 40, 255};
    // Each blit pairs the colour to draw with the scalar rule that predicts every pixel and a
    // probe for the member in which that blit keeps its weighed form.
    struct Blit {
        const char* name;
        Lyra::Color colour;
        std::function<std::uint32_t(std::uint32_t)> rule;
        std::function<bool(const MemoryImage&)> holdsForm;
    };
    const Blit blits[] = {
        {"white", memory_image_pictures::kWhite,
         [](std::uint32_t w) { return Lyra::memory_pixels::WhiteOverOpaque(kUnder, w); },
         [](const MemoryImage& image) { return image.mWhiteWeighed != nullptr; }},
        {"gold", Lyra::Color(255, 200, 40, 255),
         [&gold](std::uint32_t w) { return Lyra::memory_pixels::TintOver(kUnder, w, gold); },
         [](const MemoryImage& image) { return image.mTintWeighed != nullptr; }},
    };
    // The weighed forms are made only in builds where this macro is not zero. The pixels must come
    // out the same in either build, so only the check for a held form depends on it.
    const bool weighs = ZARVOK_BLIT_AVX2 != 0;
    for (const Blit& blit : blits)
        for (const bool purge : {true, false}) {
            SCOPED_TRACE(std::string(blit.name) + (purge ? ", dropped copies" : ", palettised"));
            const auto drawnOver = [&](MemoryImage& source) {
                // A fresh destination for each draw keeps an earlier result from showing through
                // the partial and transparent pixels.
                MemoryImage dest(nullptr);
                memory_image_pictures::Fill(dest, kWidth, 1, std::vector<std::uint32_t>(kWidth, kUnder));
                dest.Blt(&source, 0, 0, Lyra::Rect(0, 0, kWidth, 1), blit.colour, 0);
                return Pixels(dest);
            };
            const auto byTheRule = [&blit](const std::vector<std::uint32_t>& now) {
                std::vector<std::uint32_t> expected;
                for (const std::uint32_t w : now) expected.push_back(blit.rule(w));
                return expected;
            };
            MemoryImage source;
            source.SetBits(words.data(), kWidth, 1, true);
            // This first draw is needed to make the weighed form; without it the later check that
            // the form is gone would prove nothing.
            EXPECT_EQ(drawnOver(source), byTheRule(words));
            EXPECT_EQ(blit.holdsForm(source), weighs);
            if (purge) {
                source.DropPixelCopies();
                ASSERT_EQ(source.mBits, nullptr);
            } else {
                ASSERT_TRUE(source.Palletize());
            }
            EXPECT_FALSE(blit.holdsForm(source));
            // Reading the pixels brings words back, from NativeAlpha after a drop and from the
            // palette otherwise. The second draw is judged by these and not by the original ones.
            const std::vector<std::uint32_t> now = Pixels(source);
            if (purge) {
                // After a drop the words really have changed, for instance 0x80FF8000 returns as
                // 0x80FE7F00, so a draw from a leftover weighed form would give the old colours.
                EXPECT_NE(now, words);
            }
            EXPECT_EQ(drawnOver(source), byTheRule(now));
        }
}

TEST(MemoryImage, DroppedWordsComeBackFromNativeAlpha) {
    AppWithDisplay app;
    MemoryImage image;
    // An image made without an argument attaches itself to the current global application, which
    // is why the application is created first.
    EXPECT_EQ(image.mApp, &app);
    // Partial colours are rounded down twice. In 0x80FF8000 red 255 is stored as 128 and green 128
    // as 64. The restored values agree with stored × 256 / (alpha + 1): 128 × 256 / 129 gives 254
    // and 64 × 256 / 129 gives 127, hence 0x80FE7F00. With alpha 255 the factor is 1 and nothing
    // is lost.
    const std::uint32_t words[] = {0xFF123456, 0x80FF8000, 0x00FFFFFF, 0x01FFFFFF};
    image.SetBits(words, 4, 1, true);
    image.DropPixelCopies();
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlpha, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(image.mNativeAlpha, image.mNativeAlpha + 4),
              (std::vector<std::uint32_t>{0xFF123456, 0x80804000, 0x00000000, 0x01010101}));
    // Opaque comes back exact, partial alpha loses precision, alpha 0 loses its colour.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF123456, 0x80FE7F00, 0x00000000, 0x01808080}));
    // Unlike the palettised case, this table has one entry per pixel and still fits, so rebuilding
    // the words keeps it.
    EXPECT_NE(image.mNativeAlpha, nullptr);

    // The wish recorded by DropPixelCopies is still set, so ReInit drops the rebuilt words again.
    image.ReInit();
    EXPECT_EQ(image.mBits, nullptr);
}

TEST(MemoryImage, CopyOfANativeOnlyImageHasWordsAndLeavesTheSourceAsItWas) {
    AppWithDisplay app;
    MemoryImage source;
    const std::uint32_t words[] = {kOpaqueRed, 0xFF00FF00};
    source.SetBits(words, 2, 1, true);
    source.mAnimInfo = std::make_unique<Lyra::AnimInfo>();
    source.DropPixelCopies();
    ASSERT_EQ(source.mBits, nullptr);

    const MemoryImage copy(source);
    // The copy rebuilds words for itself only. Doing so in the source would undo the saving its
    // owner asked for by dropping them.
    EXPECT_EQ(source.mBits, nullptr);
    ASSERT_NE(copy.mBits, nullptr);
    // Three words are read for two pixels, so the guard word is compared too. Both colours are
    // opaque and therefore return from NativeAlpha unchanged.
    EXPECT_EQ(std::vector<std::uint32_t>(copy.mBits, copy.mBits + 3),
              (std::vector<std::uint32_t>{kOpaqueRed, 0xFF00FF00, Lyra::kPixelGuardWord}));
    ASSERT_NE(copy.mNativeAlpha, nullptr);
    EXPECT_NE(copy.mNativeAlpha, source.mNativeAlpha);
    EXPECT_EQ(copy.mNativeAlpha[1], 0xFF00FF00u);
    EXPECT_NE(copy.mAnimInfo, nullptr);
    EXPECT_TRUE(copy.mPurgeWanted);
    EXPECT_EQ(copy.mChangeCount, source.mChangeCount);
    // The texture is not shared, so each image has only its own to give back to the display.
    EXPECT_EQ(copy.mTexture, nullptr);
    EXPECT_EQ(app.mImageSet.count(const_cast<MemoryImage*>(&copy)), 1u);
}

TEST(MemoryImage, CopyOfAPalettisedImageCopiesTableAndIndices) {
    MemoryImage source(nullptr);
    MakePalettised(source);
    Lyra::NativeDisplay display;
    SetX8R8G8B8(display);
    source.GetNativeAlphaData(&display);
    // The entry is altered after NativeAlpha was built, so the source's table still holds zero at
    // 255. A copy that rebuilt the table would differ there; one that duplicates it matches.
    source.mPalette[255] = 0xFEDCBA98;

    const MemoryImage copy(source);
    EXPECT_EQ(copy.mBits, nullptr);
    EXPECT_EQ(source.mBits, nullptr);
    ASSERT_NE(copy.mPalette, nullptr);
    EXPECT_NE(copy.mPalette, source.mPalette);
    EXPECT_EQ(std::vector<std::uint32_t>(copy.mPalette, copy.mPalette + 256),
              std::vector<std::uint32_t>(source.mPalette, source.mPalette + 256));
    ASSERT_NE(copy.mPaletteIndices, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(copy.mPaletteIndices, copy.mPaletteIndices + 4),
              (std::vector<std::uint8_t>{1, 1, 2, 0}));
    ASSERT_NE(copy.mNativeAlpha, nullptr);
    EXPECT_EQ(copy.mNativeAlpha[1], 0xFFFF0000u);
    EXPECT_EQ(copy.mNativeAlpha[255], source.mNativeAlpha[255]);
    // The source had not built its run lengths, so there was nothing to copy, and copying does not
    // build them.
    EXPECT_EQ(copy.mRLAlpha, nullptr);
}

TEST(MemoryImage, ImagesAreRegisteredForTheirWholeLife) {
    AppWithDisplay app;
    auto image = std::make_unique<MemoryImage>(&app);
    // The plain address serves as a search key in the set after the image is destroyed; it must
    // not be dereferenced then.
    MemoryImage* address = image.get();
    EXPECT_EQ(app.mImageSet.count(address), 1u);
    {
        // The copy constructor registers too, and leaving this block takes the copy out again, so
        // the set goes from 1 to 2 and back.
        const MemoryImage copy(*image);
        EXPECT_EQ(app.mImageSet.size(), 2u);
    }
    EXPECT_EQ(app.mImageSet.size(), 1u);
    image.reset();
    EXPECT_EQ(app.mImageSet.count(address), 0u);
}

TEST(MemoryImage, SweepsReachEveryRegisteredImage) {
    AppWithDisplay app;
    MemoryImage first(&app);
    MemoryImage second(&app);
    const std::uint32_t words[] = {kOpaqueRed, kClearBlue};
    for (MemoryImage* image : {&first, &second}) {
        image->SetBits(words, 2, 1, true);
        image->GetRLAdditiveData(app.mDDInterface.get());
        image->GetRLAlphaData();
    }
    // The surface sweep drops NativeAlpha and leaves the run lengths by alpha, which the buffer
    // sweep then removes. This order lets the test tell the two apart.
    Lyra::ReleaseAllMemoryImageSurfaces(&app);
    EXPECT_EQ(first.mNativeAlpha, nullptr);
    EXPECT_NE(second.mRLAlpha, nullptr);
    Lyra::ReleaseAllMemoryImageBuffers(&app);
    EXPECT_EQ(first.mRLAlpha, nullptr);
    EXPECT_EQ(second.mRLAlpha, nullptr);
    // With the wish set by hand on one image only, the same restore must end differently: the
    // first image keeps its words, the second gives them up and holds a rebuilt NativeAlpha
    // instead.
    second.mPurgeWanted = true;
    Lyra::RestoreAllMemoryImages(&app);
    EXPECT_NE(first.mBits, nullptr);
    EXPECT_EQ(second.mBits, nullptr);
    EXPECT_NE(second.mNativeAlpha, nullptr);
}

TEST(MemoryImage, SetBitsIntoAnImageWithoutPixelsIsHarmless) {
    MemoryImage empty(nullptr);
    // No words into no words are the image's own words: nothing happens.
    empty.SetBits(nullptr, 2, 2, true);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.mChangeCount, 0);

    MemoryImage created(nullptr);
    created.Create(2, 1);
    const std::uint32_t words[] = {0xFF000001, 0xFF000002};
    // The size equals the one given to Create, yet there are no words so far, so matching
    // dimensions alone must not lead SetBits to write into a buffer.
    created.SetBits(words, 2, 1, true);
    EXPECT_EQ(Pixels(created), (std::vector<std::uint32_t>{0xFF000001, 0xFF000002}));
    // Create had set this flag; the commit scanned two opaque words and cleared it.
    EXPECT_FALSE(created.mHasTrans);

    // Missing words into a picture that has some give the zero picture, not a fault.
    created.SetBits(nullptr, 2, 2, true);
    EXPECT_EQ(Pixels(created), std::vector<std::uint32_t>(4, 0));
    EXPECT_EQ(created.mBits[4], Lyra::kPixelGuardWord);
    EXPECT_TRUE(created.mHasTrans);
}

TEST(MemoryImage, PicturesBeyondThirtyTwoBitByteCountsFailToAllocate) {
    MemoryImage image(nullptr);
    // 65536 × 16384 pixels of 4 bytes are exactly 2 to the power of 32 bytes before the guard word
    // is added. A 32-bit count would wrap round to 4 and allocate far too little. Create passes,
    // since it only records the size; the allocation in GetBits has to throw.
    image.Create(65536, 16384);
    EXPECT_THROW(image.GetBits(), std::bad_alloc);
    EXPECT_EQ(image.mBits, nullptr);
}

TEST(MemoryImage, TexturedImagesKeepOnlyTheirTextureUnder3D) {
    AppWithDisplay app;
    app.mDDInterface->mIs3D = true;
    const std::uint32_t words[] = {1, 2, 3, 4};
    const struct {
        bool textured;
        bool keepsWords;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        MemoryImage image(&app);
        MakePalettised(image);
        // This ends the palettised form, so the two arrays are set again by hand below. The image
        // then holds words, palette and indices at once, and one drop can be watched on all three.
        image.SetBits(words, 4, 1, true);
        image.mPalette = new std::uint32_t[256]();
        image.mPaletteIndices = new std::uint8_t[4]();
        image.mTexture = c.textured ? new Lyra::TextureSet() : nullptr;
        image.DropPixelCopies();
        EXPECT_TRUE(image.mPurgeWanted);
        // Under 3D the words may go only if a texture holds the picture; without one they are the
        // last form left and must stay.
        EXPECT_EQ(image.mBits != nullptr, c.keepsWords);
        EXPECT_EQ(image.mPalette != nullptr, c.keepsWords);
        EXPECT_EQ(image.mPaletteIndices != nullptr, c.keepsWords);
        // NativeAlpha serves the software path, so under 3D dropping the copies does not build it,
        // in contrast to the drops tested above without 3D.
        EXPECT_EQ(image.mNativeAlpha, nullptr);
        // Handing the texture back to the display forgets it.
        image.DeleteDerivedBuffers();
        EXPECT_EQ(image.mTexture, nullptr);
    }
}

}  // namespace
