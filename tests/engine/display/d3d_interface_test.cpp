// The 3D renderer's device and frame: start with the driver, a scene per frame with its states
// set once, the draw modes and the cached filter, failed calls reported and turning 3D off at the
// present, a lost target drawing nothing, and the textures of images freed exactly once whichever
// way they go (image gone, image forgotten, display reset).
#include <gtest/gtest.h>

#include "d3d_test_support.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using d3d_test::Rig3D;
using Lyra::Color;
using Lyra::Rect;

const Color kWhite(255, 255, 255, 255);

void MakeRed(Lyra::MemoryImage& image) {
    const std::vector<std::uint32_t> words(4, 0xFFFF0000);
    image.SetBits(words.data(), 2, 2, true);
}

TEST(D3DDevice, StartsOverTheDrawSurfaceClearedToBlackAndRefusesA555Desktop) {
    Rig3D rig(4, 3, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    EXPECT_EQ(rig.renderer().mDrawSurface7, rig.driver().GetDrawSurface());
    EXPECT_EQ(rig.renderer().mViewport.width, 4);
    EXPECT_EQ(rig.renderer().mViewport.height, 3);
    EXPECT_EQ(Lyra::gMaxTextureWidth, 2048);
    EXPECT_EQ(Lyra::gMinTextureWidth, 1);
    EXPECT_EQ(Lyra::gSupportedTextureFormats, 15);
    // The surface is free again between frames.
    EXPECT_EQ(rig.driver().GetDrawSurface()->lock_count(), 0);

    Rig3D old(4, 3, 16);
    old.driver().mSixteenBitLayout = platform::PixelLayout::rgb555;
    old.driver().mIs3D = true;
    EXPECT_EQ(old.driver().Init(1, true), Lyra::DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(old.driver().mLastError,
              "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_INVALIDPIXELFORMAT");
}

TEST(D3DDevice, AFrameOpensOneSceneAndSetsItsStatesOnce) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage image(&rig.app);
    MakeRed(image);
    const int targetsBefore = rig.log.targets;
    rig.screen->FillRect(Rect(0, 0, 1, 1), kWhite, 0);
    const int filtersAfterOpen = rig.log.filters;
    rig.screen->FillRect(Rect(1, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(rig.log.targets, targetsBefore + 1);
    EXPECT_TRUE(rig.renderer().mInScene);
    EXPECT_EQ(rig.driver().GetDrawSurface()->lock_count(), 1);

    // The filter is sent only when it changes.
    rig.renderer().SetLinearFilter(true);
    rig.renderer().SetLinearFilter(true);
    EXPECT_EQ(rig.log.filters, filtersAfterOpen + 1);
    EXPECT_TRUE(Lyra::gLinearFilterOn);
    rig.screen->BltF(&image, 0.0f, 1.0f, Rect(0, 0, 2, 2), Rect(0, 0, 4, 3), kWhite, 0);
    EXPECT_EQ(rig.log.filters, filtersAfterOpen + 1);

    // A draw mode the device does not have changes nothing.
    const int blends = rig.log.blends;
    rig.renderer().SetDrawMode(7, kWhite, nullptr);
    EXPECT_EQ(rig.log.blends, blends);

    // The present closes the scene; the next frame opens a new one with the point filter.
    ASSERT_TRUE(rig.driver().Redraw(nullptr));
    EXPECT_FALSE(rig.renderer().mInScene);
    EXPECT_EQ(rig.driver().GetDrawSurface()->lock_count(), 0);
    rig.screen->FillRect(Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(rig.log.targets, targetsBefore + 2);
    EXPECT_FALSE(Lyra::gLinearFilterOn);
}

TEST(D3DDevice, AFailedDrawIsNamedAndThePresentTurns3DOff) {
    EXPECT_TRUE(Lyra::CheckD3DResult(static_cast<std::int32_t>(0x887601C2u), "Lock Texture"));
    EXPECT_EQ(Lyra::gD3DErrorText, "Lock Texture: DDERR_SURFACELOST");
    EXPECT_FALSE(Lyra::CheckD3DResult(0, "Fine"));
    EXPECT_EQ(Lyra::gD3DErrorText, "Lock Texture: DDERR_SURFACELOST");

    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    // Without an open scene the frame's end leaves the text alone.
    Lyra::gD3DErrorText = "earlier";
    rig.renderer().EndFrame();
    EXPECT_EQ(Lyra::gD3DErrorText, "earlier");
    Lyra::gD3DErrorText.clear();

    rig.log.refuseDraws = true;
    rig.screen->FillRect(Rect(0, 0, 2, 2), kWhite, 0);
    rig.screen->DrawLine(0, 0, 3, 0, kWhite, 0);
    // Drawing went on after the first failure; the text names the last one.
    EXPECT_EQ(rig.log.draws.size(), 2u);
    EXPECT_EQ(Lyra::gD3DErrorText, "DrawPrimitive (Line): DDERR_INVALIDPARAMS");
    EXPECT_FALSE(rig.driver().Redraw(nullptr));
    EXPECT_FALSE(rig.driver().mIs3D);
    EXPECT_EQ(rig.driver().GetDrawSurface()->lock_count(), 0);
    EXPECT_FALSE(rig.screen->Check3D());
}

TEST(D3DDevice, AFrameBegunIn3DIsPresentedAfter3DWasSwitchedOff) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    rig.screen->FillRect(Rect(0, 0, 4, 3), Color(0, 0, 255, 255), 0);
    rig.driver().mIs3D = false;
    ASSERT_TRUE(rig.driver().Redraw(nullptr));
    EXPECT_EQ(rig.display->last_presented_frame()->pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST(D3DDevice, ALostDisplayIsSetUpAgainAndDrawsIn3D) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    rig.screen->FillRect(Rect(0, 0, 4, 3), Color(0, 0, 255, 255), 0);
    rig.display->inject_faults({.lose_surfaces = true, .refuse_mode_change = false});
    EXPECT_FALSE(rig.driver().Redraw(nullptr));
    EXPECT_FALSE(rig.renderer().mInScene);

    rig.display->inject_faults({});
    ASSERT_EQ(rig.driver().Init(1, true), Lyra::DDInterface::RESULT_OK);
    EXPECT_TRUE(rig.driver().mIs3D);
    Lyra::DDImage* screen = Lyra::WrapDrawSurface(rig.driver());
    ASSERT_TRUE(screen->Check3D());
    screen->FillRect(Rect(0, 0, 4, 3), Color(255, 0, 0, 255), 0);
    ASSERT_TRUE(rig.driver().Redraw(nullptr));
    EXPECT_EQ(rig.display->last_presented_frame()->pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
}

TEST(D3DDevice, ALostTargetOrAMinimisedApplicationDrawsNothingAndRecordsNoError) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    rig.app.mMinimized = true;
    rig.screen->FillRect(Rect(0, 0, 4, 3), kWhite, 0);
    EXPECT_TRUE(rig.log.draws.empty());
    rig.app.mMinimized = false;

    rig.driver().GetDrawSurface()->mark_lost();
    rig.screen->FillRect(Rect(0, 0, 4, 3), kWhite, 0);
    EXPECT_TRUE(rig.log.draws.empty());
    EXPECT_TRUE(Lyra::gD3DRenderTargetFailed);
    EXPECT_TRUE(Lyra::gD3DErrorText.empty());

    rig.driver().GetDrawSurface()->restore();
    rig.screen->FillRect(Rect(0, 0, 4, 3), kWhite, 0);
    EXPECT_FALSE(Lyra::gD3DRenderTargetFailed);
    EXPECT_EQ(rig.log.draws.size(), 1u);
}

TEST(D3DTextures, EachImagesTexturesAreFreedOnceWhicheverWayTheyGo) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::D3DInterface& renderer = rig.renderer();
    auto gone = std::make_unique<Lyra::MemoryImage>(&rig.app);
    Lyra::MemoryImage forgotten(&rig.app);
    Lyra::MemoryImage kept(&rig.app);
    // An image of no application is still forgotten by the renderer when it goes.
    auto stranger = std::make_unique<Lyra::MemoryImage>(nullptr);
    for (Lyra::MemoryImage* image : {gone.get(), &forgotten, &kept, stranger.get()}) {
        MakeRed(*image);
        rig.screen->Blt(image, 0, 0, Rect(0, 0, 2, 2), kWhite, 0);
        ASSERT_NE(image->mTexture, nullptr);
    }
    EXPECT_EQ(renderer.mTexturedImages.size(), 4u);

    gone.reset();
    stranger.reset();
    forgotten.DeleteDerivedBuffers();
    EXPECT_EQ(forgotten.mTexture, nullptr);
    EXPECT_EQ(renderer.mTexturedImages.size(), 1u);
    EXPECT_EQ(renderer.mTexturedImages.count(&kept), 1u);
    // Forgetting twice is harmless.
    rig.driver().Remove3DData(&forgotten);

    rig.driver().ReleaseSurfaces();
    EXPECT_EQ(kept.mTexture, nullptr);
    EXPECT_TRUE(renderer.mTexturedImages.empty());
    EXPECT_EQ(renderer.mDevice, nullptr);
}

TEST(D3DTextures, PicturesHeldOnlyAsTexturesSurviveADisplayReset) {
    Rig3D rig(4, 3);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage image(&rig.app);
    const std::uint32_t words[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    image.SetBits(words, 2, 2, true);
    image.mPurgeWanted = true;
    rig.screen->Blt(&image, 0, 0, Rect(0, 0, 2, 2), kWhite, 0);
    ASSERT_EQ(image.mBits, nullptr);
    ASSERT_TRUE(rig.driver().Redraw(nullptr));

    // The application's reset: images give up their display data (reading the textures back),
    // the driver starts again, the images are restored and drawn anew.
    Lyra::ReleaseAllMemoryImageSurfaces(&rig.app);
    ASSERT_NE(image.mBits, nullptr);
    ASSERT_EQ(rig.driver().Init(1, true), Lyra::DDInterface::RESULT_OK);
    EXPECT_EQ(image.mTexture, nullptr);
    Lyra::DDImage* screen = Lyra::WrapDrawSurface(rig.driver());
    Lyra::RestoreAllMemoryImages(&rig.app);
    screen->Blt(&image, 1, 1, Rect(0, 0, 2, 2), kWhite, 0);
    const std::vector<std::uint32_t> frame = rig.Frame();
    EXPECT_EQ(frame[5], 0xFF0000u);
    EXPECT_EQ(frame[6], 0x00FF00u);
    EXPECT_EQ(frame[9], 0x0000FFu);
    EXPECT_EQ(frame[10], 0xFFFFFFu);
}

}  // namespace
