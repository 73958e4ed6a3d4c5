// The game application's start-up and exit: first-run user settings, 3D written off when the
// device has none, a damaged statistics file, the files written at exit, the finish test, and the
// program run's start file check and exception guard.
#include "gui/game_app.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/profile.hpp"
#include "gui/data_path.hpp"
#include "gui/game_settings.hpp"
#include "gui/program_entry.hpp"
#include "gui/screen_system.hpp"
#include "gui/modal_screen_with_text.hpp"
#include "gui/session_controller.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/open_url.hpp"
#include "platform/paths.hpp"
#include "game_app_fixture.hpp"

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

TEST_F(ProgramRun, MissingStartFileShowsTheCorruptionBoxAndEndsWithZero) {
    fs::remove(folder / "play.url");
    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<TestGameApp>()); }), 0);
    EXPECT_EQ(made, 0) << "no application is built";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].text, tolva::orx::kCorruptInstallationText);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MessageIcon::Error);
    EXPECT_FALSE(fs::exists(user_file())) << "no game file touched";
}

TEST_F(ProgramRun, ExceptionOutOfConstructionIsReportedInOneBox) {
    EXPECT_EQ(run([]() -> std::unique_ptr<tolva::orx::GameApp> { throw std::runtime_error("No window today"); }),
              -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("No window today"), std::string::npos) << boxes.shown()[0].text;
}

TEST_F(ProgramRun, ExceptionOutOfInitialisationIsReportedAndTheFilesAreStillWritten) {
    EXPECT_EQ(run([this] { return with_desktop(std::make_unique<FailingInit>()); }), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("The skin is broken"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_TRUE(fs::exists(tolva::orx::GameApp::statistics_file_path()));
    EXPECT_TRUE(fs::exists(profiles_file()));
    EXPECT_TRUE(fs::exists(user_file()));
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

}  // namespace
