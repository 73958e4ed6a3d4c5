// The start-up flow driven through the shell's tick: the logo sequence, then the loading screen,
// which loads "Common" in slices and leaves with the cursors installed; a picture it cannot read
// ends the start, named with its id and file.
#include <gtest/gtest.h>

#include <map>

#include "game_app_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/app/program_entry.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_bases.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/config_store.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/resource_manager.hpp"
#include "menu_driver.hpp"

namespace game_test {

class SessionFlow : public GameAppTest {
protected:
    tolva::orx::gui::ScreenSystem& screens() { return *app->game_screen_system(); }
};

}  // namespace game_test

namespace {

using namespace game_test;

// The fixture's "Common" group with one more entry before its picture "two".
void AddToCommonBeforeTwo(const std::filesystem::path& folder, const std::string& entry) {
    std::string manifest = test_support::read_file(folder / "data" / "resources.xml");
    manifest.insert(manifest.find("<Image path=\"data/gui/two.png\" id=\"two\"/>"), entry);
    test_support::write_file(folder / "data" / "resources.xml", manifest);
}

TEST_F(SessionFlow, LogoThenLoadingThenTheScreensWithTheCursors) {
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

    ASSERT_TRUE(step_until([&] { return loading->done(); })) << "loading reaches its end";
    EXPECT_EQ(loading->failed_entries(), 0);
    const tolva::lyra::ResourceManager& resources = *app->resource_manager();
    EXPECT_EQ(resources.loaded_count(), resources.total_count());
    EXPECT_NE(resources.FindImage("two").GetMemoryImage(), nullptr) << "the group's last picture loaded";

    ASSERT_TRUE(step_until([&] { return !screens().contains_screen(loading); })) << "it closes by itself";
    EXPECT_FALSE(tolva::orx::gui::logo_screen_exists()) << "the logo screen is destroyed after loading";
    EXPECT_TRUE(screens().custom_cursors_enabled() == false) << "image cursors follow the user setting (off)";
}

// The menus drawn with a hole where a picture goes would be a game drawn over whatever the screen
// held: the start ends there, as one whose first group fails does.
TEST_F(SessionFlow, LoadingEndsTheStartOnAPictureThatCannotBeRead) {
    const std::string whole = test_support::read_file(folder / "data" / "gui" / "one.png");
    test_support::write_file(folder / "data" / "gui" / "cut.png", whole.substr(0, 30));
    AddToCommonBeforeTwo(folder, "<Image path=\"data/gui/cut.png\" id=\"cut\"/>");
    start();
    std::string said;
    try {
        step_until([] { return false; });
    } catch (const tolva::orx::StartFailure& failure) {
        said = failure.what();
    }
    const std::string file = std::filesystem::absolute(folder / "data" / "gui" / "cut.png").string();
    EXPECT_EQ(said.rfind("the game's data is damaged: " + file + ": cannot be loaded (", 0), 0u) << said;
    EXPECT_NE(said.find("); please reinstall the game"), std::string::npos) << said;
    EXPECT_EQ(app->resource_manager()->FindImage("two").GetMemoryImage(), nullptr) << "loading went on past it";
}

// A "Common" group of seven pictures and a 70-pixel progress bar; without closing by itself the
// loading screen shows its continue button only once all seven are in.
TEST_F(SessionFlow, TheBarGrowsWithTheLoadedShareAndTheContinueButtonWaitsForTheLast) {
    write_picture(folder / "data" / "gui" / "bar.png", 70, 8);
    // Init gains the bar; Common holds five pictures besides the main menu's two.
    std::string manifest = test_support::read_file(folder / "data" / "resources.xml");
    manifest.insert(manifest.find("</Resources>"), "<Image path=\"data/gui/bar.png\" id=\"menu/loading/progress\"/>");
    const std::size_t common = manifest.find("<Resources id=\"Common\">") + std::string("<Resources id=\"Common\">").size();
    std::string pictures;
    for (int i = 0; i < 5; ++i) pictures += "<Image path=\"data/gui/one.png\" id=\"c" + std::to_string(i) + "\"/>";
    manifest.replace(common, manifest.find(kMenuTestResources) - common, pictures);
    test_support::write_file(folder / "data" / "resources.xml", manifest);
    std::string skin = test_support::read_file(folder / "data" / "Skin.xml");
    skin.insert(skin.rfind("</menu>"), "    <loading dimensions=\"800,600\"><progress position=\"100,500\"/>"
                                       "<continue position=\"300,540\" dimensions=\"200,40\"/></loading>\r\n");
    test_support::write_file(folder / "data" / "Skin.xml", skin);

    start();
    tolva::lyra::config_set(tolva::lyra::app_config(), "loading_screen/@close_auto", false);
    // A slice of no time loads one entry per update.
    tolva::lyra::config_set(tolva::lyra::app_config(), "loading_screen/@loading_tick", 0u);
    tolva::lyra::app_config().read_all_values();
    tolva::orx::gui::LoadingScreen* loading = nullptr;
    ASSERT_TRUE(step_until([&] {
        loading = dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen());
        return loading != nullptr;
    }));
    const tolva::lyra::ResourceManager& resources = *app->resource_manager();
    ASSERT_EQ(resources.total_count(), 7);

    std::map<int, int> width_at;  // the bar's width by the count of pictures loaded, below seven
    while (!loading->done()) {
        ASSERT_LT(width_at.size() + 1, 50u) << "loading never ends";
        const int loaded = resources.loaded_count();
        if (loaded < 7) width_at[loaded] = loading->progress_bar()->dimensions().width;
        EXPECT_FALSE(loading->continue_button()->is_visible()) << loaded << " of 7 loaded";
        step();
    }
    // One picture an update: every count from the first update on is seen, each at loaded x 70 / 7.
    EXPECT_EQ(width_at.count(3), 1u);
    for (const auto& [loaded, width] : width_at) EXPECT_EQ(width, loaded * 70 / 7) << loaded << " of 7 loaded";
    EXPECT_EQ(loading->progress_bar()->dimensions().width, 70);
    EXPECT_EQ(loading->progress_bar()->dimensions().height, 8);

    // Loaded, it stays until the player goes on.
    for (int i = 0; i < 20; ++i) step();
    ASSERT_TRUE(screens().contains_screen(loading));
    EXPECT_TRUE(loading->continue_button()->is_visible());
    MenuDriver driver(*app, desktop->desktop(), screens());
    ASSERT_TRUE(driver.press("continue"));
    EXPECT_TRUE(step_until([&] { return !screens().contains_screen(loading); })) << "the continue button leaves";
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
