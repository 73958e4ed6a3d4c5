// A test skin for the in-game view: a data folder in a fresh current folder, a main skin read from
// the XML the test gives, and a recording medal-strip host.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "../lyra/skin_fixture.hpp"
#include "core/campaign_player.hpp"
#include "gui/medals/medals.hpp"
#include "lyra/skin_settings.hpp"

namespace gui_test {

// Gives a test a skin built from its own XML: Skin writes the files into the data folder, points
// the skin settings at them by relative path, and only then creates the skin.
class WithSkin : public skin_test::InDataFolder {
protected:
    void Skin(const std::string& xml) {
        Write("data/skin.xml", xml);
        // A language file the test wrote before calling Skin is kept; otherwise an empty menu
        // stands in.
        if (!std::filesystem::exists(folder_ / "data/en.xml")) Write("data/en.xml", "<menu/>");
        tolva::lyra::set_skin_xml_path("data/skin.xml");
        tolva::lyra::set_skin_language("en");
        tolva::lyra::set_skin_language_xml_path("data/en.xml");
        tolva::lyra::set_skin_data_path("data");
        tolva::lyra::create_skin(resources.get());
    }
};

// Counting starts at 1, so one increment_count gives 2, while set_count overwrites whatever was
// there.
struct RecordedResting : tolva::orx::gui::RestingMedal {
    int count = 1;
    void set_count(int c) override { count = c; }
    void increment_count() override { ++count; }
};

// Medal calls are recorded, not drawn. Each resting medal is shared with the caller, so a test can
// read later count changes through resting.
struct StripHost : tolva::orx::gui::MedalStripHost {
    std::vector<std::tuple<int, int, float, float>> flights;
    std::vector<std::shared_ptr<RecordedResting>> resting;
    std::vector<std::string> sounds;
    tolva::orx::core::CampaignPlayer player;

    void add_flying_medal(int medal, int level, float x, float y) override { flights.emplace_back(medal, level, x, y); }
    std::shared_ptr<tolva::orx::gui::RestingMedal> add_resting_medal(int, int, float, float) override {
        resting.push_back(std::make_shared<RecordedResting>());
        return resting.back();
    }
    void play_game_sound(const std::string& name) override { sounds.push_back(name); }
    tolva::orx::core::CampaignPlayer* medal_player() override { return &player; }
};

}  // namespace gui_test
