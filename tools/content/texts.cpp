// en.xml: the window title, the bonus word and bonus names, the points and medal texts, and every
// text the skin builder gathered for the screens (buttons, dialogs, tables, help and credits).
#include "parts.hpp"
#include "pictures.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

namespace {

struct MedalText {
    const char* exist;
    const char* not_exist;
};

// What each medal says once earned and while still to earn; %count% (and for play time %time% and
// %curtime% in minutes, for the prize place %name%) is filled in by the game.
MedalText medal_text(int m) {
    static const MedalText texts[24] = {
        {"Burst %count% red balls", "Burst %count% red balls to earn this"},
        {"Burst %count% grey balls", "Burst %count% grey balls to earn this"},
        {"Burst %count% white balls", "Burst %count% white balls to earn this"},
        {"Made a chain of %count%", "Make a chain of %count% bursts"},
        {"Knocked %count% red heads", "Knock a zarvok's head with red %count% times"},
        {"Knocked %count% grey heads", "Knock a zarvok's head with grey %count% times"},
        {"Knocked %count% white heads", "Knock a zarvok's head with white %count% times"},
        {"%count% grey sniper shots", "Make %count% grey sniper shots"},
        {"%count% red sniper shots", "Make %count% red sniper shots"},
        {"%count% white sniper shots", "Make %count% white sniper shots"},
        {"%count% bank shots", "Make %count% bank shots"},
        {"A combo of %count%", "Make a combo of %count%"},
        {"Found %count% jewels", "Find %count% jewels"},
        {"%count% zarvoks in one stage", "Destroy %count% zarvoks in one stage"},
        {"%count% zarvoks destroyed", "Destroy %count% zarvoks in all"},
        {"Sent %count% zarvoks home", "Send %count% zarvoks back home"},
        {"Played %time% minutes", "Play %time% minutes (now %curtime%)"},
        {"Completed %count% stages", "Complete %count% stages"},
        {"Caught %count% bonuses", "Catch %count% bonuses"},
        {"%count% quick stages", "Finish %count% stages quickly"},
        {"Finished the game!", "Finish the whole game"},
        {"Finished without continues", "Finish the game without continues"},
        {"Finished without losing a life", "Finish the game without losing a life"},
        {"Best results: place of %name%", "Reach the best results"}};
    return texts[m];
}

}  // namespace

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
            put(node + "/@exist", medal_text(m).exist);
            put(node + "/@not_exist", medal_text(m).not_exist);
        }
    }
    put("campaign/sublevel-button/tooltip/text", "Click to play this stage");
    put("mission-complete/tooltip/text", "Your result beside the best one");
    put("trophy-room/tooltip/text", "Earn medals as you play");
    out.write_xml("data/en.xml", texts);
}

}  // namespace zarvok_content
