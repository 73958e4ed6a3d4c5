// What the tests of the generated data share: the folder the build generated (made the current
// folder while a test reads it, as the game does), the way files read back from their bytes, and
// a logic game built from one sub-level of the catalogue the way the game screen builds it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/streams/object_stream.hpp"
#include "core/levels.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/resource_manager.hpp"
#include "gui/desktop/way_files.hpp"
#include "logic/bonus.hpp"
#include "logic/game.hpp"
#include "logic/mission.hpp"
#include "logic/way.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace content_test {

namespace logic = tolva::orx::logic;
namespace core = tolva::orx::core;

inline constexpr float kDesignScale = 0.78125f;
inline constexpr float kShiftX = 14.0f;
inline constexpr float kShiftY = 10.0f;

inline std::filesystem::path content_dir() { return ZARVOK_CONTENT_DIR; }

// $ZARVOK_TEST_OUTPUT, else test-output/ in the folder the tests started in (fixed at the first
// call, which the fixture makes before it changes folder).
inline std::filesystem::path output_dir() {
    static const std::filesystem::path dir = [] {
        const char* chosen = std::getenv("ZARVOK_TEST_OUTPUT");
        const std::filesystem::path d = std::filesystem::absolute(chosen != nullptr && *chosen != 0 ? chosen : "test-output");
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The generated folder is the current folder while the test runs.
class InContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        output_dir();
        ASSERT_TRUE(std::filesystem::exists(content_dir() / "play.url")) << "the build did not generate " << content_dir();
        std::filesystem::current_path(content_dir());
        tolva::lyra::app_config().clear();
        tolva::lyra::app_config().read_all_values();
    }
    void TearDown() override { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

// The generated main skin read as the screens read it, over the generated resources.
class InContentFolderWithSkin : public InContentFolder {
protected:
    void SetUp() override {
        InContentFolder::SetUp();
        tolva::lyra::set_resources_xml_path("data/resources.xml");
        tolva::lyra::set_skin_language("en");
        tolva::lyra::set_skin_data_path("data/");
        app = std::make_unique<Lyra::LyraAppBase>();
        manager = std::make_unique<Lyra::ResourceManager>(app.get());
        skin = std::make_unique<tolva::lyra::Skin>(tolva::lyra::Skin::Kind::Main, manager.get(), "data/skin.xml", "data/en.xml");
    }
    void TearDown() override {
        skin.reset();
        manager.reset();
        app->CleanSharedImages();
        app.reset();
        InContentFolder::TearDown();
    }

    std::unique_ptr<Lyra::LyraAppBase> app;
    std::unique_ptr<Lyra::ResourceManager> manager;
    std::unique_ptr<tolva::lyra::Skin> skin;
};

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A way file (or, with `counted` false, a contour file) read by the game's own reader, so the
// generated files are held to exactly what the game accepts.
inline std::vector<logic::WayDesc> read_way_file(const std::string& path, bool counted) {
    if (counted) return tolva::orx::gui::read_way_file(path);
    return {tolva::orx::gui::read_contour_file(path)};
}

inline logic::Motion scaled(const tolva::math::Vector3<float>& m) {
    return logic::Motion(m.x * kDesignScale, m.y * kDesignScale, m.z * kDesignScale);
}

// Ways and speeds are in design units; the playfield picture sits at the background shift.
inline logic::WayDesc on_screen(logic::WayDesc d) {
    d.scale(kDesignScale, kDesignScale);
    d.translate(kShiftX, kShiftY);
    return d;
}

inline void build_game(logic::Game& game, const core::SubLevelDescriptor& sub_level) {
    const core::SubLevelSettings& s = sub_level.settings();
    const core::SubLevelGraphics& g = sub_level.graphics();
    logic::GameLevelSettings level;
    level.storage = static_cast<unsigned>(s.storage());
    level.bonus_range = {s.num_balls_for_bonus().first, s.num_balls_for_bonus().second};
    level.coin_range = {s.num_balls_for_coin().first, s.num_balls_for_coin().second};
    level.num_coins_for_life = s.num_conis_for_life();
    level.time_block_shoot = s.time_block_shoot();
    level.desktop_lx = g.desktop_lx();
    level.desktop_ly = g.desktop_ly();
    game.set_level_settings(level);
    game.set_level_colors(s.colors());
    std::vector<logic::BonusProbability> bonuses;
    for (const auto& [kind, probability] : s.bonus_probabilities()) bonuses.push_back({kind, probability});
    game.set_bonus_probabilities(bonuses);
    for (const logic::WayDesc& d : read_way_file("data/" + g.way_file(), true)) {
        auto way = std::make_shared<logic::Way>(on_screen(d));
        way->set_open_ended();
        game.add_way(way);
    }
    const std::vector<logic::WayDesc> contour = read_way_file("data/" + g.contour_file(), false);
    if (!contour.empty()) game.set_contour(std::make_shared<logic::Way>(on_screen(contour[0])));
    for (unsigned i = 0; i < s.ways_count(); ++i) {
        logic::WaySettings w = s.way(i);
        w.path_roll_out *= kDesignScale;
        w.path_for_next_sequence *= kDesignScale;
        w.roll_out_braking *= kDesignScale;
        for (logic::Motion* m : {&w.speed_roll_out, &w.speed_roll_in, &w.speed_forward, &w.speed_backward, &w.speed_go_back,
                                 &w.speed_bonus_slowing, &w.speed_bonus_go_back, &w.speed_zarvok_region})
            *m = scaled(*m);
        game.set_way_settings(i, w);
    }
    game.set_contour_speed(scaled(s.contour_speed()));
    game.set_mission(std::make_shared<logic::Mission>(s.num_balls_for_complete_level()));
    game.set_platform_limits(g.platform_position_y() + kShiftY, g.platform_limit_left(), g.platform_limit_right());
}

}  // namespace content_test
