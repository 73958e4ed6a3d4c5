// The generated skin read through the framework's own skin, as the screens read it: every number
// a screen requires reads without a default, every "X/font" resolves both by its node's id and as
// a font id, every image id the screens take is loaded, and the language texts come through the
// skin's own lookups (attribute keys from the language file).
#include <cwctype>

#include "skin_fixture.hpp"

namespace content_test {
namespace {

using SkinResolveTest = InGeneratedSkin;

TEST_F(SkinResolveTest, TheScreensReadTheirNumbersFontsPicturesAndTextsThroughTheSkin) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    // Numbers read without a default throw when missing: each of these must read.
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"menu/help", "static_effects_size"}, {"menu/help", "movable_effects_size"},
        {"menu/help/static_effect0", "play_time"}, {"menu/help/movable_effect0", "speed_y"},
        {"menu/game/medals/game-screen", "num_at_row"}, {"menu/game/platform_lightnings", "num_lightnings"},
        {"menu/game/platform_lightnings", "dtime_min"}, {"menu/game/platform_lightnings/lightning0", "time"},
        {"menu/main/publisher", "scale"}, {"menu/mission-complete/table", "string_height"},
        {"menu/mission-complete/table", "column2"}, {"menu/best-results/default/player10", "score"},
        {"menu/trophy-room/medals/appearance_in_game", "dtime_effect"},
        {"menu/campaign/sublevel-button/stage2-3/animation", "play_time"}};
    for (const auto& [node, attribute] : numbers) EXPECT_NO_THROW(skin->get_float(node, attribute)) << node << "/@" << attribute;
    EXPECT_EQ(skin->get_int("menu/help", "static_effects_size"), 2);
    EXPECT_EQ(skin->offset("menu/game/background_shift").x, 14);
    EXPECT_EQ(skin->offset("menu/game/background_shift").y, 10);
    EXPECT_EQ(skin->dimensions("menu/game").width, 800);
    EXPECT_EQ(skin->position("menu/main/play").y, 238);
    EXPECT_EQ(common->get_int("menu/trophy-room/tooltip/border", "left"), 8);
    for (const char* node : {"menu/main/welcome/font", "menu/main/publisher_text/font", "menu/game/medals/font",
                             "menu/game/interface/word/font", "menu/buttons/big/font", "menu/dialogs/small/title/font",
                             "menu/select-player/list-box/font", "menu/new-player/edit/font", "menu/trophy-room/tooltip/font"}) {
        EXPECT_NE(skin->font_by_id(node), nullptr) << node;
        EXPECT_NE(skin->font(node), nullptr) << node;
    }
    for (const char* id : {"cursor/pointer", "ball-red", "platform", "menu/main/play/normal", "menu/buttons/small/disabled",
                           "menu/game/medals/prize_place0", "menu/options/music/thumb", "menu/dialogs/medium/background"})
        EXPECT_NE(skin->image(id), nullptr) << id;
    EXPECT_EQ(skin->text("menu/window_name"), L"Zarvok");
    EXPECT_EQ(skin->text("menu/main/@publisher_text"), L"Made with care by the Zarvok team");
    EXPECT_EQ(skin->text("menu/lose-life/@title"), L"Oops!");
    EXPECT_EQ(skin->text("menu/main/welcome", {{L"%name%", L"Ada"}}), L"Welcome, Ada!");
    EXPECT_TRUE(skin->text_exists("menu/trophy-room/medals/play_time2/@not_exist"));
}

// The in-game dialogs, the statistics page and the best-results table find their words, fonts and
// table layout.
TEST_F(SkinResolveTest, TheInGameMenusStatisticsAndBestResultsResolve) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    for (const char* dialog : {"menu/game-break", "menu/game-pause", "menu/lose-life", "menu/mission-failed",
                               "menu/confirm-remove-results"}) {
        const std::string type = skin->get_string(dialog, "type");
        EXPECT_NE(skin->font_by_id("menu/dialogs/" + type + "/title/font"), nullptr) << dialog;
        EXPECT_TRUE(skin->text_exists(std::string(dialog) + "/@title")) << dialog;
        EXPECT_TRUE(skin->text_exists(std::string(dialog) + "/@text")) << dialog;
    }
    for (const char* node : {"menu/mission-complete/game-stage/font", "menu/mission-complete/titles/font",
                             "menu/mission-complete/table/font", "menu/best-results/name/font",
                             "menu/best-results/score/font"})
        EXPECT_NE(skin->font_by_id(node), nullptr) << node;
    for (const char* attribute : {"string_height", "column1", "column2", "tooltip_width"})
        EXPECT_GT(skin->get_int("menu/mission-complete/table", attribute), 0) << attribute;
    EXPECT_EQ(skin->text("menu/mission-complete/game-stage-complete", {{L"%stage%", L"2-3"}}), L"Stage 2-3 complete!");
    for (const char* row : {"statistics", "type", "your", "best", "score", "chains_number", "combos_number",
                            "indirect_number", "sniper_number", "coins_number", "words_number", "chain_max",
                            "combo_max", "indirect_max", "lifes_expend", "time_expend"})
        EXPECT_TRUE(skin->text_exists(std::string("menu/stats-screen/") + row)) << row;
    EXPECT_NE(skin->position("menu/best-results/name"), skin->position("menu/best-results/score"));
    EXPECT_GT(skin->offset("menu/best-results/name").y, 0);
}

// The statistics table has a count of each feat and its best in one shot. The best row names one
// feat in the singular, as the points pop-up does ("Bank shot x3"), so that a best above the count
// ("Bank shots 2", best 3) does not read as a second, larger count.
TEST_F(SkinResolveTest, EachBestInOneShotRowNamesOneFeatNotTheCount) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    const auto lower = [](std::wstring text) {
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return text;
    };
    const struct {
        const char* count;
        const char* best;
        const char* feat;
    } rows[] = {{"chains_number", "chain_max", "chain"}, {"combos_number", "combo_max", "combo"},
                {"indirect_number", "indirect_max", "indirect"}};
    for (const auto& row : rows) {
        const std::wstring count = lower(skin->text(std::string("menu/stats-screen/") + row.count));
        const std::wstring best = lower(skin->text(std::string("menu/stats-screen/") + row.best));
        const std::wstring feat = lower(skin->text(std::string("menu/points/") + row.feat));
        EXPECT_NE(best.find(feat), std::wstring::npos) << row.best;
        EXPECT_EQ(best.find(count), std::wstring::npos) << row.best << " reads as the count";
    }
}

}  // namespace
}  // namespace content_test
