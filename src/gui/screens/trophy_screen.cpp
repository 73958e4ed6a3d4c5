// The trophy room: the tiles built from the player's medal counts and the best-results places.
#include "gui/screens/trophy_screen.hpp"

#include <memory>

#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/medals/medals.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

const char* const kTrophyNode = "menu/trophy-room";

tolva::lyra::ConfigValueReadOnly<bool> show_all_medals("debug/@show_all_medals", false);

namespace {

// The three whole-game medals have one grade only.
bool single_grade_medal(int medal) {
    return medal >= medal_index::game_complete && medal <= medal_index::game_complete_without_lost_life;
}

}  // namespace

TrophyScreen::TrophyScreen(ScreenSystem* system) : BasicScreen(system, kTrophyNode) {
    ok_button_ = std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kTrophyNode) + "/ok");
    ok_button_->set_on_click([this] { on_escape(); });

    core::Session& s = session();
    const auto profile = s.current_profile();
    const auto player = profile ? profile->property<core::CampaignPlayer>() : nullptr;
    const std::string name = profile ? profile->name() : std::string();
    const bool all = show_all_medals;

    for (int medal = 0; medal < medal_index::prize_place; ++medal) {
        // The room draws no second or third grade of a whole-game medal: a tile there would
        // answer a hover over the bare panel with a medal that does not exist.
        const int grades = single_grade_medal(medal) ? 1 : kMedalLevels;
        for (int grade = 0; grade < grades; ++grade) {
            int count = 0;
            if (all) {
                count = 2;
            } else if (player) {
                count = static_cast<int>(player->medal_wins({static_cast<unsigned>(medal), static_cast<unsigned>(grade)}));
            }
            tiles_.push_back(std::make_shared<TrophyRoomMedalControl>(control(), s, medal, grade, count));
        }
    }
    const std::vector<core::ResultEntry> best = s.shown_best_results(kMedalLevels);
    for (int place = 0; place < kMedalLevels; ++place) {
        const auto at = static_cast<std::size_t>(place);
        const bool held = profile && at < best.size() && best[at].player_name() == name;
        const int count = all || held ? 1 : 0;
        tiles_.push_back(std::make_shared<TrophyRoomMedalControl>(control(), s, medal_index::prize_place, place, count));
    }
}

TrophyScreen::~TrophyScreen() = default;

void TrophyScreen::on_escape() {
    screen_system()->pop_screen();
}

TrophyScreen* SessionControllerBase::create_trophy_screen() {
    return install(ScreenKind::trophy_room, std::make_unique<TrophyScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
