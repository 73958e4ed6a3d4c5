// A player whose every record the game shows is at its widest, for the tests that check a text
// still fits with the largest numbers and the longest name the game keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "gui/medals/medals.hpp"
#include "gui/screens/new_player_screen.hpp"

namespace content_test {

// As long a name as the new player screen takes, in wide letters.
inline std::string widest_player_name() {
    return std::string(tolva::orx::gui::NewPlayerScreen::kMaxNameLength, 'W');
}

// Makes that player the session's current one, holding every prize place, with five digits in
// every count, best and time; false when the session's results cannot be cleared.
inline bool keep_widest_records(tolva::orx::core::Profiles& profiles,
                                tolva::orx::core::SingleSession& session) {
    namespace gui = tolva::orx::gui;
    namespace core = tolva::orx::core;
    const std::string widest_name = widest_player_name();
    constexpr std::uint32_t kWidest = 99999;
    if (!session.clear_results()) return false;
    for (int place = 0; place < gui::kMedalLevels; ++place)
        session.add_result({widest_name, std::make_shared<core::ScoreLevelResult>(60000, core::Stage(2, 3))});
    auto profile = std::make_shared<core::Profile>(widest_name);
    profiles.add(profile);
    session.set_current_profile(profile);
    core::CampaignPlayer& player = *profile->property<core::CampaignPlayer>();
    for (unsigned medal = 0; medal < gui::kMedalCount; ++medal) player.raise_medal_best(medal, kWidest);
    for (unsigned grade = 0; grade < gui::kMedalLevels; ++grade) player.raise_quick_best(grade, kWidest);
    player.raise_best_session_time(kWidest * 60.0f);
    session.add_session_time(kWidest * 60.0f);
    return true;
}

}  // namespace content_test
