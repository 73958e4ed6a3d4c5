// en.xml: the window title, the bonus word and bonus names, the points and medal texts, and every
// text the skin builder gathered for the screens (buttons, dialogs, tables, help and credits).
#include "medal_goals.hpp"
#include "parts.hpp"
#include "pictures.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

void write_texts(Output& out, XmlAttributes& texts) {
    auto put = [&texts](const std::string& key, const std::string& value) {
        const std::size_t at = key.find("/@");
        if (at == std::string::npos) texts.emplace_back("menu/" + key, "", value);
        else texts.emplace_back("menu/" + key.substr(0, at), key.substr(at + 2), value);
    };
    put("window_name", "Zarvok");
    put("bonus_word", kBonusWord);
    const std::vector<std::pair<const char*, const char*>> bonuses = {
        {"wild_ball", "WILD BALL"}, {"slowing", "SLOW DOWN"}, {"go_back", "BACK UP"}, {"stop", "STOP"},
        {"bomb", "BOMB"}, {"lightning", "LIGHTNING"}, {"ColorBomb", "COLOUR BOMB"}, {"PullIn", "PULL IN"},
        {"Intensifier", "POWER UP"}, {"Progress", "PROGRESS"}, {"aiming_hit", "AIMED SHOT"},
        {"SequenceAcceleration", "SPEED UP"}};
    for (const auto& [key, value] : bonuses) put(std::string("bonuses/") + key, value);
    const std::vector<std::pair<const char*, const char*>> points = {
        // The game adds " x" and the count (or " +" and the bonus) to each of these words.
        {"chain", "Chain"}, {"combo", "Combo"}, {"indirect", "Bank shot"}, {"sniper_shot", "Sniper!"},
        {"high-speed", "Speed bonus"}};
    for (const auto& [key, value] : points) put(std::string("points/") + key, value);
    put("zarvok-back-home-word", "HOME!");
    for (int m = 0; m < 24; ++m) {
        for (int level = 0; level < 3; ++level) {
            const std::string node = std::string("trophy-room/medals/") + kMedalNames[m] + std::to_string(level);
            put(node + "/@exist", medal_text_earned(m, level));
            put(node + "/@not_exist", medal_text_to_earn(m, level));
            // Shown while the kept count has met no goal.
            if (medal_goal(m).kept_from_first_goal) {
                put(node + "/@exist_unmet", medal_text_earned(m, level, false));
                put(node + "/@not_exist_unmet", medal_text_to_earn(m, level, false));
            }
        }
    }
    put("campaign/sublevel-button/tooltip/text", "Click to play this stage");
    put("mission-complete/tooltip/text", "Your result beside the best one");
    put("trophy-room/tooltip/text", "Earn medals as you play");
    out.write_xml("data/en.xml", texts);
}

}  // namespace zarvok_content
