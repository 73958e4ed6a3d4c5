// The start-up flow driven through the shell's tick: the logo sequence, then the loading screen,
// which loads "Common" in slices, reports a broken entry with its id and file, counts it as done
// and leaves with the cursors installed.
#include <gtest/gtest.h>

#include "game_app_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_bases.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/resource_manager.hpp"

namespace game_test {

class SessionFlow : public GameAppTest {
protected:
    tolva::orx::gui::ScreenSystem& screens() { return *app->game_screen_system(); }
};

}  // namespace game_test

namespace {

using namespace game_test;

TEST_F(SessionFlow, LogoThenLoadingWhichNeverHangsOnABrokenEntry) {
    testing::internal::CaptureStderr();
    start();
    EXPECT_FALSE(screens().controller_started());
    step();
    EXPECT_TRUE(screens().controller_started());
    EXPECT_TRUE(tolva::orx::gui::logo_screen_exists());

    tolva::orx::gui::LoadingScreen* loading = nullptr;
    ASSERT_TRUE(step_until([&] {
        auto* top = dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen());
        if (top != nullptr) loading = top;
        return loading != nullptr;
    })) << "the logo sequence ends in the loading screen";
    EXPECT_TRUE(tolva::orx::gui::logo_screen_exists()) << "kept until loading has finished";
    EXPECT_FALSE(app->exit_requested());

    const bool finished = step_until([&] { return loading->done(); });
    const std::string reported = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished) << "loading reaches its end";
    EXPECT_EQ(loading->failed_entries(), 1);
    EXPECT_NE(reported.find("Resource \"lost\" (data/gui/lost.png) of group \"Common\""), std::string::npos)
        << "reported with its id and file:\n" << reported;
    const tolva::lyra::ResourceManager& resources = *app->resource_manager();
    EXPECT_EQ(resources.loaded_count(), resources.total_count());
    EXPECT_NE(resources.FindImage("two").GetMemoryImage(), nullptr) << "the entry after the broken one loaded";

    ASSERT_TRUE(step_until([&] { return !screens().contains_screen(loading); })) << "it closes by itself";
    EXPECT_FALSE(tolva::orx::gui::logo_screen_exists()) << "the logo screen is destroyed after loading";
    EXPECT_TRUE(screens().custom_cursors_enabled() == false) << "image cursors follow the user setting (off)";
}

}  // namespace

namespace {

using namespace game_test;
using tolva::orx::gui::ConfirmCloseGameScreen;

class CloseRequest : public SessionFlow {};

TEST_F(CloseRequest, OnEachKindOfTopScreen) {
    app = make_app();
    EXPECT_TRUE(app->can_close()) << "no screen system yet: close at once";
    app->Init();
    ASSERT_TRUE(step_until([&] { return dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen()) != nullptr; }));
    // A full screen over the loading screen stands for any screen that is neither.
    tolva::orx::gui::BasicScreen other(&screens(), "menu/other");
    screens().push_screen(&other);
    step();
    ASSERT_EQ(screens().top_screen(), &other);
    const auto* logo = &other;

    // Over any screen but loading the close request asks.
    EXPECT_FALSE(app->can_close());
    step();
    auto* confirm = dynamic_cast<ConfirmCloseGameScreen*>(screens().top_screen());
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->is_modal());
    EXPECT_EQ(confirm->title().text(), L"Leave the game?");
    EXPECT_EQ(confirm->text().text(), L"Do you really want to quit?");

    // A second request while it is on top is ignored.
    EXPECT_FALSE(app->can_close());
    step();
    EXPECT_EQ(screens().top_screen(), confirm);
    EXPECT_EQ(screens().stack().size(), 3u) << "loading, the other screen, one confirmation";

    // Escape (cancel) only takes it away.
    confirm->on_escape();
    step();
    EXPECT_EQ(screens().top_screen(), logo);
    EXPECT_FALSE(app->exit_requested());

    // Asked again: a new dialog; Enter (ok) ends the program after the tick.
    EXPECT_FALSE(app->can_close());
    step();
    confirm = dynamic_cast<ConfirmCloseGameScreen*>(screens().top_screen());
    ASSERT_NE(confirm, nullptr);
    confirm->on_enter();
    EXPECT_TRUE(app->exit_requested());
}

// The keys reach the dialog through the shell's input queue and the screens' routing.
TEST_F(CloseRequest, EnterAndEscapeKeysAnswerTheConfirmation) {
    start();
    ASSERT_TRUE(step_until([&] { return dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen()) != nullptr; }));
    tolva::orx::gui::BasicScreen other(&screens(), "menu/other");
    screens().push_screen(&other);
    step();
    const auto key = [&](std::uintptr_t code) {
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kKeyDown, code, 0, 0});
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kKeyUp, code, 0, 0});
        step();
        step();
    };
    EXPECT_FALSE(app->can_close());
    step();
    ASSERT_NE(dynamic_cast<ConfirmCloseGameScreen*>(screens().top_screen()), nullptr);
    key(27);
    EXPECT_EQ(screens().top_screen(), &other) << "Escape cancels";
    EXPECT_FALSE(app->exit_requested());
    EXPECT_FALSE(app->can_close());
    step();
    ASSERT_NE(dynamic_cast<ConfirmCloseGameScreen*>(screens().top_screen()), nullptr);
    key(13);
    EXPECT_EQ(screens().top_screen(), &other) << "Enter confirms and the dialog is gone";
    EXPECT_TRUE(app->exit_requested());
}

TEST_F(CloseRequest, WhileLoadingClosesAtOnce) {
    start();
    ASSERT_TRUE(step_until([&] { return dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen()) != nullptr; }));
    EXPECT_TRUE(app->can_close());
}

}  // namespace
