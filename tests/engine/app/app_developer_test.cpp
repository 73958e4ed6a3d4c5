// The developer facilities: the keys behind Ctrl+Alt+D, the frame-rate and mouse overlays drawn
// into the frame, F11's numbered screenshot equal to the frame, and Shift+F11's image list page
// with one entry per live image, largest first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "app_fixture.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"
#include "platform/display_surface.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace wm = platform::wm;
// Other function keys are written as offsets from F1, which relies on their codes being
// consecutive: kF1 + 2 is F3, kF1 + 7 is F8, kF1 + 9 is F10 and kF1 + 10 is F11.
constexpr int kF1 = platform::vk::kF1;

class Developer : public AppTest {
protected:
    Developer() { app->SetDisplay(std::make_unique<platform::HeadlessDisplay>(app->GetWindowSystem())); }

    // Reads mMainWindow at the time of the call, so the window must already exist for the message
    // to be addressed to it.
    platform::Message At(std::uint32_t msg, std::uintptr_t wparam = 0) const {
        return platform::Message{app->mMainWindow, msg, wparam, 0, 0};
    }
    // Presses a key with modifiers held, through the window's input path.
    void Press(int key, std::vector<int> modifiers = {}) {
        // Modifiers go down before the key and come up after it, so the key is seen with them held
        // and nothing stays held for the next press. Control, Menu and D make six messages: three
        // downs, then D up, Control up, Menu up.
        std::vector<platform::Message> script;
        for (int modifier : modifiers) script.push_back(At(wm::kKeyDown, static_cast<std::uintptr_t>(modifier)));
        script.push_back(At(wm::kKeyDown, static_cast<std::uintptr_t>(key)));
        script.push_back(At(wm::kKeyUp, static_cast<std::uintptr_t>(key)));
        for (int modifier : modifiers) script.push_back(At(wm::kKeyUp, static_cast<std::uintptr_t>(modifier)));
        headless().script(script);
        DrainInput();
    }
    // The assertion leaves this helper alone, not the calling test. The log is cleared so that the
    // D and modifier presses don't show up in later WidgetGotKey checks.
    void SwitchDeveloperKeysOn() {
        Press('D', {platform::vk::kControl, platform::vk::kMenu});
        ASSERT_TRUE(app->mDebugKeysEnabled);
        widget.log.clear();
    }
    // The log accumulates over presses, so clear it first when asking about one particular press.
    bool WidgetGotKey(int key) const {
        return std::find(widget.log.begin(), widget.log.end(), "keydown " + std::to_string(key)) != widget.log.end();
    }
    platform::Surface& Frame() { return *app->mDDInterface->GetDrawSurface(); }
    // A frame whose every pixel differs from its neighbours.
    void PaintPattern() {
        platform::LockedBits bits;
        ASSERT_EQ(Frame().lock(bits), platform::SurfaceResult::ok);
        for (int y = 0; y < Frame().height(); ++y) {
            // One step right adds 7919 and one step down adds 104729, neither a multiple of 2^24,
            // so the masked colours differ: (0,0) gives 0, (1,0) gives 7919, (0,1) gives 104729. A
            // shifted or flipped copy of the frame would therefore not match.
            for (int x = 0; x < Frame().width(); ++x) Frame().fill({x, y, x + 1, y + 1}, static_cast<std::uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF);
        }
        Frame().unlock();
    }
};

TEST_F(Developer, KeysActOnlyOnceSwitchedOnAndTheirOwnKeysAreKeptFromTheWidgets) {
    StartWithWidget();
    Press(kF1 + 9, {platform::vk::kControl});
    EXPECT_EQ(app->mSpeedFactor, 1.0) << "Ctrl+F10 before Ctrl+Alt+D";
    EXPECT_TRUE(WidgetGotKey(kF1 + 9));
    SwitchDeveloperKeysOn();

    // The rows run in order on the same application and build on each other; the expectations
    // after the loop describe the state left by the last row. F3 acts and still reaches the
    // widgets, while the F10 combinations are swallowed.
    const struct {
        int key;
        std::vector<int> modifiers;
        bool reachesWidgets;
    } keys[] = {
        {kF1 + 2, {}, true},                          // F3: overlay on
        {kF1 + 2, {platform::vk::kShift}, true},      // Shift+F3: next overlay kind
        {kF1 + 9, {platform::vk::kControl}, false},  // Ctrl+F10: slow
        {kF1 + 9, {}, false},                         // F10: one step
        {kF1 + 9, {platform::vk::kShift}, false},    // Shift+F10: steps off
    };
    for (const auto& k : keys) {
        // F3 stands in two rows, so without clearing, the first row's log entry would satisfy the
        // second row's check.
        widget.log.clear();
        Press(k.key, k.modifiers);
        EXPECT_EQ(WidgetGotKey(k.key), k.reachesWidgets) << k.key;
    }
    EXPECT_TRUE(app->mShowOverlay);
    EXPECT_EQ(app->mOverlayKind, 1);
    // The slow speed set by Ctrl+F10 survives the F10 and Shift+F10 that follow, while the step
    // mode goes back to 0.
    EXPECT_EQ(app->mSpeedFactor, 0.25);
    EXPECT_EQ(app->mFrameStepMode, 0);
    Press(kF1 + 9, {platform::vk::kControl});
    EXPECT_EQ(app->mSpeedFactor, 1.0) << "Ctrl+F10 twice";
    Press(kF1 + 9);
    EXPECT_EQ(app->mFrameStepMode, 1);

    // F8 reports the video memory and the images in a box.
    Press(kF1 + 7);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().title, "Video Stats");
    // The expected count is read from the live image set, so the test does not depend on how many
    // images the application itself holds.
    EXPECT_NE(boxes.shown().back().text.find("Num Images: " + std::to_string(app->mImageSet.size())), std::string::npos);
}

TEST_F(Developer, TheOverlaysAreDrawnIntoTheBottomRightCorner) {
    StartWithWidget();
    // The backdrop is neither black nor white, so any pixel the overlay touches can be told from
    // an untouched one.
    Frame().fill({0, 0, 800, 600}, 0x123456);
    app->mShowOverlay = true;
    app->mOverlayKind = 0;
    app->mForcePresent = true;
    app->Redraw();
    // The box: 50 pixels wide, its bottom edge 10 pixels above the frame's, opaque black under
    // white text.
    int white = 0;
    int black = 0;
    for (int y = 560; y < 590; ++y) {
        for (int x = 740; x < 790; ++x) {
            const std::uint32_t pixel = Frame().pixel(x, y) & 0xFFFFFF;
            // Smoothed glyph edges count as text too: a low byte above 0x80 is enough. The
            // backdrop's low byte is 0x56, so it is never taken for text.
            white += pixel == 0xFFFFFF || (pixel & 0xFF) > 0x80;
            black += pixel == 0;
        }
    }
    // The scanned area holds 50 x 30 = 1500 pixels. Asking for more than 500 black ones leaves
    // room for the text and for a box lower than 30 rows.
    EXPECT_GT(black, 500);
    // In an 800 x 600 frame a margin of 10 makes (789, 589) the last pixel of the box; column 790
    // and row 590 are the first ones outside.
    EXPECT_EQ(Frame().pixel(789, 589) & 0xFFFFFF, 0u);
    EXPECT_EQ(Frame().pixel(790, 589) & 0xFFFFFF, 0x123456u) << "nothing right of the box";
    EXPECT_EQ(Frame().pixel(789, 590) & 0xFFFFFF, 0x123456u) << "nothing below it";
    // The skip comes after the box checks, so those still count on a machine without a font; the
    // comparisons below need visible text.
    if (white == 0) GTEST_SKIP() << "no system font could be opened to draw the text";

    // The mouse position's box shows other text for another position.
    const auto boxHash = [this] {
        std::uint64_t hash = 0;
        for (int y = 560; y < 590; ++y) {
            // Multiplying by 31 at each step makes a pixel's place count as well as its colour.
            // The unsigned sum may wrap, which is well defined.
            for (int x = 740; x < 790; ++x) hash = hash * 31 + (Frame().pixel(x, y) & 0xFFFFFF);
        }
        return hash;
    };
    const std::uint64_t fpsBox = boxHash();
    app->mOverlayKind = 1;
    app->mWidgetManager->mLastMouseX = 12;
    app->mWidgetManager->mLastMouseY = 34;
    app->mForcePresent = true;
    app->Redraw();
    const std::uint64_t mouseBox = boxHash();
    // Only x changes here, y stays at 34, so a different picture must come from the new x being
    // drawn.
    app->mWidgetManager->mLastMouseX = 567;
    app->mForcePresent = true;
    app->Redraw();
    EXPECT_NE(fpsBox, mouseBox);
    EXPECT_NE(mouseBox, boxHash());
}

// A text wider than the box's usual 50 pixels (a demo's "00:00:10" in some fonts, a far mouse
// position) widens the box rather than losing its end: black stands on both sides of the text.
TEST_F(Developer, AnOverlaysTextStandsWholeInsideItsBox) {
    StartWithWidget();
    Frame().fill({0, 0, 800, 600}, 0x123456);
    app->mShowOverlay = true;
    app->mOverlayKind = 1;
    // Each coordinate prints as six characters, sign included, which gives a text too long for the
    // usual 50 pixels.
    app->mWidgetManager->mLastMouseX = -88888;
    app->mWidgetManager->mLastMouseY = -88888;
    app->mForcePresent = true;
    app->Redraw();
    const int row = 575;
    // Anything but the backdrop counts as box, glyph pixels included, so the walk to the left edge
    // does not stop at a letter.
    const auto is_box = [&](int x) { return (Frame().pixel(x, row) & 0xFFFFFF) != 0x123456u; };
    // Looks down a whole column for a pixel that is neither black nor backdrop. The backdrop must
    // be excluded because the rows may start above the box.
    const auto lit = [&](int x) {
        for (int y = 555; y < 590; ++y) {
            const std::uint32_t pixel = Frame().pixel(x, y) & 0xFFFFFF;
            if (pixel != 0 && pixel != 0x123456u) return true;
        }
        return false;
    };
    // Starts at the box's last column and walks left until the backdrop begins; a box of the usual
    // width would end the walk at 740. The test for left > 0 keeps the reads inside the frame.
    int left = 789;
    while (left > 0 && is_box(left - 1)) --left;
    ASSERT_TRUE(is_box(789));
    int first_lit = -1, last_lit = -1;
    // first_lit is set once and last_lit is overwritten at each lit column, so they end as the
    // text's outermost columns; -1 means no text was found.
    for (int x = left; x < 790; ++x) {
        if (!lit(x)) continue;
        if (first_lit < 0) first_lit = x;
        last_lit = x;
    }
    if (first_lit < 0) GTEST_SKIP() << "no system font could be opened to draw the text";
    EXPECT_GT(first_lit, left) << "black before the text";
    EXPECT_LT(last_lit, 789) << "black after the text: its end is not cut by the box (box from x " << left << ")";
}

TEST_F(Developer, F11WritesTheNextNumberedScreenshotEqualToTheFrame) {
    StartWithWidget();
    SwitchDeveloperKeysOn();
    const fs::path folder = fs::path(platform::user_data_folder()) / "_screenshots";
    fs::create_directories(folder);
    // The highest number in a name of the exact form is 12, so the next shot is image13.png.
    // Counting the files would give 5, filling the gap after 3 would give 4, and accepting
    // picture40.png would give 41.
    for (const char* name : {"image3.png", "image12.png", "image7 copy.png", "picture40.png"}) {
        test_support::write_file(folder / name, "not a picture");
    }
    PaintPattern();
    Press(kF1 + 10);
    EXPECT_FALSE(WidgetGotKey(kF1 + 10));
    const fs::path shot = folder / "image13.png";
    ASSERT_TRUE(fs::exists(shot));
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadPNG(shot.string()));
    ASSERT_NE(picture, nullptr) << ImageLib::GetLastError();
    ASSERT_EQ(picture->GetWidth(), Frame().width());
    ASSERT_EQ(picture->GetHeight(), Frame().height());
    int different = 0;
    for (int y = 0; y < Frame().height(); ++y) {
        for (int x = 0; x < Frame().width(); ++x) {
            // The file must hold opaque pixels, so the frame's colour is compared with alpha 0xFF
            // added: 7919 at (1,0) must read back as 0xFF001EEF. Mismatches are counted to report
            // one total instead of a failure per pixel.
            different += picture->GetBits()[y * picture->GetWidth() + x] != (0xFF000000u | (Frame().pixel(x, y) & 0xFFFFFF));
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_FALSE(fs::exists(fs::current_path() / "_screenshots"));
}

TEST_F(Developer, ShiftF11ListsEveryLiveImageLargestFirst) {
    StartWithWidget();
    SwitchDeveloperKeysOn();
    Lyra::MemoryImage small(app.get());
    // Created after the small image, so listing the images in order of creation would fail the
    // order check below.
    small.Create(10, 10);
    small.mFilePath = "images/small.png";
    Lyra::MemoryImage large(app.get());
    large.Create(40, 30);
    std::fill(large.GetBits(), large.GetBits() + 40 * 30, 0xFF336699u);
    small.GetBits();
    // Taken once both test images exist and before the key press, so it is the number of entries
    // the page must have.
    const std::size_t live = app->mImageSet.size();

    Press(kF1 + 10, {platform::vk::kShift});
    const fs::path folder = fs::path(platform::user_data_folder()) / "_dump";
    const std::string page = test_support::read_file(folder / "imagelist.html");
    std::size_t entries = 0;
    // The search resumes one character past each match; starting at the match itself would find it
    // forever.
    for (std::size_t at = page.find("<TD><A HREF=img"); at != std::string::npos; at = page.find("<TD><A HREF=img", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, live);
    EXPECT_NE(page.find("<TD>images/small.png</TD>"), std::string::npos);
    // Four bytes a pixel: 40 x 30 x 4 = 4800, written with a thousands separator.
    EXPECT_NE(page.find("40 x 30<BR>4,800 bytes"), std::string::npos);
    EXPECT_LT(page.find("40 x 30<BR>"), page.find("10 x 10<BR>")) << "the larger first";
    EXPECT_NE(page.find("</TABLE></CENTER></BODY></HTML>"), std::string::npos);
    // Each listed image with pixels is written whole beside the page, with its thumbnail.
    std::size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder)) pictures += entry.path().extension() == ".png";
    // The two test images give the lower bound. The upper bound is loose because an image without
    // pixels has an entry on the page but no picture file.
    EXPECT_GE(pictures, 2u);
    EXPECT_LE(pictures, live);
    EXPECT_FALSE(fs::exists(fs::current_path() / "_dump"));
}

}  // namespace
}  // namespace app_test
