// The textures of images: the piece size table and grid under the device limits, the choice of
// texture format, the repeated edge texel, refills and rebuilds, and reading the picture back
// from the pieces in every format.
#include <gtest/gtest.h>

#include "d3d_test_support.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using d3d_test::Rig3D;
using Lyra::D3DDeviceLimits;

// Limits as a device with sizes 1 .. 2048 and any aspect states them.
void TakeRoomyLimits(unsigned formats = 15) {
    // These limits go into globals, so they stay in force for later code in the same run until
    // other limits are taken. The default of 15 sets four format bits, which the cases below show
    // to be 1 for 8888, 2 for 4444, 4 for 565 and 8 for palettes.
    D3DDeviceLimits limits;
    limits.minWidth = limits.minHeight = 1;
    limits.maxWidth = limits.maxHeight = 2048;
    limits.maxAspect = 8;
    limits.formats = formats;
    limits.alphaPalette = true;
    Lyra::TakeDeviceLimits(limits);
}

TEST(TextureSizes, TheTableChoosesFewWastedTexelsOrSmallRemainders) {
    TakeRoomyLimits();
    // The chosen size is either a power of two that covers the length with little waste, or a
    // smaller one that leaves a small rest for a last piece. 100 takes 128 and wastes 28. 129 also
    // takes 128 and leaves 1, since 256 would waste 127. 1100 takes 64, as 17 pieces cover 1088
    // and leave 12. Zero still gives a valid size of 1.
    const struct {
        int n, size;
    } table[] = {{0, 1},     {3, 4},     {33, 64},     {100, 128}, {129, 128},
                 {200, 256}, {300, 256}, {400, 128},   {480, 512}, {600, 64},
                 {640, 512}, {800, 256}, {1000, 1024}, {1100, 64}, {2047, 2048}};
    for (const auto& t : table) {
        // Both lengths are replaced in place by the chosen sizes, so each row works on fresh
        // copies.
        int w = t.n, h = t.n;
        Lyra::GetBestTextureSize(w, h, false, 0);
        EXPECT_EQ(w, t.size) << t.n;
        EXPECT_EQ(h, t.size) << t.n;
    }
    // With the third argument true, a width over the limit takes the largest size, 2048. A height
    // of 5 would fit in 8, but 2048 / 8 = 256 is the smallest height the aspect allows.
    int w = 3000, h = 5;
    Lyra::GetBestTextureSize(w, h, true, 0);
    EXPECT_EQ(w, 2048);
    // Within the aspect limit of 8.
    EXPECT_EQ(h, 256);
}

TEST(TextureSizes, DeviceLimitsAreMadeSafe) {
    // When no size is stated, pieces are fixed at 64 by 64. A single zero minimum becomes 1, and
    // maxima are cut to 2048. An aspect of 0 beside stated sizes becomes 65536, which no pair of
    // sizes up to 2048 can exceed. Without alpha in palettes the palette bit is dropped: 13 - 8 =
    // 5.
    const struct {
        const char* name;
        D3DDeviceLimits limits;
        int minW, minH, maxW, maxH, aspect, formats;
    } cases[] = {
        {"no limits stated", {0, 0, 0, 0, 0, 1, true}, 64, 64, 64, 64, 1, 1},
        {"huge textures", {1, 1, 4096, 4096, 0, 1, true}, 1, 1, 2048, 2048, 65536, 1},
        {"no minimum height", {2, 0, 256, 256, 4, 1, true}, 2, 1, 256, 256, 4, 1},
        {"8888 and 565", {1, 1, 256, 256, 1, 5, true}, 1, 1, 256, 256, 1, 5},
        {"palette without alpha", {1, 1, 256, 256, 1, 13, false}, 1, 1, 256, 256, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call has to replace all six globals, or a value from the row before would show up
        // in the checks.
        Lyra::TakeDeviceLimits(c.limits);
        EXPECT_EQ(Lyra::gMinTextureWidth, c.minW);
        EXPECT_EQ(Lyra::gMinTextureHeight, c.minH);
        EXPECT_EQ(Lyra::gMaxTextureWidth, c.maxW);
        EXPECT_EQ(Lyra::gMaxTextureHeight, c.maxH);
        EXPECT_EQ(Lyra::gMaxTextureAspect, c.aspect);
        EXPECT_EQ(Lyra::gSupportedTextureFormats, c.formats);
    }
}

TEST(TextureGrid, AScreenSizedPictureIsCutIntoFewPieces) {
    TakeRoomyLimits();
    // 800 = 3 * 256 + 32 gives four columns, the last 32 wide, and 600 = 9 * 64 + 24 gives ten
    // rows, the last rounded up to 32. With TEXHINT_64 the last pieces are not shrunk: 12 * 64 =
    // 768 leaves 32, yet the thirteenth column is 64 wide.
    const struct {
        int hints;
        int pw, ph, columns, rows;
        int right[2], bottom[2], corner[2];
        float maxU, maxV;
    } cases[] = {
        {Lyra::TEXHINT_KEEP32, 256, 64, 4, 10, {32, 64}, {256, 32}, {32, 32}, 3.125f, 9.375f},
        {Lyra::TEXHINT_64, 64, 64, 13, 10, {64, 64}, {64, 64}, {64, 64}, 12.5f, 9.375f},
    };
    for (const auto& c : cases) {
        Lyra::MemoryImage image(nullptr);
        // The grid is worked out from the size and the hints alone, so the image needs neither
        // pixels nor an app.
        image.mWidth = 800;
        image.mHeight = 600;
        image.mTextureHints = c.hints;
        Lyra::TextureSet set;
        set.CreateGrid(image);
        EXPECT_EQ(set.mPieceWidth, c.pw);
        EXPECT_EQ(set.mPieceHeight, c.ph);
        EXPECT_EQ(set.mColumns, c.columns);
        EXPECT_EQ(set.mRows, c.rows);
        // Pieces are stored row by row: with 4 columns and 10 rows, index 3 is the top right
        // piece, 36 the bottom left and 39 the corner.
        const auto& right = set.mPieces[static_cast<std::size_t>(c.columns - 1)];
        const auto& bottom = set.mPieces[static_cast<std::size_t>((c.rows - 1) * c.columns)];
        const auto& corner = set.mPieces.back();
        EXPECT_EQ(right.width, c.right[0]);
        EXPECT_EQ(right.height, c.right[1]);
        EXPECT_EQ(bottom.width, c.bottom[0]);
        EXPECT_EQ(bottom.height, c.bottom[1]);
        EXPECT_EQ(corner.width, c.corner[0]);
        EXPECT_EQ(corner.height, c.corner[1]);
        // The largest coordinates are counted in pieces of the nominal size, even where the last
        // piece is smaller: 600 / 64 = 9.375, although the last row is only 32 high.
        EXPECT_FLOAT_EQ(set.mMaxU, c.maxU);
        EXPECT_FLOAT_EQ(set.mMaxV, c.maxV);
    }
}

TEST(TextureUpload, TheFormatFollowsThePictureTheHintsAndTheDevice) {
    // Without hints, opaque pixels take 565 and partial alpha takes 8888, or 4444 where the device
    // has no 8888. Hints can keep 8888 for an opaque picture or ask for 4444. A palettised picture
    // takes the palette format even with partial alpha in its colours.
    const struct {
        const char* name;
        std::uint32_t pixel;
        int hints;
        unsigned formats;
        bool palettised;
        int format;
    } cases[] = {
        {"opaque, default hints", 0xFF102030, Lyra::TEXHINT_KEEP32, 15, false, Lyra::TEXFMT_A8R8G8B8},
        {"opaque, no hints", 0xFF102030, 0, 15, false, Lyra::TEXFMT_R5G6B5},
        {"partial alpha, no hints", 0x80102030, 0, 15, false, Lyra::TEXFMT_A8R8G8B8},
        {"partial alpha, 4444 wanted", 0x80102030, Lyra::TEXHINT_4444, 15, false, Lyra::TEXFMT_A4R4G4B4},
        {"no 8888 on the device", 0x80102030, 0, 2 | 4, false, Lyra::TEXFMT_A4R4G4B4},
        {"palettised", 0x80102030, 8, 15, true, Lyra::TEXFMT_PALETTE8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig3D rig(4, 4);
        ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
        // This comes after the rig, so that the limits of the case replace whatever its setup left
        // in the globals before a texture is made.
        TakeRoomyLimits(c.formats);
        Lyra::MemoryImage image(&rig.app);
        const std::vector<std::uint32_t> words(4, c.pixel);
        image.SetBits(words.data(), 2, 2, true);
        // The format is chosen during the upload, so the hints have to be in place before
        // CreateImageTexture.
        image.mTextureHints = c.hints;
        if (c.palettised) {
            ASSERT_TRUE(image.Palletize());
        }
        ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
        EXPECT_EQ(image.mTexture->mFormat, c.format);
    }
}

TEST(TextureUpload, TheLastColumnAndRowRepeatOnceAndTheRestStaysAsMade) {
    Rig3D rig(4, 4);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage image(&rig.app);
    std::vector<std::uint32_t> words(100 * 100);
    // No two pixels are equal and none is zero, so a texel tells which pixel it came from, and
    // zero marks one that was never written.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    image.SetBits(words.data(), 100, 100, true);
    ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
    const Lyra::TextureSet& set = *image.mTexture;
    ASSERT_EQ(set.mPieces.size(), 1u);
    const platform::Texture3D& t = *set.mPieces[0].texture;
    ASSERT_EQ(t.width(), 128);
    ASSERT_EQ(t.height(), 128);
    // Four bytes per texel holds only while the picture is uploaded as 8888. Rows are found by the
    // pitch, which need not equal the width times four.
    const auto texel = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, t.texels().data() + static_cast<std::size_t>(y) * t.pitch_bytes() + 4 * x, 4);
        return v;
    };
    EXPECT_EQ(texel(99, 5), words[5 * 100 + 99]);
    // A filter that reaches one texel past the picture then mixes in the edge colour instead of
    // zero. The corner (100, 100) needs both repeats, and column and row 101 stay zero.
    EXPECT_EQ(texel(100, 5), words[5 * 100 + 99]);
    EXPECT_EQ(texel(101, 5), 0u);
    EXPECT_EQ(texel(7, 100), words[99 * 100 + 7]);
    EXPECT_EQ(texel(100, 100), words[99 * 100 + 99]);
    EXPECT_EQ(texel(7, 101), 0u);
}

TEST(TextureUpload, ChangedPixelsRefillTheSameTexturesAndANewSizeRebuilds) {
    Rig3D rig(4, 4);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage image(&rig.app);
    std::vector<std::uint32_t> words(4, 0xFF112233);
    image.SetBits(words.data(), 2, 2, true);
    ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
    // Kept only to compare addresses. A new texture could land on a freed address, so the count of
    // textures made is checked as well.
    const platform::Texture3D* first = image.mTexture->mPieces[0].texture.get();
    const int made = rig.log.texturesMade;
    ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
    EXPECT_EQ(rig.log.texturesMade, made);

    words[0] = 0xFF445566;
    image.SetBits(words.data(), 2, 2, true);
    ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
    EXPECT_EQ(image.mTexture->mPieces[0].texture.get(), first);
    EXPECT_EQ(rig.log.texturesMade, made);
    EXPECT_EQ(image.mTexture->mPieces[0].texture->sampled_argb(0, 0), 0xFF445566u);

    // A width of 3 rounds up to 4 and still fits one piece, so the rebuild makes exactly one more
    // texture.
    const std::vector<std::uint32_t> wider(6, 0xFF000000);
    image.SetBits(wider.data(), 3, 2, true);
    ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
    EXPECT_EQ(rig.log.texturesMade, made + 1);
    EXPECT_EQ(image.mTexture->mPieces[0].width, 4);
}

TEST(TextureUpload, PiecesReadBackEqualToTheSourceInEveryFormat) {
    const struct {
        const char* name;
        int hints;
        bool opaque;
        bool palettised;
        int format;
    } cases[] = {
        {"8888", Lyra::TEXHINT_KEEP32, false, false, Lyra::TEXFMT_A8R8G8B8},
        {"4444", Lyra::TEXHINT_4444, false, false, Lyra::TEXFMT_A4R4G4B4},
        {"565", 0, true, false, Lyra::TEXFMT_R5G6B5},
        {"palette", Lyra::TEXHINT_KEEP32, false, true, Lyra::TEXFMT_PALETTE8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig3D rig(4, 4);
        ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
        // 300 x 70: a 256-texel piece and a 64-texel piece beside it, both 128 high.
        std::vector<std::uint32_t> words(300 * 70);
        // The multiplier is odd, so the low 32 bits differ for every i and all channels vary,
        // alpha included. The palettised case uses 200 opaque greys instead, few enough for 256
        // palette entries.
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto v = static_cast<std::uint32_t>(i * 2654435761u);
            words[i] = c.palettised ? (0xFF000000u | (i % 200) * 0x010101u)
                       : c.opaque   ? (v | 0xFF000000u)
                                    : v;
        }
        Lyra::MemoryImage image(&rig.app);
        image.SetBits(words.data(), 300, 70, true);
        image.mTextureHints = c.hints;
        if (c.palettised) {
            ASSERT_TRUE(image.Palletize());
        }
        // Set before the upload, which then drops the pixels in memory, so GetBits below cannot
        // simply hand back the source.
        image.mPurgeWanted = true;
        ASSERT_TRUE(rig.renderer().CreateImageTexture(&image));
        const Lyra::TextureSet& set = *image.mTexture;
        EXPECT_EQ(set.mFormat, c.format);
        ASSERT_EQ(set.mColumns, 2);
        ASSERT_EQ(set.mRows, 1);
        for (const auto& piece : set.mPieces) {
            EXPECT_TRUE(Lyra::IsPowerOfTwo(piece.width) && Lyra::IsPowerOfTwo(piece.height));
        }
        EXPECT_EQ(set.mPieces[1].width, 64);
        // The purge left the textures as the only copy.
        EXPECT_EQ(image.mBits, nullptr);
        // The pieces are joined into one picture 300 wide: pixel 256 of a row is column 0 of the
        // second piece, and no padding or repeated edge may slip in.
        const std::uint32_t* back = image.GetBits();
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::uint32_t want = words[i];
            // Bits lost in the texture come back as zeros. 4444 keeps the top four bits, so 0xAB
            // returns as 0xA0. 565 turns 0xFF into 0xF8 for red and blue and 0xFC for green, with
            // full alpha.
            if (c.format == Lyra::TEXFMT_A4R4G4B4) want &= 0xF0F0F0F0;
            if (c.format == Lyra::TEXFMT_R5G6B5) want &= 0xFFF8FCF8;
            ASSERT_EQ(back[i], want) << "pixel " << i % 300 << "," << i / 300;
        }
    }
}

TEST(TextureUpload, TexelsConvertBothWays) {
    // Each hex digit becomes the high half of a byte: 8, F, 0, A gives 80, F0, 00, A0.
    EXPECT_EQ(Lyra::ReadBack4444(0x8F0A), 0x80F000A0u);
    EXPECT_EQ(Lyra::CopyTo4444(0x80F000A0), 0x8F0A);
    // Red 0xFF >> 3 = 31, green 0x80 >> 2 = 32 and blue 0x40 >> 3 = 8, packed as 31 << 11 | 32 <<
    // 5 | 8 = 0xFC08. On the way back red is 0xF8, as its low three bits are gone.
    EXPECT_EQ(Lyra::CopyTo565(0xFFFF8040), 0xFC08);
    EXPECT_EQ(Lyra::ReadBack565(0xFC08), 0xFFF88040u);
}

TEST(TextureUpload, ARefusedTextureLeavesTheSetInvalidUntilALaterUploadSucceeds) {
    Rig3D rig(4, 4);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage image(&rig.app);
    const std::vector<std::uint32_t> words(4, 0xFFFF0000);
    image.SetBits(words.data(), 2, 2, true);
    rig.log.refuseTextures = true;
    EXPECT_FALSE(rig.renderer().CreateImageTexture(&image));
    // Textures are still refused, so the draw has nothing to sample and must be skipped without
    // leaving an error text.
    rig.screen->Blt(&image, 0, 0, Lyra::Rect(0, 0, 2, 2), Lyra::Color::White, 0);
    EXPECT_TRUE(rig.log.draws.empty());
    EXPECT_TRUE(Lyra::gD3DErrorText.empty());
    rig.log.refuseTextures = false;
    // No explicit upload comes first: the draw itself has to notice the invalid set and fill it,
    // although the pixels have not changed since the refusal.
    rig.screen->Blt(&image, 0, 0, Lyra::Rect(0, 0, 2, 2), Lyra::Color::White, 0);
    EXPECT_EQ(rig.Frame()[0], 0xFF0000u);
}

TEST(TextureUpload, ASurfacePictureThatCannotBeReadBackIsNotDrawn) {
    Rig3D rig(4, 4);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::DDImage image(&rig.driver());
    const std::vector<std::uint32_t> words(4, 0xFFFF0000);
    image.SetBits(words.data(), 2, 2, true);
    ASSERT_TRUE(image.CreateSurfaceForImage());
    // The order matters: the surface takes the pixels, then the copy in memory goes, then the
    // surface is lost, which leaves no readable source for the upload.
    image.DeleteNonSurfaceData();
    image.GetSurface()->mark_lost();
    EXPECT_FALSE(rig.renderer().CreateImageTexture(&image));
    rig.screen->Blt(&image, 0, 0, Lyra::Rect(0, 0, 2, 2), Lyra::Color(255, 255, 255, 128), 0);
    EXPECT_TRUE(rig.log.draws.empty());
}

}  // namespace
