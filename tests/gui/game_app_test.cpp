// The game application's start-up and exit: first-run user settings, 3D written off when the
// device has none, a damaged statistics file, the files written at exit, the finish test, and the
// program run's start file check, exception guard, window icon and profile.
#include "gui/app/game_app.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/logging/log.hpp"
#include "base/logging/log_settings.hpp"
#include "base/timing/profile_timer.hpp"

#include "core/profile.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "game_app_fixture.hpp"
#include "gui/app/program_entry.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/game_settings.hpp"
#include "gui/support/program_icon.hpp"
#include "platform/open_url.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"

namespace {

using namespace game_test;
namespace fs = std::filesystem;

std::string user_file() { return platform::user_config_folder() + "Orbix_user.cfg.xml"; }
std::string profiles_file() { return platform::user_data_folder() + "saves/profiles.dat"; }

TEST_F(GameAppTest, FirstRunWritesTheUserDefaults) {
    start();
    EXPECT_EQ(tolva::orx::data_path_join("x"), "data/x") << "the configured \"Data/\", normalised";
    app.reset();
    const std::string text = test_support::read_file(user_file());
    for (const char* line : {"full_screen=\"true\"", "acceleration_3d=\"true\"", "custom_cursors=\"false\""}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_NE(text.find("<sound"), std::string::npos);
    EXPECT_NE(text.find("volume=\"75\""), std::string::npos) << text;
    EXPECT_NE(text.find("volume=\"50\""), std::string::npos) << text;
}

// A machine whose 3D test fails: the display's test result is spoilt before the game reads it.
class FailingThreeDTest final : public TestGameApp {
public:
    tolva::lyra::ShellScreenSystem* create_screen_system() override {
        if (mDDInterface != nullptr && mDDInterface->mD3DTester != nullptr) {
            mDDInterface->mD3DTester->mFailureReason = "no blending";
        }
        return GameApp::create_screen_system();
    }
};

TEST_F(GameAppTest, RefusedThreeDIsWrittenOffAndStaysOff) {
    tolva::lyra::user_config().clear();
    auto failing = std::make_unique<FailingThreeDTest>();
    failing->SetWindowSystem(std::make_unique<app_test::FakeTimeDesktop>(clock));
    failing->Init();
    EXPECT_FALSE(tolva::orx::g_acceleration_3d.get());
    failing.reset();
    const std::string text = test_support::read_file(user_file());
    // The store writes a set bool as a digit; both "0" and "false" read back as false.
    EXPECT_NE(text.find("acceleration_3d=\"0\""), std::string::npos) << text;
}

TEST_F(GameAppTest, DamagedStatisticsFileDoesNotStopTheStartUp) {
    for (const std::string& bytes : {std::string(), std::string("\0\x05garbage-record", 16)}) {
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();
        test_support::write_file(tolva::orx::GameApp::statistics_file_path(), bytes);
        ASSERT_NO_THROW(start());
        app.reset();
        EXPECT_GT(fs::file_size(tolva::orx::GameApp::statistics_file_path()), 1u) << "written whole at exit";
    }
}

// What one run books is there again at the next start, read back from the statistics file.
TEST_F(GameAppTest, TheStatisticsFileIsReadBackAtStart) {
    start();
    tolva::orx::core::Session* first = app->game_screen_system()->screen_factory()->session();
    ASSERT_NE(first, nullptr);
    first->statistics().score().value = 4321;
    first->statistics().time_expend().value = 72.5f;
    first->player_statistics("2-3").chain_max().value = 9;
    app.reset();

    start();
    tolva::orx::core::Session& session = *app->game_screen_system()->screen_factory()->session();
    EXPECT_EQ(session.statistics().score().value, 4321u);
    EXPECT_FLOAT_EQ(session.statistics().time_expend().value, 72.5f);
    EXPECT_EQ(session.player_statistics("2-3").chain_max().value, 9u);
}

TEST_F(GameAppTest, TheCursorsAreTheSkinsImagesAndFollowTheOptionsChoice) {
    start();
    EXPECT_FALSE(app->game_screen_system()->custom_cursors_enabled()) << "off until loading is over";
    struct Case {
        int kind;
        const char* resource;
    };
    for (bool chosen : {true, false}) {
        tolva::orx::g_custom_cursors.set(chosen);
        app->mCursorImages.fill(nullptr);
        app->set_cursors();
        for (const Case& c : {Case{0, "cursor/pointer"}, Case{1, "cursor/hand"}, Case{2, "cursor/dragging"},
                              Case{5, "cursor/aiming"}}) {
            ASSERT_NE(tolva::lyra::skin().image(c.resource), nullptr);
            EXPECT_EQ(app->mCursorImages[static_cast<std::size_t>(c.kind)], tolva::lyra::skin().image(c.resource))
                << c.resource;
        }
        EXPECT_EQ(app->game_screen_system()->custom_cursors_enabled(), chosen);
    }
}

// The configured playlist is read and its music starts with the game.
TEST_F(GameAppTest, TheConfiguredPlaylistIsLoadedAndPlaying) {
    test_support::write_file(folder / "Data" / "Music" / "playlist.txt", "one.ogg\r\ntwo.ogg\r\n");
    start();
    EXPECT_EQ(app->playlist().tracks(), (std::vector<std::string>{"one.ogg", "two.ogg"}));
    EXPECT_TRUE(app->playlist().is_playing());
}

TEST_F(GameAppTest, StatisticsAndProfilesAreWrittenAtExit) {
    start();
    app->profiles().add(std::make_shared<tolva::orx::core::Profile>("Ann"));
    app.reset();
    ASSERT_TRUE(fs::exists(tolva::orx::GameApp::statistics_file_path()));
    tolva::orx::core::Profiles reread;
    reread.set_file(profiles_file().c_str());
    EXPECT_TRUE(reread.exists("Ann"));
}

TEST_F(GameAppTest, FinishesOnlyWhenConfirmedOrWhenTheStartedStackIsEmpty) {
    start();
    EXPECT_FALSE(app->exit_requested()) << "the controller has not started yet";
    EXPECT_FALSE(app->game_screen_system()->controller_started());
    app->confirm_exit();
    EXPECT_TRUE(app->exit_requested());
}

TEST_F(GameAppTest, FocusLossAndGainLeaveTheApplicationActive) {
    start();
    app->OnLostFocus();
    EXPECT_FALSE(app->game_screen_system()->application_active());
    app->OnGotFocus();
    EXPECT_TRUE(app->game_screen_system()->application_active());
}

// ---- The program run

class FailingInit final : public TestGameApp {
public:
    void Init() override {
        GameApp::Init();
        throw std::runtime_error("The skin is broken");
    }
};

// The run itself: ends after a few passes of the main loop, by the player's confirmed exit or by
// an error out of the loop.
class EndingRun final : public TestGameApp {
public:
    explicit EndingRun(bool fails) : fails_(fails) {}
    bool RunUntilUpdated() override {
        GameApp::RunUntilUpdated();
        if (++passes_ < 3) return true;
        if (fails_) throw std::runtime_error("Lost in the loop");
        confirm_exit();
        return true;
    }

private:
    bool fails_;
    int passes_ = 0;
};

class ProgramRun : public GameAppTest {
protected:
    ProgramRun() {
        platform::set_url_launcher_for_tests([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.empty() ? std::string() : argv.back());
            return true;
        });
    }
    ~ProgramRun() override { platform::set_url_launcher_for_tests({}); }
    std::vector<std::string> launched;
    int run(std::function<std::unique_ptr<tolva::orx::GameApp>()> make) {
        tolva::orx::ProgramSetup setup;
        setup.program_folder = folder.string();
        setup.make_app = [&, make] {
            ++made;
            return make();
        };
        setup.before_app_destroyed = [this] { ++destroy_notices; };
        return tolva::orx::run_program(setup);
    }
    std::unique_ptr<tolva::orx::GameApp> with_desktop(std::unique_ptr<TestGameApp> made) {
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        made->SetWindowSystem(std::move(windows));
        return made;
    }
    int made = 0;
    int destroy_notices = 0;
};

// The game did not run: a script or launcher must not take the run for a success.
TEST_F(ProgramRun, MissingStartFileShowsTheCorruptionBoxAndEndsWithOne) {
    fs::remove(folder / "play.url");
    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<TestGameApp>()); }), 1);
    EXPECT_EQ(made, 0) << "no application is built";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok");
    EXPECT_EQ(boxes.shown()[0].text, tolva::orx::kCorruptInstallationText);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MessageIcon::Error);
    EXPECT_FALSE(fs::exists(user_file())) << "no game file touched";
}

TEST_F(ProgramRun, ExceptionOutOfConstructionIsReportedInOneBox) {
    EXPECT_EQ(run([]() -> std::unique_ptr<tolva::orx::GameApp> { throw std::runtime_error("No window today"); }),
              -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("No window today"), std::string::npos) << boxes.shown()[0].text;
    // The player reads the game's name over the message, never the name of a type in the code.
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok");
    EXPECT_EQ(boxes.shown()[0].text.find("std::"), std::string::npos) << boxes.shown()[0].text;
}

TEST_F(ProgramRun, AnErrorOfNoKnownTypeIsReportedUnderTheGamesName) {
    EXPECT_EQ(run([]() -> std::unique_ptr<tolva::orx::GameApp> { throw 42; }), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The game stopped on an unknown error.");
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok");
}

// An error at start is no run of the player's: none of the player's files is written, neither at
// the start nor when the application goes.
TEST_F(ProgramRun, ExceptionOutOfInitialisationIsReportedAndWritesNoneOfThePlayersFiles) {
    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<FailingInit>()); }), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("The skin is broken"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok");
    for (const std::string& file : {tolva::orx::GameApp::statistics_file_path(), profiles_file(), user_file(),
                                    platform::default_registry_path()}) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_EQ(destroy_notices, 1) << "told before the application went";
}

// After a normal run the start file's web address opens; after an error out of the run nothing
// opens, and the statistics, profiles and user settings are written all the same.
TEST_F(ProgramRun, OnlyANormalRunOpensTheStartFileAddressAndBothWriteTheFiles) {
    test_support::write_file(folder / "play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<EndingRun>(true)); }), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Lost in the loop"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_TRUE(launched.empty()) << "nothing opens after an error";
    for (const std::string& written : {tolva::orx::GameApp::statistics_file_path(), profiles_file(), user_file()}) {
        EXPECT_TRUE(fs::exists(written)) << written;
        fs::remove(written);
    }

    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<EndingRun>(false)); }), 0);
    EXPECT_EQ(launched, std::vector<std::string>{"https://example.org/play"});
    for (const std::string& written : {tolva::orx::GameApp::statistics_file_path(), profiles_file(), user_file()}) {
        EXPECT_TRUE(fs::exists(written)) << written;
    }
}

// ---- The window icon and the run's profile

constexpr std::uint32_t kIconBody = 0xFF2E7D32u;
constexpr std::uint32_t kIconMark = 0x80C62828u;  // half transparent: the alpha must come through

// The icon as the generator leaves it in the data folder, with one marked pixel at (5, 7).
void write_icon(const fs::path& folder) {
    ImageLib::Image image(48, 48);
    image.mBits.assign(48u * 48u, kIconBody);
    image.mBits[7 * 48 + 5] = kIconMark;
    fs::create_directories(folder / "data" / "images");
    ASSERT_TRUE(ImageLib::WritePNG((folder / "data" / "images" / "icon.png").string(), image));
}

// Lets every level of the log through, as a settings file beside the program does after the
// entry has closed the log.
void open_the_log() {
    std::istringstream settings("[!] +* [*] +*");
    tolva::parse_log_settings(settings);
}

// A run of one pass that notes the icon its main window shows and, when asked, its title.
class IconWatchingRun final : public TestGameApp {
public:
    IconWatchingRun(platform::ArgbPicture& seen, bool open_log, std::string* title = nullptr)
        : seen_(seen), open_log_(open_log), title_(title) {}
    void Init() override {
        if (open_log_) open_the_log();
        GameApp::Init();
    }
    bool RunUntilUpdated() override {
        GameApp::RunUntilUpdated();
        auto* windows = static_cast<app_test::FakeTimeDesktop*>(GetWindowSystem());
        if (auto record = windows->desktop().window(mMainWindow)) {
            seen_ = record->icon;
            if (title_ != nullptr) *title_ = record->title;
        }
        if (title_ != nullptr && mTitle != L"Zarvok Test") *title_ += " (the application's own title differs)";
        confirm_exit();
        return true;
    }

private:
    platform::ArgbPicture& seen_;
    bool open_log_;
    std::string* title_;
};

// The product name stands in until the skin is loaded; then the window is named by the skin's text.
TEST_F(ProgramRun, TheWindowIsNamedByTheSkinsWindowName) {
    platform::ArgbPicture seen;
    std::string title;
    EXPECT_EQ(run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, false, &title)); }), 0);
    EXPECT_EQ(title, "Zarvok Test");
}

// A language file without the window's name gives the game's own name, never the key.
TEST_F(ProgramRun, WithoutTheSkinsWindowNameTheWindowIsNamedZarvok) {
    std::string texts = test_support::read_file(folder / "Data" / "en.xml");
    texts.erase(texts.find("  <window_name>"), std::string("  <window_name>Zarvok Test</window_name>\r\n").size());
    test_support::write_file(folder / "Data" / "en.xml", texts);
    platform::ArgbPicture seen;
    std::string title;
    EXPECT_EQ(run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, false, &title)); }), 0);
    EXPECT_EQ(title.substr(0, title.find(" (the application's own title differs)")), "Zarvok");
}

TEST_F(ProgramRun, TheGeneratedIconIsOnTheMainWindow) {
    write_icon(folder);
    platform::ArgbPicture seen;
    EXPECT_EQ(run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, false)); }), 0);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(seen.width, 48);
    ASSERT_EQ(seen.height, 48);
    ASSERT_EQ(seen.pixels.size(), 48u * 48u);
    EXPECT_EQ(seen.pixels[7 * 48 + 5], kIconMark);
    EXPECT_EQ(seen.pixels[0], kIconBody);
}

// A screen-mode switch makes the main window anew; the new one shows the icon too.
TEST_F(GameAppTest, TheIconStaysWhenTheMainWindowIsMadeAgain) {
    write_icon(folder);
    start();
    ASSERT_TRUE(tolva::orx::set_program_icon(*app, tolva::orx::data_path_join(tolva::orx::kProgramIconFile)));
    const platform::WindowId first = app->mMainWindow;
    app->CreateMainWindow();
    ASSERT_NE(app->mMainWindow, first);
    const auto record = desktop->desktop().window(app->mMainWindow);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->icon.pixels.size(), 48u * 48u);
    EXPECT_EQ(record->icon.pixels[7 * 48 + 5], kIconMark);
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(ProgramRun, AMissingIconIsOneLogLineAndTheGameRunsWithout) {
    open_the_log();
    tolva::log_info.write("a run without its icon follows").apply(tolva::log_endl);
    ASSERT_FALSE(tolva::log_file_path().empty());
    const std::size_t log_before = test_support::read_file(tolva::log_file_path()).size();

    platform::ArgbPicture seen{1, 1, {0u}};
    EXPECT_EQ(run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, true)); }), 0);
    EXPECT_TRUE(boxes.shown().empty()) << "no error box";
    EXPECT_TRUE(seen.pixels.empty()) << "the desktop's own icon stays";
    const std::string logged = test_support::read_file(tolva::log_file_path()).substr(log_before);
    EXPECT_EQ(count_of(logged, "window icon"), 1u) << logged;
    EXPECT_NE(logged.find("data/images/icon.png"), std::string::npos) << logged;
}

// The engine's own trace (the display mode asked for, the loop's figures at its end) is for
// developers: it goes to the log, and the player's terminal keeps only the game's one-line notices.
TEST_F(ProgramRun, TheEnginesTraceGoesToTheLogAndNotToTheTerminal) {
    open_the_log();
    tolva::log_info.write("a traced run follows").apply(tolva::log_endl);
    ASSERT_FALSE(tolva::log_file_path().empty());
    const std::size_t log_before = test_support::read_file(tolva::log_file_path()).size();
    platform::ArgbPicture seen;
    ::testing::internal::CaptureStderr();
    const int result = run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, true)); });
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    const std::string logged = test_support::read_file(tolva::log_file_path()).substr(log_before);
    for (const char* line : {"Application requests  800 x  600", "Update Count  = "}) {
        EXPECT_EQ(terminal.find(line), std::string::npos) << terminal;
        EXPECT_NE(logged.find(line), std::string::npos) << logged;
    }
}

// The profile's entries are kept by the address of their names, so "Main" is found by its text.
const tolva::ProfileNode* child_named(const tolva::ProfileNode& node, const char* name) {
    for (const auto& [key, child] : node.children) {
        if (std::strcmp(key, name) == 0) return child.get();
    }
    return nullptr;
}

TEST_F(ProgramRun, TheWholeRunIsTheProfilesMainEntry) {
    const tolva::ProfileNode* before = child_named(tolva::this_thread_profile().root, "Main");
    const int runs_before = before != nullptr ? before->count : 0;
    platform::ArgbPicture seen;
    EXPECT_EQ(run([&] { return with_desktop(std::make_unique<IconWatchingRun>(seen, false)); }), 0);
    const tolva::ProfileNode* main_entry = child_named(tolva::this_thread_profile().root, "Main");
    ASSERT_NE(main_entry, nullptr);
    EXPECT_EQ(main_entry->count, runs_before + 1);
    EXPECT_NE(child_named(*main_entry, "App_Impl_::tick()"), nullptr) << "the shell's ticks are measured inside it";
}

}  // namespace
