// The application shell: the fixed step from "app/@dt", the tick's catch-up under the fake clock,
// input queued in arrival order for the screens, the close hook, the developer keys without a
// property window module, and the configuration and property managers across the shell's life.
#include "lyra/shell/app.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "../log_text.hpp"
#include "lyra/config_files.hpp"
#include "lyra/property_files.hpp"
#include "lyra/shell/property_window.hpp"
#include "lyra/shell/screen_system_link.hpp"
#include "lyra/shell/visual_holders.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "test_support/temp_home.hpp"
#include "shell_fixture.hpp"

namespace {

using namespace shell_test;
using Log = std::vector<std::string>;

// The tests drive the application shell by hand: the fake clock is advanced, messages are passed
// to WindowProc or posted to the headless window system, and the effects are read from the
// fixture's screens and the engine's state. Most input waits in a queue until a tick has a whole
// step to run, and then reaches the screens before the first update. Tests that destroy the
// application check that the managers, the editor and the skins it published are gone with it.
// Settings kept outside the application have to be made before the step that reads them, and the
// tests of the property window and the skins put them back at the end.
TEST(ShellStep, DtInSecondsBecomesWholeMillisecondsInSinglePrecision) {
    // 0.01 has to give 9, not 10, so the conversion must not be replaced by one that rounds to the
    // nearest. Zero, negative values and results below one millisecond are raised to 1, so a step
    // always takes some time.
    const struct {
        float dt;
        std::uint64_t step;
    } cases[] = {{0.01f, 9}, {0.0001f, 1}, {0.5f, 500}, {0.0f, 1}, {-1.0f, 1}};
    for (const auto& c : cases) EXPECT_EQ(tolva::lyra::step_ms_from_dt(c.dt), c.step) << c.dt;
}

TEST_F(ShellTest, DefaultStepIsNineMilliseconds) {
    app->Init();
    EXPECT_EQ(app->step_ms(), 9u);
    EXPECT_EQ(app->screen_system(), &app->screens);
}

TEST_F(ShellTest, TickTakesFixedStepsAndKeepsTheRemainder) {
    start();
    clock.advance_ms(8);
    app->tick();
    EXPECT_EQ(app->screens.updates, 0) << "less than a step";
    clock.advance_ms(1);
    app->tick();
    EXPECT_EQ(app->screens.updates, 1) << "the 8 ms were not lost";
    // 20 ms hold two steps of 9 and leave 2, which the next 7 ms complete to a third step.
    clock.advance_ms(20);
    app->tick();
    EXPECT_EQ(app->screens.updates, 3);
    clock.advance_ms(7);  // 2 left over + 7
    app->tick();
    EXPECT_EQ(app->screens.updates, 4);
}

TEST_F(ShellTest, StallCatchesUpAtMostFiveSteps) {
    start();
    clock.advance_ms(2000);
    app->tick();
    EXPECT_EQ(app->screens.updates, 5) << "45 ms of a 2 s stall";
    // The clock has not moved since the last tick, so an update here could only come from time
    // kept over from the stall. Five steps of 9 ms use 45 ms, and the other 1955 are discarded.
    app->tick();
    EXPECT_EQ(app->screens.updates, 5) << "the rest of the stall is dropped";
    clock.advance_ms(9);
    app->tick();
    EXPECT_EQ(app->screens.updates, 6);
}

TEST_F(ShellTest, InputIsQueuedInArrivalOrderForTheFirstStep) {
    start();
    app->WindowProc(at(wm::kKeyDown, 'A'));
    // The last argument packs the pointer position, with x = 5 in the low 16 bits and y = 7 in the
    // high ones. The log shows only the message and its first parameter, hence "512:0".
    app->WindowProc(at(wm::kMouseMove, 0, 5 | 7 << 16));
    app->WindowProc(at(wm::kChar, 'a'));
    app->WindowProc(at(wm::kActivateApp, 1));  // not screen input
    app->WindowProc(at(0x8123, 4));            // application-defined
    EXPECT_TRUE(app->screens.log.empty()) << "nothing before the tick";
    // The hover overtakes the messages already queued, which stay in the queue until the tick.
    app->WindowProc(at(wm::kMouseHover, 0));
    EXPECT_EQ(app->screens.log, (Log{"input " + std::to_string(wm::kMouseHover) + ":0"})) << "hover goes at once";
    app->screens.log.clear();
    // 18 ms make two steps. All four queued messages come before the first update and none is
    // repeated before the second, while the activation message is missing from the log. 33059 is
    // 0x8123 in decimal.
    clock.advance_ms(18);
    app->tick();
    EXPECT_EQ(app->screens.log, (Log{"input 256:65", "input 512:0", "input 258:97", "input 33059:4", "update",
                                     "update"}));
}

// The window system answers a tracking request made while the pointer is outside with a leave at
// once; asking again on that leave would keep the message loop busy with leaves for good.
TEST_F(ShellTest, MouseTrackingIsAskedAgainOnAMoveButNotOnALeave) {
    start();
    const auto tracking_requests = [&] {
        int count = 0;
        // Searching backwards from position 0 can match only at the start, so this counts the
        // recorded calls that begin with "track_mouse".
        for (const std::string& call : headless().calls()) count += call.rfind("track_mouse", 0) == 0 ? 1 : 0;
        return count;
    };
    headless().clear_calls();
    app->WindowProc(at(wm::kMouseMove, 0, 5 | 7 << 16));
    EXPECT_EQ(tracking_requests(), 1);
    headless().clear_calls();
    app->WindowProc(at(wm::kMouseLeave));
    EXPECT_EQ(tracking_requests(), 0);
}

TEST_F(ShellTest, EngineLoopRunsTheTick) {
    start();
    // The bound of 20 passes makes a loop that never reaches the tick fail the test instead of
    // hanging it.
    for (int i = 0; i < 20 && app->screens.updates == 0; ++i) app->update_app();
    EXPECT_GT(app->screens.updates, 0);
}

TEST_F(ShellTest, CloseRequestAsksTheGame) {
    start();
    // Messages left from the start are dropped, so the queue sizes below count the closes alone.
    app->mInputQueue.clear();
    app->closing_allowed = false;
    EXPECT_EQ(app->WindowProc(at(wm::kClose, 0)), 0);
    EXPECT_TRUE(app->mInputQueue.empty()) << "the engine never sees a refused close";
    app->WindowProc(at(wm::kClose, 1));  // a close with a reason always passes
    ASSERT_EQ(app->mInputQueue.size(), 1u);
    app->mInputQueue.clear();
    app->closing_allowed = true;
    app->WindowProc(at(wm::kClose, 0));
    ASSERT_EQ(app->mInputQueue.size(), 1u);
    EXPECT_EQ(app->mInputQueue.front().msg, wm::kClose);
    // A close that passes is only queued by WindowProc. The shutdown flag is checked after the
    // queue has been worked off.
    drain();
    EXPECT_TRUE(app->mShutdown);
}

// Windowed, the main window is centred on the desktop (odd sizes: the halves round down). A
// window made again, for a change of screen mode, is centred too, and its messages pass the
// shell's procedure once: a hover reaches the screens once and a refused close stays refused.
TEST_F(ShellTest, TheWindowIsCentredAndAWindowMadeAgainKeepsTheShellsProcedureOnce) {
    const auto expect_centred = [&](int desktop_width, int desktop_height) {
        // The outer rectangle, frame included, is what gets centred. A window 800 wide on a
        // desktop of 1001 would start at 100.
        const platform::Rect outer = headless().window_rect(app->mMainWindow);
        EXPECT_EQ(outer.left, (desktop_width - (outer.right - outer.left)) / 2);
        EXPECT_EQ(outer.top, (desktop_height - (outer.bottom - outer.top)) / 2);
    };
    // The desktop size has to be set before the start, because the window is placed when it is
    // created.
    headless().set_screen_size({1001, 777});
    start();
    ASSERT_TRUE(app->mIsWindowed);
    expect_centred(1001, 777);

    headless().set_screen_size({1281, 1023});
    const platform::WindowId first = app->mMainWindow;
    app->CreateMainWindow();
    ASSERT_NE(app->mMainWindow, first);
    expect_centred(1281, 1023);

    app->screens.log.clear();
    // The message is posted instead of being handed to WindowProc, so it takes the whole way
    // through the new window's procedure. A procedure installed twice would log the hover twice.
    headless().post_message(at(wm::kMouseHover, 0));
    drain();
    EXPECT_EQ(app->screens.log, (Log{"input " + std::to_string(wm::kMouseHover) + ":0"}));
    app->closing_allowed = false;
    headless().post_message(at(wm::kClose, 0));
    drain();
    EXPECT_FALSE(app->mShutdown) << "the game refused the close";
    app->closing_allowed = true;
    headless().post_message(at(wm::kClose, 0));
    drain();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(ShellTest, ATerminationSignalClosesWithoutAskingTheGame) {
    start();
    app->closing_allowed = false;  // the window's own close would be refused
    // The request skips the closing_allowed question, but it still takes effect only once the
    // messages are drained.
    app->CloseForTermination(15);
    drain();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(ShellTest, ExitRequestShutsTheEngineDown) {
    start();
    app->tick();
    EXPECT_FALSE(app->mShutdown);
    // The wish to exit is looked at during a tick, so setting it changes nothing until the next
    // one. The tick before shows that the shell keeps running without it.
    app->exit_wanted = true;
    app->tick();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(ShellTest, F9WithoutAWindowModuleDoesNothingAndLogsOnce) {
    start();
    // The program log may already hold this line, so the test compares with the count taken
    // beforehand. Three presses may add one line only.
    const int before = lyra_test::count_of(lyra_test::program_log_text(), "property window is not available");
    for (int i = 0; i < 3; ++i) {
        // Function keys have consecutive virtual-key codes, so F1 plus 8 is F9.
        app->WindowProc(at(wm::kKeyDown, platform::vk::kF1 + 8));
        EXPECT_FALSE(tolva::lyra::is_property_window_shown());
    }
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "property window is not available"), before + 1);
}

TEST_F(ShellTest, F9ShowsAndHidesTheWindowAndHidingSavesTheEdits) {
    start();
    // Editing and the module folder are settings outside the application object, so they are made
    // before the first F9 and taken back at the end of the test.
    tolva::lyra::set_property_editing(true);
    tolva::lyra::set_property_window_module_folder(
        std::filesystem::path(ZARVOK_TEST_PROPERTY_WND).parent_path().string() + "/");
    app->WindowProc(at(wm::kKeyDown, platform::vk::kF1 + 8));
    EXPECT_TRUE(tolva::lyra::is_property_window_shown());
    tolva::lyra::LyraPropertyManager* common = tolva::lyra::common_property_manager();
    ASSERT_NE(common, nullptr);
    // Adding a property marks the manager as modified, which gives the second F9 something to
    // save.
    common->create_node("menu/edited")->add(std::make_shared<tolva::properties::Property>("position", "1; 2"));
    ASSERT_TRUE(common->modified());
    app->WindowProc(at(wm::kKeyDown, platform::vk::kF1 + 8));
    EXPECT_FALSE(tolva::lyra::is_property_window_shown());
    EXPECT_FALSE(common->modified()) << "hiding the window saved the edits";
    // The edits are looked for in a file whose name is derived from the manager's own file.
    EXPECT_TRUE(std::filesystem::exists(tolva::lyra::edited_property_file(common->file())));
    tolva::lyra::destroy_property_window();
    tolva::lyra::set_property_window_module_folder("");
    tolva::lyra::set_property_editing(false);
}

TEST_F(ShellTest, ConfigurationAndManagersLiveWithTheShell) {
    const tolva::lyra::ConfigFilePaths paths = tolva::lyra::config_file_paths("zarvok_shell_test");
    // A file left by an earlier run would make the checks for its absence fail, so it is removed
    // before the start.
    std::filesystem::remove(paths.user_file);
    app->Init();
    EXPECT_NE(tolva::lyra::common_property_manager(), nullptr);
    EXPECT_NE(tolva::lyra::lang_property_manager(), nullptr);
    // The start, which may yet fail, writes nothing; the run writes its defaults when it begins.
    EXPECT_FALSE(std::filesystem::exists(paths.user_file));
    app->OnRunBegun();
    ASSERT_TRUE(std::filesystem::exists(paths.user_file));
    // The file written at the beginning of the run is deleted, so the one found after the reset
    // can only come from the exit.
    std::filesystem::remove(paths.user_file);
    app.reset();
    EXPECT_TRUE(std::filesystem::exists(paths.user_file)) << "the user configuration is written at exit";
    EXPECT_EQ(tolva::lyra::property_registry(), nullptr);
    EXPECT_EQ(tolva::lyra::common_property_manager(), nullptr);
}

TEST_F(ShellTest, ConfiguredEditorIsPublishedSwitchedAndLeftSafelyAtExit) {
    // The configuration paths are derived from the application name, so the name and the file
    // below must both be in place before the start reads them.
    app->set_application_name("zarvok_shell_editor_test");
    const tolva::lyra::ConfigFilePaths paths = tolva::lyra::config_file_paths("zarvok_shell_editor_test");
    std::filesystem::create_directories(std::filesystem::path(paths.app_file).parent_path());
    test_support::write_file(paths.app_file,
                             "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n  <app\n"
                             "    dt=\"0.5\"\n    use_visual_property_holders=\"true\"/>\n</root>\n");
    start();
    // The dt of 0.5 seconds in the file replaces the default step of 9 ms.
    EXPECT_EQ(app->step_ms(), 500u);
    tolva::lyra::LyraVisualHoldersManager* editor = tolva::lyra::visual_holders_manager();
    ASSERT_NE(editor, nullptr);
    // Control is sent as a key press of its own before the H, because the shortcut is the two keys
    // together.
    app->WindowProc(at(wm::kKeyDown, platform::vk::kControl));
    app->WindowProc(at(wm::kKeyDown, 'H'));
    EXPECT_TRUE(editor->is_switched_on());
    EXPECT_TRUE(app->mWidgetManager->HasWidget(&editor->widget()));
    // The editor pointer is not to be used after this reset, so the checks that follow ask only
    // for the published pointers.
    app.reset();  // with the editor still on
    EXPECT_EQ(tolva::lyra::visual_holders_manager(), nullptr);
    EXPECT_EQ(tolva::lyra::rectangle_holder_list(), nullptr);
}

}  // namespace

namespace {

using namespace shell_test;

// A screen of the stack that counts its updates.
class CountingScreen final : public tolva::screens::Screen {
public:
    explicit CountingScreen(tolva::screens::ScreenSystem& system) : Screen(&system) {}
    void update() override { ++updates; }
    int updates = 0;
};

TEST_F(ShellTest, LinkRunsTheFrameworkScreenStackAtEveryStep) {
    start();
    // The screen system, the link and the screen are locals and are destroyed before the fixture's
    // application, whose widget and resource managers the system is given.
    tolva::lyra::ScreenSystem system(app->mWidgetManager.get(), app->resource_manager());
    tolva::lyra::ScreenSystemLink link(system);
    CountingScreen screen(system);
    system.push_screen(&screen);
    EXPECT_EQ(system.top_screen(), nullptr) << "the push waits for the next update";
    // Input arriving while the stack is still empty must be accepted, since the pushed screen is
    // not on top yet.
    link.handle_input_message(wm::kKeyDown, 'A', 0);
    link.update();
    EXPECT_EQ(system.top_screen(), &screen);
    link.update();
    // The update that puts the screen on the stack also updates it, so two link updates count as
    // 2.
    EXPECT_EQ(screen.updates, 2);
    // The screen is popped before the test ends, so the system does not keep the address of a
    // local that is going away.
    system.pop_screen();
    link.update();
    EXPECT_TRUE(system.stack_empty());
}

}  // namespace

namespace {

using namespace shell_test;

// Pictures the skins cache by path are counted in the application's image store, so the skins
// must go with the application, not after it (at process exit they would release into freed
// memory).
TEST_F(ShellTest, SkinsGoWithTheApplication) {
    start();
    const std::filesystem::path folder = test_support::current_home().root() / "skin_data";
    std::filesystem::create_directories(folder);
    ImageLib::Image picture(4, 4);
    // The pixel buffer must hold width times height values, here 4 times 4, for the picture to be
    // written.
    picture.mBits.assign(16, 0xFF112233u);
    ASSERT_TRUE(ImageLib::WritePNG((folder / "pic.png").string(), picture));
    test_support::write_file(folder / "skin.xml", "<menu><page path=\"pic.png\"/></menu>");
    // The skin paths are settings outside the application and have to be set before create_skin is
    // called.
    tolva::lyra::set_skin_xml_path((folder / "skin.xml").string());
    tolva::lyra::set_skin_language_xml_path("");
    tolva::lyra::set_skin_data_path(folder.string() + "/");
    tolva::lyra::create_skin(app->resource_manager());
    // Asking for the picture loads it, so the application really has a cached image to let go of
    // when it is destroyed.
    ASSERT_NE(tolva::lyra::skin().image_by_path("menu/page"), nullptr);
    app.reset();
    EXPECT_TRUE(tolva::lyra::skin().values().empty()) << "the skin left with the application";
    tolva::lyra::destroy_skins();
    // The settings still name the temporary folder, so they are reset for the tests that run later
    // in the same process.
    tolva::lyra::reset_skin_settings();
}

}  // namespace
