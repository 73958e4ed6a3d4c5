// The options dialog driven by mouse clicks: ok enabled only while something differs, the values
// stored in the user configuration and read back, cancel keeping the stored values, the screen
// mode switched only when full screen or 3D changed, the 3D switch off without a 3D device, full
// screen held on a desktop too small for a window, and the measuring sound played once per click
// or drag.
#include "gui/screens/options_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/credits_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/support/game_settings.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/slide_bar.hpp"
#include "menu_screens_fixture.hpp"
#include "platform/paths.hpp"

namespace {

using namespace game_test;
using tolva::orx::gui::OptionsScreen;

// Keeps a record of the screen mode requests and still passes them on, so the game behaves as
// usual while a test counts the switches.
class CountingApp final : public TestGameApp {
public:
    // The pair keeps the order of the parameters: first is windowed, second is 3D. The force flag
    // is passed on but not recorded.
    void ChangeScreenMode(bool windowed, bool is3D, bool force) override {
        modes.push_back({windowed, is3D});
        TestGameApp::ChangeScreenMode(windowed, is3D, force);
    }
    // Also collects requests made while the game starts, so a test that counts switches clears it
    // after start_at_main_menu() and before it opens the dialog.
    std::vector<std::pair<bool, bool>> modes;
};

// Runs the menus on a CountingApp and captures what the dialog reports: the button results and the
// sounds it asks for.
class OptionsTest : public MenuScreensTest {
protected:
    // The order matters: the desktop gets its size before the window system moves into the
    // application, and the application has its window system before Init(). The raw pointer in
    // counting is taken before ownership passes to app.
    void launch() override {
        auto made = std::make_unique<CountingApp>();
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        // Read only here, so a test has to set screen before it starts the game; a later change
        // has no effect on the running one.
        if (screen) windows->desktop().set_screen_size(*screen);
        made->SetWindowSystem(std::move(windows));
        counting = made.get();
        app = std::move(made);
        app->Init();
    }
    // Opened as the main menu opens it: the result pops it, whatever the button.
    OptionsScreen* open() {
        OptionsScreen* options = factory().create_options_screen();
        // Each opening starts with an empty list, so a test that opens the dialog twice sees only
        // the second one's results. The list of sounds is not emptied here.
        results.clear();
        options->set_result_callback([this](OptionsScreen::ButtonId button) {
            results.push_back(button);
            screens().pop_screen();
        });
        options->set_sound_player([this](const std::string& path) { sounds.push_back(path); });
        screens().push_modal_screen(options);
        step();
        return options;
    }
    // A click on a slider's track at a fraction of its width.
    void click_slider(tolva::lyra::Slidebar* bar, double fraction) {
        const Lyra::Point at = bar->GetAbsolutePosition();
        // The fraction is cut to a whole pixel: on a bar 150 wide, 0.25 gives 37 rather than 37.5.
        // The value chosen can therefore be slightly off the fraction, so tests allow a tolerance
        // or read the value back.
        click_at(at.mX + static_cast<int>(bar->mWidth * fraction), at.mY + bar->mHeight / 2);
    }
    bool ok_enabled(OptionsScreen* options) { return options->ok_button()->is_enabled(); }

    // The desktop's size when not the headless default.
    std::optional<platform::Point> screen;
    // Not owned: app holds the object, so this is valid from launch() until app is reset.
    CountingApp* counting = nullptr;
    std::vector<OptionsScreen::ButtonId> results;
    std::vector<std::string> sounds;
};

TEST_F(OptionsTest, ValuesAreStoredInTheUserConfigurationOnOkAndReadBack) {
    start_at_main_menu();
    // Drops whatever the start recorded, so that the single switch expected further down is the
    // one made by ok.
    counting->modes.clear();
    OptionsScreen* options = open();
    ASSERT_EQ(top<OptionsScreen>(), options);
    EXPECT_TRUE(options->full_screen_check()->is_checked()) << "first-run default";
    EXPECT_FALSE(options->custom_cursors_check()->is_checked());
    EXPECT_FALSE(ok_enabled(options)) << "nothing differs yet";

    click(options->custom_cursors_check());
    EXPECT_TRUE(options->custom_cursors_check()->is_checked());
    EXPECT_TRUE(ok_enabled(options));
    // Ok follows the difference from the stored values, not whether anything was clicked, so a
    // second click that undoes the first disables it again.
    click(options->custom_cursors_check());
    EXPECT_FALSE(ok_enabled(options)) << "switched back: nothing differs again";
    // The stored music volume is 50, so the slider has to leave it first; the click at the middle
    // then brings back exactly 50.
    click_slider(options->music_slider(), 0.75);
    EXPECT_TRUE(ok_enabled(options));
    click_slider(options->music_slider(), 0.5);
    EXPECT_EQ(options->shown().music_volume, 50);
    EXPECT_FALSE(ok_enabled(options)) << "the slider moved away and back";

    click(options->full_screen_check());
    click(options->custom_cursors_check());
    click_slider(options->music_slider(), 0.25);
    click_slider(options->sound_slider(), 0.9);
    EXPECT_NEAR(options->shown().music_volume, 25, 1);
    // The dialog counts in percent and the application from 0 to 1, so 25 shown is 0.25 heard. The
    // choice is applied at once, while the stored value waits for ok.
    EXPECT_NEAR(app->GetMusicVolume(), options->shown().music_volume / 100.0, 1e-9) << "heard while choosing";
    EXPECT_EQ(tolva::orx::g_music_volume.get(), 50) << "not stored before ok";
    ASSERT_TRUE(ok_enabled(options));

    click(options->ok_button());
    EXPECT_EQ(results, std::vector<OptionsScreen::ButtonId>{OptionsScreen::ok});
    EXPECT_NE(top<OptionsScreen>(), options) << "the opener popped it";
    // Taken from the dialog instead of assuming 25 and 90, since the clicks land on whole pixels.
    // The same two numbers are then looked for in the file and in the second run.
    const int music = options->shown().music_volume;
    const int sound = options->shown().sound_volume;
    EXPECT_FALSE(tolva::orx::g_full_screen.get());
    EXPECT_TRUE(tolva::orx::g_custom_cursors.get());
    EXPECT_EQ(tolva::orx::g_music_volume.get(), music);
    EXPECT_EQ(tolva::orx::g_sound_volume.get(), sound);
    EXPECT_TRUE(screens().custom_cursors_enabled());
    ASSERT_EQ(counting->modes.size(), 1u) << "full screen changed: one switch";
    EXPECT_TRUE(counting->modes[0].first) << "to a window";
    EXPECT_EQ(counting->modes[0].second, tolva::orx::g_acceleration_3d.get()) << "with the held 3D value";

    // Written at exit and read by the next run's options.
    bottom.reset();
    // The file is read only after the application is destroyed, since that is when it is written.
    // From here counting points to nothing until the next launch sets it.
    app.reset();
    const std::string text = test_support::read_file(platform::user_config_folder() + "Orbix_user.cfg.xml");
    EXPECT_NE(text.find("volume=\"" + std::to_string(music) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("volume=\"" + std::to_string(sound) + "\""), std::string::npos) << text;
    // The configuration in memory outlives the application. Without clearing it, the second run
    // could find the values there and pass even if the file were never read.
    tolva::lyra::user_config().clear();
    start_at_main_menu();
    options = open();
    EXPECT_FALSE(options->full_screen_check()->is_checked());
    EXPECT_TRUE(options->custom_cursors_check()->is_checked());
    EXPECT_EQ(options->music_slider()->value(), music);
    EXPECT_EQ(options->sound_slider()->value(), sound);
    EXPECT_NEAR(app->GetMusicVolume(), music / 100.0, 1e-9);
}

TEST_F(OptionsTest, CancelKeepsTheStoredValuesAndTheNextOpeningRestoresTheVolume) {
    start_at_main_menu();
    OptionsScreen* options = open();
    click(options->full_screen_check());
    click_slider(options->music_slider(), 0.9);
    const double chosen = app->GetMusicVolume();
    EXPECT_GT(chosen, 0.8);
    click(options->cancel_button());
    EXPECT_EQ(results, std::vector<OptionsScreen::ButtonId>{OptionsScreen::cancel});
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), chosen) << "the music stays at the new volume";
    EXPECT_EQ(tolva::orx::g_music_volume.get(), 50);
    EXPECT_TRUE(tolva::orx::g_full_screen.get());

    // Opening the dialog is what brings the volume back: 50 stored becomes 0.5. It also empties
    // results, so the cancel expected below is the one from the key.
    open();
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.5) << "the stored volume is heard again";
    key(27);
    EXPECT_EQ(results, std::vector<OptionsScreen::ButtonId>{OptionsScreen::cancel}) << "Escape cancels";
    EXPECT_EQ(top<OptionsScreen>(), nullptr);
}

TEST_F(OptionsTest, OnlyTheCursorSwitchChangedDoesNotSwitchTheScreenMode) {
    start_at_main_menu();
    counting->modes.clear();
    OptionsScreen* options = open();
    click(options->custom_cursors_check());
    click(options->ok_button());
    EXPECT_TRUE(counting->modes.empty());
    EXPECT_TRUE(tolva::orx::g_custom_cursors.get());
}

TEST_F(OptionsTest, WithoutThreeDTheSwitchIsOffAndDisabledAndOkNeverTurnsItOn) {
    start_at_main_menu();
    // Set after the start and before the dialog opens, so the dialog finds 3D unavailable when it
    // sets up its switch.
    app->mDDInterface->mD3DTester->mFailureReason = "no blending";
    counting->modes.clear();
    OptionsScreen* options = open();
    EXPECT_FALSE(options->acceleration_check()->is_checked());
    EXPECT_FALSE(options->acceleration_check()->is_enabled());
    click(options->acceleration_check());
    EXPECT_FALSE(options->acceleration_check()->is_checked()) << "a disabled switch takes no click";
    // Full screen is changed so that ok does switch the mode; otherwise modes would stay empty and
    // there would be no 3D argument to check.
    click(options->full_screen_check());
    click(options->ok_button());
    ASSERT_EQ(counting->modes.size(), 1u);
    EXPECT_FALSE(counting->modes[0].second) << "never 3D";
    EXPECT_FALSE(tolva::orx::g_acceleration_3d.get());
}

// On a desktop no larger than the playfield the game runs full screen whatever mode is chosen: the
// switch shows the mode the game is in and takes no click, and a window chosen on a larger desktop
// stays stored for the next one.
TEST_F(OptionsTest, OnADesktopTooSmallForAWindowFullScreenShowsTickedAndTheChosenWindowIsKept) {
    screen = platform::Point{800, 600};
    // Written before the start, so the game reads a stored choice of a window and has to override
    // it on this desktop.
    test_support::write_file(platform::user_config_folder() + "Orbix_user.cfg.xml",
                             "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
                             "  <screen full_screen=\"false\"/>\r\n</root>\r\n");
    start_at_main_menu();
    ASSERT_FALSE(app->mIsWindowed) << "the game runs full screen here";
    counting->modes.clear();
    OptionsScreen* options = open();
    EXPECT_TRUE(options->full_screen_check()->is_checked());
    EXPECT_FALSE(options->full_screen_check()->is_enabled());
    // The switch shows ticked while the stored value is false, yet that forced difference does not
    // count as a change.
    EXPECT_FALSE(ok_enabled(options)) << "nothing differs yet";
    click(options->full_screen_check());
    EXPECT_TRUE(options->full_screen_check()->is_checked()) << "a disabled switch takes no click";
    // Another setting has to change before ok can be clicked. If ok then stored the tick as shown,
    // the stored false would turn into true.
    click(options->custom_cursors_check());
    click(options->ok_button());
    EXPECT_TRUE(counting->modes.empty());
    EXPECT_FALSE(tolva::orx::g_full_screen.get()) << "the window chosen is kept";
}

TEST_F(OptionsTest, TheMeasuringSoundPlaysOncePerTrackClickAndOnceAtTheEndOfADrag) {
    start_at_main_menu();
    OptionsScreen* options = open();
    tolva::lyra::Slidebar* bar = options->sound_slider();
    click_slider(bar, 0.1);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], "Data/sounds/measure");
    EXPECT_EQ(options->user_options().sound_volume(), bar->value());

    // Forgets the sound of the track click, so the count at the end belongs to the drag alone.
    sounds.clear();
    const Lyra::Point at = bar->GetAbsolutePosition();
    // The middle of the thumb, taken as 16 pixels wide and travelling over the rest of the bar.
    // With a width of 216 and a value of 0.1 that is 20 + 8 = 28 pixels from the left edge.
    // Pressing there takes hold of the thumb instead of clicking the track.
    const int thumb_x = at.mX + static_cast<int>((bar->mWidth - 16) * bar->mValue) + 8;
    const int y = at.mY + bar->mHeight / 2;
    send(platform::wm::kMouseMove, 0, thumb_x, y);
    send(platform::wm::kLeftButtonDown, platform::kMkLeftButton, thumb_x, y);
    step();
    for (int dx = 20; dx <= 100; dx += 20) {
        send(platform::wm::kMouseMove, platform::kMkLeftButton, thumb_x + dx, y);
        step();
    }
    EXPECT_TRUE(sounds.empty()) << "silent while dragged";
    // The click at 0.1 left the volume near 10, so more than 40 can only come from the drag.
    EXPECT_GT(options->user_options().sound_volume(), 40) << "heard while dragged";
    // Released where the last move ended, so the release itself moves nothing.
    send(platform::wm::kLeftButtonUp, 0, thumb_x + 100, y);
    step();
    EXPECT_EQ(sounds.size(), 1u);
}

// Nothing in the dialog moves by itself: updates leave it as drawn, and a change of one of its
// controls has it drawn again. So for the credits over it.
TEST_F(OptionsTest, TheDialogsAreDrawnAgainOnlyWhenSomethingInThemChanges) {
    start_at_main_menu();
    OptionsScreen* options = open();
    Lyra::WidgetManager& manager = *app->mWidgetManager;
    // Past the fade of the menu under the dialog.
    for (int update = 0; update < 100; ++update) manager.UpdateFrame();
    // Drawing clears the mark, so if the root is dirty after the next ten updates, those updates
    // caused it.
    manager.DrawFrame();
    const Lyra::Widget& root = *options->control()->impl();
    for (int update = 0; update < 10; ++update) manager.UpdateFrame();
    EXPECT_FALSE(root.mDirty) << "updates alone";
    // Set directly and not by a click, so no pointer movement or press can be what marks the
    // dialog.
    options->custom_cursors_check()->set_checked(!options->custom_cursors_check()->is_checked());
    EXPECT_TRUE(root.mDirty) << "a check box ticked";

    click(options->credits_button());
    auto* credits = top<tolva::orx::gui::CreditsScreen>();
    ASSERT_NE(credits, nullptr);
    // The credits need the same settling and drawing before their own mark says anything about
    // updates.
    for (int update = 0; update < 100; ++update) manager.UpdateFrame();
    manager.DrawFrame();
    for (int update = 0; update < 10; ++update) manager.UpdateFrame();
    EXPECT_FALSE(credits->control()->impl()->mDirty) << "updates alone";
}

// So for the other screens where nothing moves by itself: the best results and the small dialogs of
// words and buttons.
TEST_F(OptionsTest, StillScreensAreNotDrawnAgainAtEveryUpdate) {
    start_at_main_menu();
    Lyra::WidgetManager& manager = *app->mWidgetManager;
    // Each case pushes its own screen and returns it, so the loop below can treat a full screen
    // and a modal dialog alike.
    struct Case {
        const char* name;
        std::function<tolva::lyra::BasicScreen*()> open;
    };
    const Case cases[] = {
        {"best results", [this] {
             auto* table = factory().create_best_results_screen();
             screens().push_screen(table);
             return table;
         }},
        {"close confirmation", [this] {
             auto* question = factory().create_confirm_close_game_screen();
             screens().push_modal_screen(question);
             return question;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's member of the same name, which holds the desktop's size.
        tolva::lyra::BasicScreen* screen = c.open();
        // Past the screen's way in.
        for (int update = 0; update < 100; ++update) step();
        manager.DrawFrame();
        for (int update = 0; update < 10; ++update) manager.UpdateFrame();
        EXPECT_FALSE(screen->control()->impl()->mDirty) << "updates alone";
        // Takes the screen away again so that the next case does not open on top of it.
        screens().pop_screen();
        step();
    }
}

TEST_F(OptionsTest, CreditsOpenOverTheOptions) {
    start_at_main_menu();
    OptionsScreen* options = open();
    click(options->credits_button());
    EXPECT_NE(top<tolva::orx::gui::CreditsScreen>(), nullptr);
    EXPECT_TRUE(screens().top_screen()->is_modal());
}

}  // namespace
