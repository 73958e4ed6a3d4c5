// Developer edits through the game's own start-up: the application configuration's developer
// setting (the one that publishes the layout editor) lets a change made through the property
// window reach the per-user copy at exit and come back at the next start; without it nothing is
// written and "save all" leaves the change marked as unsaved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_app_fixture.hpp"
#include "lyra/config_files.hpp"
#include "lyra/property_files.hpp"
#include "lyra/shell/property_window.hpp"
#include "lyra/skin.hpp"

namespace {

using namespace game_test;
namespace fs = std::filesystem;

class DeveloperEdits : public GameAppTest {
protected:
    ~DeveloperEdits() override {
        app.reset();
        std::error_code ignored;
        fs::remove(tolva::lyra::config_file_paths(application_name).app_file, ignored);
    }
    void configure(bool developer) {
        const std::string file = tolva::lyra::config_file_paths(application_name).app_file;
        fs::create_directories(fs::path(file).parent_path());
        test_support::write_file(file, std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n  <app\n"
                                                   "    use_visual_property_holders=\"") +
                                           (developer ? "true" : "false") + "\"/>\n</root>\n");
    }
    void start_configured() {
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();
        app = make_app();
        app->set_application_name(application_name);
        app->Init();
    }
    // The play button's position as the main menu reads it from the skin.
    static std::string play_position() { return tolva::lyra::skin().get_string("menu/main/play", "position"); }
    static tolva::properties::Property* play_position_property() {
        tolva::lyra::LyraPropertyManager* texts = tolva::lyra::lang_property_manager();
        tolva::properties::PropertyNode* group = texts != nullptr ? texts->find_node("menu/main/play") : nullptr;
        return group != nullptr ? group->find_own("position") : nullptr;
    }

    // The application configuration lies beside the test program, which the test processes share
    // as they run side by side; a name of each test's own keeps its configuration from the others.
    const std::string application_name =
        std::string("zarvok_edits_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(DeveloperEdits, AnEditIsWrittenAtExitAndReadAtTheNextStartOnlyWithTheDeveloperSetting) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "with the developer setting" : "without it");
        configure(developer);
        start_configured();
        ASSERT_EQ(play_position(), "300,200");
        tolva::properties::Property* position = play_position_property();
        ASSERT_NE(position, nullptr) << "the skin's value is kept as a property";
        const std::string file = tolva::lyra::lang_property_manager()->file();
        const std::string edited = tolva::lyra::edited_property_file(file);
        fs::remove(edited);
        // The change as the property window makes it, then its "save all".
        tolva::lyra::property_window().set_property_value(position, "310,200");
        tolva::lyra::property_window().save_all();
        EXPECT_EQ(tolva::lyra::lang_property_manager()->modified(), !developer) << "a refused save stays unsaved";
        app.reset();

        EXPECT_FALSE(fs::exists(folder / file)) << "the data folder is never written";
        EXPECT_EQ(fs::exists(edited), developer) << edited;
        start_configured();
        EXPECT_EQ(play_position(), developer ? "310,200" : "300,200") << "at the next start";
        app.reset();
    }
}

// The editor's moves wait for the exit, as long as nothing asks to save before.
TEST_F(DeveloperEdits, AnEditLeftUnsavedIsWrittenWhenTheGameEnds) {
    configure(true);
    start_configured();
    ASSERT_EQ(play_position(), "300,200");
    ASSERT_NE(play_position_property(), nullptr);
    play_position_property()->set_value("320,210");
    const std::string edited = tolva::lyra::edited_property_file(tolva::lyra::lang_property_manager()->file());
    fs::remove(edited);
    app.reset();
    ASSERT_TRUE(fs::exists(edited));
    EXPECT_NE(test_support::read_file(edited).find("320,210"), std::string::npos) << test_support::read_file(edited);
    start_configured();
    EXPECT_EQ(play_position(), "320,210");
}

}  // namespace
