// The campaign map: a button per level and per sub-level showing what the player has opened,
// which sub-level records the player holds and where the player stands; the player picks where
// to start (a level in the campaign, any sub-level in the single game) and starts the game there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "gui/flow/screen_bases.hpp"
#include "lyra/config_value.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
}

namespace tolva::orx::core {
class CampaignPlayer;
}

namespace tolva::orx::gui {

class LevelButton;
class SubLevelButton;

extern const char* const kCampaignNode;  // "menu/campaign"

// A developer switch: every level open and every sub-level record counted as used.
extern tolva::lyra::ConfigValueReadOnly<bool> open_all_levels;

// The skin nodes of the buttons: ".../level-button/stage<i>" and ".../sublevel-button/stage<i>-<j>".
std::string level_button_node(unsigned level);
std::string sub_level_button_node(unsigned level, unsigned sub_level);

class CampaignScreen final : public BasicScreen {
public:
    // start_at_once: the next time the screen reaches the top it pushes the game screen at once.
    // continuation: the map shows the progress and only the current stage can be started.
    CampaignScreen(ScreenSystem* system, bool start_at_once, bool continuation);
    ~CampaignScreen() override;

    void on_enter_top() override;
    void update() override;
    // The map stands still; its buttons mark where their pictures and animations change.
    bool draws_only_when_marked() const override { return true; }
    void on_escape() override;
    void draw(Lyra::Graphics* graphics) override;

    void start_game();
    void show_statistics();
    void on_level_clicked(unsigned level);
    void on_sub_level_clicked(unsigned level, unsigned sub_level);

    const core::Stage& selected_stage() const { return selected_; }
    bool in_continuation() const { return continuation_; }
    const std::vector<std::shared_ptr<LevelButton>>& level_buttons() const { return level_buttons_; }
    const std::vector<std::vector<std::shared_ptr<SubLevelButton>>>& sub_level_buttons() const { return sub_level_buttons_; }
    lyra::ImageTextPushButton* start_button() const { return start_button_.get(); }
    lyra::ImageTextPushButton* back_button() const { return back_button_.get(); }
    lyra::ImageTextPushButton* stats_button() const { return stats_button_.get(); }

private:
    core::CampaignPlayer& player() const;
    std::string player_name() const;
    const std::string& sub_level_id(unsigned level, unsigned sub_level) const;
    void refresh();
    void select_level(unsigned level);
    void select_sub_level(unsigned level, unsigned sub_level);
    void update_shine();
    bool is_record(unsigned level, unsigned sub_level) const;
    void set_sub_level_tooltip(unsigned level, unsigned sub_level, bool shown);
    void push_game_screen();

    bool start_at_once_;
    bool continuation_;
    std::unique_ptr<lyra::ImageTextPushButton> start_button_;
    std::unique_ptr<lyra::ImageTextPushButton> back_button_;
    std::unique_ptr<lyra::ImageTextPushButton> stats_button_;
    std::vector<std::shared_ptr<LevelButton>> level_buttons_;
    std::vector<std::vector<std::shared_ptr<SubLevelButton>>> sub_level_buttons_;
    std::vector<std::vector<std::string>> sub_level_ids_;
    core::Stage selected_;
};

}  // namespace tolva::orx::gui
