// Every text the game puts together while it runs, read over the generated folder through the
// program's own skin and language loading: a key the language file lacks comes back as the key
// itself, and the player would read "menu/bonuses/bomb" where "BOMB" belongs.
#include <memory>
#include <string>
#include <vector>

#include "base/files/text_convert.hpp"
#include "core/campaign_player.hpp"
#include "gui/desktop/lose_life_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/medals/medals.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/game_pause_screen.hpp"
#include "gui/screens/mission_failed_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "gui/support/skin_values.hpp"
#include "gui/support/tuning.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/config.hpp"
#include "lyra/skin.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;

// Checks the game's texts by three routes: the bonus names and word the logic uses, the medal
// tooltips composed from parts, and a fixed list of keys looked up directly. The fixture's helper
// turns a lookup into either the text or a fixed note, so a failed check prints something
// readable. The medal test doesn't use it: its strings are already put together, so it searches
// them for leftovers of a key or a placeholder.
class GameTextsTest : public InProgramSkins {
protected:
    // What the skin gives for the key, or a note that it gave the key back.
    static std::string resolved(const std::string& key) {
        const std::wstring text = tolva::lyra::skin().text(key);
        // A text spelled exactly like its own key would also count as missing.
        return text == tolva::widen(key) ? "(the key itself)" : tolva::narrow(text);
    }
};

TEST_F(GameTextsTest, TheLogicNamesEveryBonusKindAndSpellsTheBonusWordInTheLanguage) {
    // The expected word comes straight from the skin, while the game below gets its texts through
    // logic_skin_texts(); the two must agree.
    const std::string word = gui::bonus_word_letters(tolva::lyra::skin().text(logic::config::kBonusWordKey));
    EXPECT_NE(resolved(logic::config::kBonusWordKey), "(the key itself)");
    core::Levels levels("data/levels-xml");
    ASSERT_GT(levels.size(), 0u);
    logic::Game game(gui::logic_skin_texts());
    build_game(game, levels.get(0).get(0));
    std::string played;
    // Letters are joined in order across all words, so a missing, extra or swapped letter fails
    // the comparison.
    for (const auto& w : game.bonuses().words())
        for (const logic::WordLetter& l : w->letters()) played += l.letter;
    EXPECT_EQ(played, word) << "the HUD shows the word the letters fall from";

    // Declared after the game, so the bonuses are destroyed before it; the one built by hand is
    // given a pointer into the game.
    std::vector<std::shared_ptr<logic::BonusFall>> made;
    // Relies on the kinds being consecutive integers, both ends included; a kind numbered outside
    // this range needs its own entry.
    for (int kind = logic::bonus_kind::wild_ball; kind <= logic::bonus_kind::aiming_hit; ++kind) {
        // This kind is the only entry given, with chance 1, so the spawn has no other to pick.
        game.set_bonus_probabilities({{kind, 1.0f}});
        game.bonuses().spawn_bonus({400, 300});
        ASSERT_FALSE(game.bonuses().falling().empty()) << "kind " << kind;
        made.push_back(game.bonuses().falling().back());
    }
    // The game never drops this kind; built, it is named as the others are.
    made.push_back(std::make_shared<logic::BonusSequenceAcceleration>(&game.bonuses(), logic::Point(400, 300)));
    for (const auto& bonus : made) {
        EXPECT_FALSE(bonus->name().empty()) << "kind " << bonus->kind();
        // A slash is taken as the sign of an unresolved key, so no bonus name may contain one in
        // any language.
        EXPECT_EQ(bonus->name().find('/'), std::string::npos) << "kind " << bonus->kind() << " is named " << bonus->name();
        // The cast gives null for every other kind, so only falling letters are held against the
        // word.
        if (const auto* letter = dynamic_cast<const logic::BonusLetter*>(bonus.get())) {
            EXPECT_NE(word.find(letter->letter()), std::string::npos) << "a letter of another word falls: " << letter->letter();
        }
    }
}

TEST_F(GameTextsTest, EveryMedalTextOfTheTrophyRoomAndTheGameIsInTheLanguage) {
    const tolva::orx::core::CampaignPlayer player;
    const std::vector<std::string> best = {"Ann", "Bo", "Cy"};
    // 24 medals, 3 levels and won or not make 144 tooltips.
    for (int medal = 0; medal < 24; ++medal) {
        for (int level = 0; level < 3; ++level) {
            for (bool won : {false, true}) {
                const std::string text = tolva::narrow(gui::medal_tooltip_text(player, 0.0f, best, medal, level, won));
                EXPECT_FALSE(text.empty()) << gui::medal_name(medal) << level << (won ? " won" : "");
                // Looks for the key prefix, not a bare slash, so a text such as "3/5" passes.
                EXPECT_EQ(text.find("menu/"), std::string::npos) << text;
                // This also bars a literal percent sign from medal texts.
                EXPECT_EQ(text.find('%'), std::string::npos) << "a placeholder is left in " << text;
            }
        }
    }
}

TEST_F(GameTextsTest, ThePopUpsTheHudAndTheDialogsFindTheirTexts) {
    const std::string points = "menu/points/";
    // Node constants shared with the screens follow a rename there; the keys spelled out here must
    // be kept in step by hand.
    std::vector<std::string> keys = {"menu/window_name",
                                     points + "chain",
                                     points + "combo",
                                     points + "indirect",
                                     points + "sniper_shot",
                                     points + "high-speed",
                                     "menu/zarvok-back-home-word",
                                     std::string(gui::tuning::kInterfaceNode) + "/stage",
                                     std::string(gui::kStatsNode) + "/game-stage-complete",
                                     std::string(gui::kStatsNode) + "/game-stage",
                                     std::string(gui::kContinueSavedGameNode) + "/score",
                                     std::string(gui::kContinueSavedGameNode) + "/stage"};
    // Seven dialogs add two keys each to the twelve above, 26 in all.
    for (const char* dialog : {gui::kGameBreakNode, gui::kGamePauseNode, gui::kLoseLifeNode, gui::kMissionFailedNode,
                               gui::kContinueSavedGameNode, gui::kConfirmCloseGameNode, gui::kSelectGameModeNode}) {
        keys.push_back(std::string(dialog) + "/@title");
        keys.push_back(std::string(dialog) + "/@text");
    }
    // A missing key doesn't stop the loop, so one run lists them all.
    for (const std::string& key : keys) EXPECT_NE(resolved(key), "(the key itself)") << key;
}

}  // namespace
}  // namespace content_test
