// Every generated sub-level, as made and with each one of its graphics values taken out, on the
// game's own roads: the game creator starts it (or refuses it with a message that names the file
// and the value), a few frames are played, the autosave is written and continued. Whatever game
// the program saves, it loads.
#include <cstdio>
#include <regex>
#include <sstream>

#include "base/errors/exception.hpp"
#include "skin_fixture.hpp"
#include "core/campaign_player.hpp"
#include "core/folders.hpp"
#include "gui/desktop/autosave.hpp"
#include "gui/desktop/game_creator.hpp"
#include "test_support/temp_home.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;

// The desktop as the creator and the autosave see it, over one sub-level read from its files.
class LevelDesktop : public gui::GameDesktopHost {
public:
    LevelDesktop(const core::SubLevelDescriptor& sub_level, core::Stage stage) : sub_level_(sub_level) {
        player_.set_current_stage(stage);
    }

    core::CampaignPlayer& player() override { return player_; }
    const core::SubLevelDescriptor& current_sub_level() override { return sub_level_; }
    std::string data_path(const std::string& relative) override { return "data/" + relative; }
    bool saved_game_exists() override { return false; }
    void remove_saved_game() override {}
    bool load_game() override { return false; }
    bool is_valid_stage(const core::Stage&) override { return true; }
    bool stage_of_sub_level(const std::string&, core::Stage&) override { return false; }
    void clear_renderers() override {}
    void set_time_mark(float) override {}
    void pause_continued_game() override {}
    void on_object_added(const std::shared_ptr<logic::Obj>&) override {}
    void on_object_changed(logic::Obj*) override {}
    void on_game_action(const std::shared_ptr<logic::GameAction>&) override {}
    logic::Point cursor_position() override { return {400, 300}; }
    void set_background(const std::string&) override {}
    void add_sprite(const gui::SpritePlacement&) override {}
    void add_animated_sprite(const core::SubLevelAnimatedSpriteDescriptor&) override {}
    void set_portals(std::vector<core::SubLevelPortalDescriptor>) override {}

    core::CampaignPlayer player_;

private:
    const core::SubLevelDescriptor& sub_level_;
};

struct NoMedalFlights : gui::MedalStripHost {
    struct Resting : gui::RestingMedal {
        void set_count(int) override {}
        void increment_count() override {}
    };
    void add_flying_medal(int, int, float, float) override {}
    std::shared_ptr<gui::RestingMedal> add_resting_medal(int, int, float, float) override { return std::make_shared<Resting>(); }
    void play_game_sound(const std::string&) override {}
    core::CampaignPlayer* medal_player() override { return &player; }
    core::CampaignPlayer player;
};

// One desktop's game with the creator, strip and autosave the game screen gives it.
struct Table {
    LevelDesktop desktop;
    NoMedalFlights strip_host;
    gui::MedalStrip strip{strip_host};
    gui::SimpleGameCreator creator{desktop};
    gui::Autosave autosave{desktop, creator, strip};
    logic::Game game{7};

    Table(const core::SubLevelDescriptor& sub_level, core::Stage stage) : desktop(sub_level, stage) {}
};

std::string saved_bytes(logic::Game& game) {
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    out.write_header();
    game.save(out);
    return buffer.str();
}

// The graphics settings files keep one value to a line; a variant drops one such line.
std::vector<std::string> value_lines(const std::string& text) {
    static const std::regex value(R"(^\s*[a-z_-]+="[^"]*"\s*$)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, value)) lines.push_back(line);
    }
    return lines;
}

std::string without_line(const std::string& text, const std::string& line) {
    std::string out = text;
    out.erase(out.find(line + "\n"), line.size() + 1);
    return out;
}

class AutosaveLevelsTest : public InGeneratedSkin {
protected:
    void TearDown() override {
        tolva::lyra::app_config().clear();
        tolva::lyra::app_config().read_all_values();
        InGeneratedSkin::TearDown();
    }

    // Starts the sub-level, plays a few frames, saves and continues; a refusal at the start must
    // be a readable error. Returns that error's text, or "" when the game was saved and continued.
    static std::string start_play_save_continue(const core::SubLevelDescriptor& sub_level, core::Stage stage) {
        Table played(sub_level, stage);
        try {
            played.creator.start_game(played.game);
        } catch (const std::exception& refused) {
            EXPECT_NE(std::string(refused.what()), "");
            return refused.what();
        }
        for (int frame = 0; frame < 120; ++frame) {
            if (frame % 20 == 0) played.game.shoot();
            played.game.update(0.02f);
        }
        EXPECT_TRUE(played.autosave.save(played.game));
        Table continued(sub_level, core::Stage());
        continued.desktop.player_ = played.desktop.player_;
        EXPECT_TRUE(continued.autosave.load(continued.game));
        EXPECT_EQ(saved_bytes(continued.game), saved_bytes(played.game));
        return "";
    }
};

TEST_F(AutosaveLevelsTest, EverySubLevelAndEachWithOneGraphicsValueRemovedIsRefusedOrSavedAndContinued) {
    // The graphics settings are read from a copy, where one value at a time is taken out.
    const std::filesystem::path graphics = test_support::current_home().tmp() / "graphics";
    std::filesystem::create_directories(graphics);
    const std::filesystem::path made = core::graphics_settings_folder();
    std::filesystem::path source;
    for (const auto& entry : std::filesystem::directory_iterator("data/levels-xml")) {
        if (entry.is_directory() && entry.path().filename().string() == "graphicssettings") source = entry.path();
    }
    ASSERT_FALSE(source.empty()) << made;
    std::filesystem::copy(source, graphics, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    auto& store = tolva::lyra::app_config();
    tolva::lyra::config_set(store, "levels/@sublevels_graphics_settings_dir", graphics.string());
    store.read_all_values();
    ASSERT_EQ(core::graphics_settings_folder(), graphics.string());

    core::Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 3u);
    int saved = 0;
    int refused = 0;
    for (unsigned l = 1; l <= 3; ++l) {
        for (unsigned s = 1; s <= 4; ++s) {
            const std::string name = "level0" + std::to_string(l) + "_" + std::to_string(s);
            const std::string sub_level_file = "data/levels-xml/level0" + std::to_string(l) + "/" + name + ".xml";
            const std::filesystem::path graphics_file = graphics / ("graphics_" + name + ".xml");
            const std::string as_made = test_support::read_file(graphics_file);
            std::vector<std::string> variants = {""};
            for (const std::string& line : value_lines(as_made)) variants.push_back(line);
            ASSERT_GE(variants.size(), 10u) << graphics_file;
            for (const std::string& removed : variants) {
                SCOPED_TRACE(name + (removed.empty() ? " as made" : " without" + removed));
                test_support::write_file(graphics_file, removed.empty() ? as_made : without_line(as_made, removed));
                core::SubLevelDescriptor sub_level;
                if (!sub_level.load(sub_level_file)) {
                    // A frame file that cannot be read: the catalogue refuses the sub-level by name.
                    EXPECT_NE(removed.find("frame.xml"), std::string::npos);
                    ++refused;
                    continue;
                }
                const std::string error = start_play_save_continue(sub_level, core::Stage(l - 1, s - 1));
                if (error.empty()) {
                    ++saved;
                    continue;
                }
                ++refused;
                EXPECT_FALSE(removed.empty()) << error;
                if (removed.find("desktop_l") != std::string::npos) {
                    EXPECT_NE(error.find(graphics_file.string()), std::string::npos) << error;
                    EXPECT_NE(error.find(removed.substr(removed.find_first_not_of(' '), 10)), std::string::npos) << error;
                }
            }
            test_support::write_file(graphics_file, as_made);
        }
    }
    // Both roads were taken: most variants still play, the damaged sizes do not.
    EXPECT_GT(saved, 12);
    EXPECT_GT(refused, 24);
    std::printf("%d games saved and continued, %d sub-levels refused\n", saved, refused);
}

}  // namespace
}  // namespace content_test
