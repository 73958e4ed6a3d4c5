// The application's images: the screen image over every fresh draw surface, surfaces released
// and rebuilt around a display reset, copies of pictures, and shared images handed out by name
// and deleted in the first update after their last reference went.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "platform/headless/headless_display.hpp"

namespace app_test {
namespace {

using Lyra::DDImage;
using Lyra::SharedImageRef;

// Starts each test with an initialised application on a headless display. The display is built on
// the window system that the base fixture has already installed, and it has to be set before Init,
// which brings up the display interface and the draw surface the tests read.
class AppImages : public AppTest {
protected:
    AppImages() {
        app->SetDisplay(std::make_unique<platform::HeadlessDisplay>(app->GetWindowSystem()));
        app->Init();
    }
};

TEST_F(AppImages, EveryDisplayResetWrapsTheNewDrawSurfaceInTheScreenImage) {
    auto* first = static_cast<DDImage*>(app->mDDInterface->GetScreenImage());
    ASSERT_NE(first, nullptr);
    // Image and draw surface are compared with each other on each side of the reset. The two
    // images are not compared, since a new object may land at the old one's address.
    EXPECT_EQ(first->mSurface, app->mDDInterface->GetDrawSurface());
    ASSERT_EQ(app->ResetDisplay(), Lyra::DDInterface::RESULT_OK);
    auto* second = static_cast<DDImage*>(app->mDDInterface->GetScreenImage());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mSurface, app->mDDInterface->GetDrawSurface());
    EXPECT_EQ(second->GetWidth(), 800);
    EXPECT_EQ(second->GetHeight(), 600);
}

TEST_F(AppImages, ASurfaceImageKeepsItsPictureAcrossADisplayReset) {
    DDImage image(app->mDDInterface.get());
    const std::uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    image.SetBits(pixels, 2, 2, true);
    ASSERT_NE(image.GetSurface(), nullptr);
    // With the surface made, the other copies of the picture are dropped, so the release below has
    // to save the pixels from the surface before letting it go.
    image.DeleteNonSurfaceData();

    app->ReleaseAllImageSurfaces();
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_EQ(app->ResetDisplay(), Lyra::DDInterface::RESULT_OK);
    app->RestoreAllImages();

    const std::uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + 4), std::vector<std::uint32_t>(pixels, pixels + 4));
}

TEST_F(AppImages, ACopyOfARectangleHoldsThatPartOfThePictureAndTheCelLayout) {
    DDImage source(app->mDDInterface.get());
    std::vector<std::uint32_t> pixels(16);
    // Sixteen different values, so a wrong offset or row length shows: pixel 9, for example, is
    // 0xFF000090.
    for (std::uint32_t i = 0; i < 16; ++i) pixels[i] = 0xFF000000 | i * 0x10;
    source.SetBits(pixels.data(), 4, 4, true);
    source.mCelCols = 2;

    // The rectangle is x, y, width, height: columns 1 to 3 of rows 2 and 3. In a picture 4 wide
    // the first row starts at 2 * 4 + 1 = 9 and the second at 13. The caller owns the copy.
    std::unique_ptr<DDImage> copy(app->CopyImageRect(&source, Lyra::Rect(1, 2, 3, 2)));
    ASSERT_EQ(copy->GetWidth(), 3);
    ASSERT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->mCelCols, 2);
    const std::uint32_t* bits = copy->GetBits();
    ASSERT_NE(bits, nullptr);
    const std::vector<std::uint32_t> expected = {pixels[9], pixels[10], pixels[11], pixels[13], pixels[14], pixels[15]};
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + 6), expected);
}

TEST_F(AppImages, NamesDifferingOnlyInCaseShareOneEntry) {
    bool created = false;
    SharedImageRef first = app->AcquireSharedImage("!Glow", "Small", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(first.GetSharedImage(), nullptr);  // '!' names get an empty image to fill
    SharedImageRef second = app->AcquireSharedImage("!GLOW", "small", &created);
    // The flag was still true from the first call, so false here shows that a found entry writes
    // it too.
    EXPECT_FALSE(created);
    EXPECT_EQ(second.GetSharedImage(), first.GetSharedImage());
    SharedImageRef other = app->AcquireSharedImage("!Glow", "Large", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetSharedImage(), first.GetSharedImage());
    // Three acquisitions leave two entries, as the second string is part of the key.
    EXPECT_EQ(app->mSharedImageMap.size(), 2u);
}

TEST_F(AppImages, AnUnreferencedSharedImageLivesUntilTheNextUpdate) {
    SharedImageRef reference = app->AcquireSharedImage("!Shadow", "", nullptr);
    reference.Release();
    EXPECT_EQ(app->mSharedImageMap.size(), 1u);
    EXPECT_TRUE(app->mSharedImagesDirty);

    // Acquired again before the update: the same entry survives.
    bool created = true;
    SharedImageRef again = app->AcquireSharedImage("!shadow", "", &created);
    EXPECT_FALSE(created);
    // The update runs with an earlier release on record, yet the entry stays because it is
    // referenced again.
    app->RunOneUpdate();
    EXPECT_EQ(app->mSharedImageMap.size(), 1u);

    again.Release();
    app->RunOneUpdate();
    EXPECT_TRUE(app->mSharedImageMap.empty());
    EXPECT_FALSE(app->mSharedImagesDirty);
}

TEST_F(AppImages, AMissingFileLeavesTheSharedEntryWithoutAPicture) {
    bool created = false;
    SharedImageRef reference = app->AcquireSharedImage("images/none_such", "", &created);
    // Created reports a new entry, not a loaded picture, so a caller has to test the image for
    // null as well.
    EXPECT_TRUE(created);
    EXPECT_EQ(reference.GetSharedImage(), nullptr);
}

}  // namespace
}  // namespace app_test
