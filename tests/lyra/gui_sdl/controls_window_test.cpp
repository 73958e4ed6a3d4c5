// A screen of skinned controls in the real window: an image-and-text button with a text tooltip,
// an edit box and a list box with its scroll bar, driven by input that the X server and SDL
// deliver, through the screen system's event road (the button, the tooltip) and the engine's
// (the edit box, the list box); the window is read back, checked where the controls are drawn
// and kept as a PNG in the test's output folder.
#include <filesystem>
#include <memory>
#include <string>

#include "../../engine/sdl/engine_window_fixture.hpp"
#include "../gui/gui_test_support.hpp"
#include "../gui/skinned_fixture.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/edit_box.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/list_box.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/scroll_bar.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "tapped_window_system.hpp"
#include "test_support/temp_home.hpp"
#include "window_test_files.hpp"

namespace controls_sdl_test {
namespace {

using engine_sdl_test::Expected;
namespace wm = platform::wm;

// Colours are 0xRRGGBB, as the window is read back. Several must equal the decimal triples in
// kSkin: the skin's 0,0,160 is kEditText (0xA0 = 160) and 0,0,200 is kSelectBar. The others are
// painted into pictures by make_skin, which adds the opaque alpha byte.
constexpr std::uint32_t kBackdrop = 0x285A28, kButtonNormal = 0xC83232, kButtonActive = 0xF0A000,
                        kEditBackground = 0xF0F0F0, kEditText = 0x0000A0, kListBackground = 0xFFFFFF,
                        kSelectBar = 0x0000C8, kArrow = 0x3070F0, kTrack = 0x909090, kTipFrame = 0x203040;

// The test's pointer positions and sample points are worked out from these places and sizes. The
// button at 60,200 is 160 x 40, so its middle is 140,220; the list ends at x 260 and its bar is 16
// wide, so the bar's middle is x 252. Move a control here and the coordinates below must follow.
const char* const kSkin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>"
    "<demo dimensions=\"800,600\">"
    "<ok position=\"60,200\" type=\"demo\" text_path=\"ok\"/>"
    "<name position=\"300,200\" dimensions=\"240,30\"><background color=\"240,240,240\"/>"
    "<border color=\"0,0,0\"/><text color=\"0,0,160\"/></name>"
    "<players position=\"60,300\" dimensions=\"200,88\"><background color=\"255,255,255\"/>"
    "<text color=\"0,0,0\"/><select color=\"0,0,200\"/><select_text color=\"255,255,255\"/>"
    "<scrollbar dimensions=\"16,88\"><thumb dimensions=\"16,12\"/></scrollbar></players>"
    "</demo>"
    "<buttons><demo dimensions=\"160,40\"><normal color=\"255,255,255\"/><active color=\"0,0,0\"/></demo></buttons>"
    "<tip><text color=\"255,255,255\"/></tip>"
    "</menu>";
const char* const kTexts =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu><buttons><ok>OK</ok></buttons></menu>";
// The 2 pixel border is what the tooltip's sample point relies on: one pixel in from its corner
// still lies in the frame.
const char* const kCommonSkin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu><tip><border left=\"2\" top=\"2\" right=\"2\" "
    "bottom=\"2\"/></tip></menu>";

using window_test_files::OutputFolder;
using test_support::write_file;
using window_test_files::WriteScreenshot;

// The fixture builds one skinned screen inside the engine's window and runs two input roads side
// by side: the engine handles its own events, while the tapped window system hands messages on to
// the screen system.
class ControlsWindow : public engine_sdl_test::EngineWindowTest {
protected:
    std::unique_ptr<platform::WindowSystem> WrapWindows(std::unique_ptr<platform::WindowSystem> windows) override {
        auto wrapped = std::make_unique<TappedWindowSystem>(std::move(windows), 150);
        // The base fixture takes over the wrapper, so only a plain pointer is kept here. It may be
        // used only until the base TearDown.
        tapped = wrapped.get();
        return wrapped;
    }

    void SetUp() override {
        // Made absolute before make_skin changes the working folder; a relative output folder
        // would otherwise end up inside the temporary one.
        output_ = std::filesystem::absolute(OutputFolder());
        EngineWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The controls below are given nothing but skin paths such as "menu/demo/ok", so the skins
        // and pictures have to be in place before the first of them is built.
        make_skin();
        system = std::make_unique<tolva::lyra::ScreenSystem>(app->mWidgetManager.get(), nullptr);
        // Hover messages go straight to the screen system as they arrive, apart from the queued
        // ones that Step collects. The sink uses this fixture's system, which ties its life to
        // that object.
        tapped->set_hover_sink([this](const platform::Message& message) {
            system->handle_input_message(message.msg, static_cast<int>(message.wparam),
                                         static_cast<int>(message.lparam));
        });
        screen = std::make_unique<tolva::lyra::BasicScreen>(system.get(), "menu/demo");
        button = std::make_unique<tolva::lyra::ImageTextPushButton>(screen->control(), "menu/demo/ok");
        button->set_on_click([this] { ++clicks; });
        tooltip = tolva::lyra::make_text_tooltip("menu/tip", L"Press");
        button->set_tooltip(tooltip);
        // The edit box and the list box are engine widgets and take the screen control's impl() as
        // parent, where the button takes the control itself.
        edit = std::make_unique<tolva::lyra::EditBox>(screen->control()->impl(), "menu/demo/name");
        list = std::make_unique<tolva::lyra::ListBox>(screen->control()->impl(), "menu/demo/players");
        for (const wchar_t* name : {L"Ann", L"Bob", L"Cyd", L"Dee", L"Eve"}) list->add_line(name);
        list->set_select_callback([this](int row) { selected = row; });
        system->push_screen(screen.get());
        system->update();
    }

    void TearDown() override {
        // The sink is dropped first, so that no late hover message reaches a system that has
        // already been destroyed.
        if (tapped != nullptr) tapped->set_hover_sink(nullptr);
        // Controls go before the screen they stand on, and the screen before its system. This
        // can't be left to the members' destructors, since those run only after the base TearDown.
        tooltip.reset();
        list.reset();
        edit.reset();
        button.reset();
        screen.reset();
        system.reset();
        window_test_files::remove_skins(resources, saved_);
        EngineWindowTest::TearDown();
    }

    void make_skin() {
        // Remembered before the folder changes below, for TearDown to pass to remove_skins.
        saved_ = std::filesystem::current_path();
        const std::filesystem::path folder = test_support::current_home().tmp() / "controls_window";
        write_file(folder / "data/skin.xml", kSkin);
        write_file(folder / "data/en.xml", kTexts);
        write_file(folder / "data/common_skin.xml", kCommonSkin);
        std::filesystem::current_path(folder);
        resources = std::make_unique<gui_test::TestResources>(app.get());
        resources->add_font("menu/buttons/demo/font", new gui_test::BoxFont);
        resources->add_font("menu/demo/name/font", new gui_test::BoxFont);
        resources->add_font("menu/demo/players/font", new gui_test::BoxFont);
        resources->add_font("menu/tip/font", new gui_test::BoxFont);
        resources->add_picture("menu/buttons/demo/normal", 16, 8, 0xFF000000u | kButtonNormal);
        resources->add_picture("menu/buttons/demo/active", 16, 8, 0xFF000000u | kButtonActive);
        resources->add_picture("menu/tip", 6, 6, 0xFF000000u | kTipFrame);
        const std::string bar = "menu/demo/players/scrollbar";
        // Each look needs three pictures, and their paths are formed differently:
        // ".../buttons/up/normal" is a folder per arrow, but ".../thumb_normal" is a suffix. The
        // sizes match the 16 x 88 bar and 16 x 12 thumb of kSkin.
        for (const char* look : {"normal", "active", "selected"}) {
            resources->add_picture(bar + "/buttons/up/" + look, 16, 16, 0xFF000000u | kArrow);
            resources->add_picture(bar + "/buttons/down/" + look, 16, 16, 0xFF000000u | kArrow);
            resources->add_picture(bar + "/thumb_" + look, 16, 12, 0xFF000000u | kSelectBar);
        }
        resources->add_picture(bar + "/background", 16, 88, 0xFF000000u | kTrack);
        window_test_files::install_skins(resources.get());
    }

    // One pass of the application's loop, then the screen system's step as the shell ticks it:
    // the input queued meanwhile, oldest first, then the stack's update.
    void Step() {
        // The engine's pass comes first because it is what pumps the window's events; the messages
        // taken afterwards are then handled in the same step.
        app->ProcessOneStep(nullptr);
        for (const platform::Message& message : tapped->take_queued()) {
            system->handle_input_message(message.msg, static_cast<int>(message.wparam),
                                         static_cast<int>(message.lparam));
        }
        system->update();
    }
    // Counted in passes, as the fixture's own loop runs (see RunUntil), never in seconds.
    bool RunScreensUntil(const std::function<bool()>& done, int maxPasses = 3000) {
        for (int pass = 0; pass < maxPasses; ++pass) {
            if (done()) return true;
            Step();
        }
        // Asked once more so that the effect of the last pass still counts.
        return done();
    }
    bool RunScreensUntilShown(const std::vector<Expected>& expected) {
        int pass = 0;
        return RunScreensUntil([&] {
            // Reading the window back is slow, so only calls 0, 4, 8 and so on take a shot. With
            // the default 3000 passes the closing check is call 3000, a multiple of four, so it
            // looks at the final picture too.
            if (pass++ % 4 != 0) return false;
            lastShot = Shot();
            return Shows(lastShot, expected);
        });
    }
    // Sends one text event per byte, which suits ASCII only: a longer UTF-8 character would be cut
    // into invalid pieces.
    void Type(const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            const char one[2] = {*c, 0};
            Push(sdl_test::text_input(WindowId(), one));
        }
    }

    TappedWindowSystem* tapped = nullptr;
    std::unique_ptr<gui_test::TestResources> resources;
    std::unique_ptr<tolva::lyra::ScreenSystem> system;
    std::unique_ptr<tolva::lyra::BasicScreen> screen;
    std::unique_ptr<tolva::lyra::ImageTextPushButton> button;
    std::shared_ptr<tolva::lyra::TextTooltip> tooltip;
    std::unique_ptr<tolva::lyra::EditBox> edit;
    std::unique_ptr<tolva::lyra::ListBox> list;
    int clicks = 0;
    // Rows count from 0, so -1 stands for no selection yet.
    int selected = -1;

    std::filesystem::path output_;
    std::filesystem::path screenshot_path() const { return output_ / "lyra_controls_window.png"; }

private:
    std::filesystem::path saved_;
};

// Each input is followed by a wait for its effect before the next is sent, so a failure names the
// step that got lost.
TEST_F(ControlsWindow, RealInputDrivesAButtonWithItsTooltipAnEditBoxAndAListBox) {
    const std::vector<Expected> before = {
        {30, 30, kBackdrop, "backdrop"},
        {64, 204, kButtonNormal, "button, normal look"},
        {310, 215, kEditBackground, "empty edit box"},
        {180, 380, kListBackground, "list box"},
        {252, 308, kArrow, "scroll bar's up arrow"},
        {252, 360, kTrack, "scroll bar's track"},
    };
    ASSERT_TRUE(RunScreensUntilShown(before)) << Mismatches(before) << BoxesShown();

    // The pointer over the button: the router makes it active, its look changes and, once the
    // pointer rests, the hover shows its tooltip centred above the button, 4 pixels off it.
    MovePointer(140, 220);
    ASSERT_TRUE(RunScreensUntil([&] { return button->is_active(); })) << "the move never reached the button";
    ASSERT_TRUE(RunScreensUntil([&] { return tooltip->is_shown(); })) << "no hover showed the tooltip";
    const tolva::math::Point2<int> tip = tooltip->absolute_position();
    const tolva::math::Point2<int> button_at = button->absolute_position();
    // Both widths are halved separately in whole numbers, so an odd tooltip width rounds the same
    // way here as in the placement being checked.
    EXPECT_EQ(tip.x, button_at.x + button->dimensions().width / 2 - tooltip->dimensions().width / 2);
    EXPECT_EQ(tip.y, button_at.y - 4 - tooltip->dimensions().height);
    const std::vector<Expected> hovering = {
        {64, 204, kButtonActive, "button, active look"},
        {tip.x + 1, tip.y + 1, kTipFrame, "tooltip frame"},
    };
    ASSERT_TRUE(RunScreensUntilShown(hovering)) << Mismatches(hovering);
    // Copied now, because the later wait overwrites lastShot.
    const engine_sdl_test::Screenshot with_tooltip = lastShot;

    Click(140, 220);
    ASSERT_TRUE(RunScreensUntil([&] { return clicks == 1; })) << "the click never reached the button";

    // The edit box takes the focus from a click and the typed text on the engine's road.
    Click(420, 215);
    // Focus must have arrived before typing starts, or the letters would have no edit box to go
    // to.
    ASSERT_TRUE(RunScreensUntil([&] { return edit->mHasFocus; })) << "the click did not focus the edit box";
    Type("Zed");
    ASSERT_TRUE(RunScreensUntil([&] { return edit->text() == L"Zed"; }));

    // The second row of the list, then the scroll bar's down arrow.
    Click(100, 300 + 4 + 20 + 10);
    // The click's y is 300 + 4 + 20 + 10 = 334: the list's top, its inset, one whole row, then
    // half of the next, which is row 1, "Bob".
    ASSERT_TRUE(RunScreensUntil([&] { return selected == 1; })) << "the row was not selected";
    // y 380 is 8 pixels above the bar's foot, the middle of the 16 pixel down arrow.
    Click(252, 300 + 88 - 8);
    ASSERT_TRUE(RunScreensUntil([&] { return list->mPosition == 1.0; })) << "the arrow did not scroll the list";

    // The text starts 4 pixels into the edit box and its three letters take 30, so x 339 lies just
    // past them and x 307 inside the first. After scrolling by one row, "Bob" is at the top, and x
    // 150 is well right of its letters.
    const std::vector<Expected> after = {
        {300 + 4 + 30 + 5, 215, kEditBackground, "edit box background after the text"},
        {300 + 4 + 3, 210, kEditText, "first typed letter"},
        {150, 300 + 4 + 5, kSelectBar, "selected row, scrolled to the top"},
    };
    // Kept rather than asserted at once, so that both screenshots are written even when the
    // picture is wrong.
    const bool shown = RunScreensUntilShown(after);
    EXPECT_TRUE(WriteScreenshot(with_tooltip, output_ / "lyra_controls_window_tooltip.png"));
    EXPECT_TRUE(WriteScreenshot(lastShot, screenshot_path())) << "to " << screenshot_path().string();
    EXPECT_TRUE(shown) << Mismatches(after);
}

}  // namespace
}  // namespace controls_sdl_test
