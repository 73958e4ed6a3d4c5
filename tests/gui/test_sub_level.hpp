// A test sub-level written to a data folder with the project's writers, and a desktop host that
// plays it and records what the creator hands to the desktop.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/campaign_player.hpp"
#include "core/folders.hpp"
#include "core/key_map.hpp"
#include "core/levels.hpp"
#include "gui/desktop/game_desktop_host.hpp"
#include "gui/desktop/way_files.hpp"
#include "gui_skin_fixture.hpp"
#include "playfield_scene.hpp"

namespace gui_test {

// The logic's own measure of a game's state: the bytes of its save.
inline std::string saved_bytes(tolva::orx::logic::Game& g) {
    // The stream writes into this buffer through a pointer, so the buffer is declared first and
    // outlives it. Two games can then be compared by comparing the returned strings.
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    // The header goes in before the game, so the returned bytes begin with it.
    out.write_header();
    g.save(out);
    return buffer.str();
}

// The sub-level's ways as drawn in the 1024-wide design space.
inline std::vector<tolva::orx::logic::WayDesc> test_ways() {
    // A single level line across the full width with a middle point at 512. It is the one way that
    // the settings below announce with a way count of 1.
    return {playfield_scene::way_along({{0, 128}, {512, 128}, {1024, 128}})};
}
// Also a level line, 768 long, set in by 128 from both sides of the 1024 width.
inline tolva::orx::logic::WayDesc test_contour() { return playfield_scene::way_along({{128, 640}, {896, 640}}); }

// The settings as flat key and value pairs, with no XML file read. The prefixes nest, so q +
// "@speed_forward" stands for sub-level/settings/way0_settings/speeds_sequences/@speed_forward.
// Values are text, and lists inside a value are separated by semicolons.
inline tolva::orx::core::KeyMap test_settings() {
    const std::string s = "sub-level/settings/";
    const std::string w = s + "way0_settings/";
    const std::string q = w + "speeds_sequences/";
    return tolva::orx::core::KeyMap{
        {s + "@storage", "3"}, {s + "@num_balls_for_bonus_min", "4"}, {s + "@num_balls_for_bonus_max", "8"},
        {s + "@num_balls_for_coin_min", "6"}, {s + "@num_balls_for_coin_max", "9"}, {s + "@num_conis_for_life", "5"},
        {s + "@num_balls_for_complete_level", "200"}, {s + "@time_block_shoot", "0.5"},
        {s + "sequence/@colors", "red;green;blue"}, {s + "bonus-manager/probability/@coin", "1"},
        {s + "contour_settings/@speed", "0;64;256"}, {s + "@num_ways", "1"},
        {w + "@sequences_size", "14"}, {w + "@sequences_uniformity", "2"}, {w + "@sequences_dtime", "8"},
        {w + "@path_roll_out", "64"}, {w + "@path_for_next_sequence", "128"}, {q + "@roll_out_braking", "-256"},
        {q + "@speed_roll_out", "128;128;384"}, {q + "@speed_roll_in", "0;384;512"}, {q + "@speed_forward", "0;32;256"},
        {q + "@speed_backward", "0;64;-256"}, {q + "@speed_go_back", "0;64;-320"},
        {q + "@speed_bonus_slowing", "0;16;256"}, {q + "@speed_bonus_go_back", "0;64;-384"},
        {q + "@speed_zarvok_region", "0;128;256"}};
}

// The way, contour and frame names here must match the files that TestDesktop's constructor
// writes. The sprite, the animated sprite and the portal pair have distinct positions, so a test
// can tell each one in what the desktop records. Both portal ends share the id "gate" and differ
// only in position.
inline tolva::orx::core::KeyMap test_graphics() {
    return tolva::orx::core::KeyMap{
        {"sub-level/settings/@background-image", "back.png"}, {"sub-level/settings/@desktop_lx", "800"},
        {"sub-level/settings/@desktop_ly", "600"}, {"sub-level/settings/way/@file", "ways/test.way"},
        {"sub-level/settings/contour/@file", "ways/test.contour"}, {"sub-level/settings/frame/@file", "frame.xml"},
        {"sub-level/settings/platform/@position_y", "540"}, {"sub-level/settings/platform/@limit_left", "50"},
        {"sub-level/settings/platform/@limit_right", "750"},
        {"sub-level/sprites/sprite0/@id", "tree.png"}, {"sub-level/sprites/sprite0/@position", "30,40"},
        {"sub-level/sprites/sprite0/@level", "2"},
        {"sub-level/animated_sprites/sprite0/@id", "fire"}, {"sub-level/animated_sprites/sprite0/@position", "5.5,6"},
        {"sub-level/portals/portal0/portal_first/@id", "gate"}, {"sub-level/portals/portal0/portal_first/@position", "1,2"},
        {"sub-level/portals/portal0/portal_second/@id", "gate"}, {"sub-level/portals/portal0/portal_second/@position", "3,4"}};
}

// The skin's background shift of the test.
inline constexpr int kShiftX = 14;
// Both shift constants repeat the offset written in the skin text below, so the three must be
// changed together.
inline constexpr int kShiftY = 10;
inline const char* kShiftSkin = "<menu><game><background_shift offset=\"14,10\"/></game></menu>";

// Stands in for the real desktop. Questions are answered from public fields that a test can set
// beforehand, and calls are counted or stored in other public fields for it to check afterwards.
// Nothing is drawn.
class TestDesktop : public tolva::orx::gui::GameDesktopHost {
public:
    // Writes the sub-level's files under `folder` and reads its descriptors back.
    explicit TestDesktop(const std::filesystem::path& folder) : folder_(folder) {
        // The folder must exist before the two files are written into it.
        std::filesystem::create_directories(folder / "ways");
        // EXPECT is used because GoogleTest's ASSERT macros cannot be used in a constructor; a
        // failed write is reported and construction goes on.
        EXPECT_TRUE(tolva::orx::gui::write_way_file((folder / "ways/test.way").string(), test_ways()));
        EXPECT_TRUE(tolva::orx::gui::write_contour_file((folder / "ways/test.contour").string(), test_contour()));
        // The frame file goes to the folder that core reports, not to the one passed in, so the
        // core folders must be set up before this object is made.
        const std::filesystem::path graphics = tolva::orx::core::graphics_settings_folder();
        std::filesystem::create_directories(graphics);
        // The frame's sprite has level 9 and the sub-level's own sprite level 2, so the two can be
        // told apart in the recorded list.
        test_support::write_file(graphics / "frame.xml",
                                 "<root><sub-level><sprites><sprite0 id=\"frame.png\" position=\"1,2\" level=\"9\"/></sprites></sub-level></root>");
        // Both descriptors are filled from the maps above, so current_sub_level is ready as soon
        // as construction ends.
        sub_level.settings().load(test_settings());
        EXPECT_TRUE(sub_level.graphics().load(test_graphics()));
    }

    // Gives out the public member itself, so changes made through the reference are seen by the
    // test and the other way round.
    tolva::orx::core::CampaignPlayer& player() override { return campaign; }
    const tolva::orx::core::SubLevelDescriptor& current_sub_level() override { return sub_level; }
    std::string data_path(const std::string& relative) override { return (folder_ / relative).string(); }
    bool saved_game_exists() override { return saved; }
    // Clears the flag as well as counting, so saved_game_exists answers false from then on, as it
    // would after a real removal.
    void remove_saved_game() override {
        saved = false;
        ++removed;
    }
    // Loads nothing: it counts the call and gives the answer the test chose, which is failure
    // unless load_result is set.
    bool load_game() override {
        ++loads;
        return load_result;
    }
    // The test campaign has a single stage, {0, 0}, so any other is refused.
    bool is_valid_stage(const tolva::orx::core::Stage& stage) override { return stage == tolva::orx::core::Stage(0, 0); }
    // The id counts from one and the stage from zero, so "1-1" means {0, 0}. For any other id the
    // caller's stage is left untouched.
    bool stage_of_sub_level(const std::string& id, tolva::orx::core::Stage& stage) override {
        if (id != "1-1") return false;
        stage = tolva::orx::core::Stage(0, 0);
        return true;
    }
    // As the real desktop, the level's pictures go with the renderers.
    void clear_renderers() override {
        // Whatever was recorded before this call is dropped, so the lists hold only what was
        // handed over since the last clear. The counters and the time mark are kept.
        ++renderer_clears;
        background.clear();
        sprites.clear();
        animated.clear();
        portals.clear();
    }
    void set_time_mark(float t) override { time_mark = t; }
    void pause_continued_game() override { ++pauses; }
    void on_object_added(const std::shared_ptr<tolva::orx::logic::Obj>&) override { ++added; }
    void on_object_changed(tolva::orx::logic::Obj*) override {}
    void on_game_action(const std::shared_ptr<tolva::orx::logic::GameAction>&) override {}
    // A fixed point, the middle of the 800 x 600 desktop given in the graphics map.
    tolva::orx::logic::Point cursor_position() override { return {400, 300}; }
    void set_background(const std::string& path) override { background = path; }
    void add_sprite(const tolva::orx::gui::SpritePlacement& s) override { sprites.push_back(s); }
    void add_animated_sprite(const tolva::orx::core::SubLevelAnimatedSpriteDescriptor& s) override { animated.push_back(s); }
    // Replaces the whole list, while the two sprite calls above add one item at a time.
    void set_portals(std::vector<tolva::orx::core::SubLevelPortalDescriptor> p) override { portals = std::move(p); }

    tolva::orx::core::CampaignPlayer campaign;
    tolva::orx::core::SubLevelDescriptor sub_level;
    bool saved = false;
    bool load_result = false;
    int removed = 0;
    int loads = 0;
    int added = 0;
    int renderer_clears = 0;
    int pauses = 0;
    // The negative start value lets a test see whether a mark was set, even a mark of 0.
    float time_mark = -1.0f;
    std::string background;
    std::vector<tolva::orx::gui::SpritePlacement> sprites;
    std::vector<tolva::orx::core::SubLevelAnimatedSpriteDescriptor> animated;
    std::vector<tolva::orx::core::SubLevelPortalDescriptor> portals;

private:
    // Kept so that data_path can turn the sub-level's relative file names into paths under the
    // test's own folder.
    std::filesystem::path folder_;
};

}  // namespace gui_test
