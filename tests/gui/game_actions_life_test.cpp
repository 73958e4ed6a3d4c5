// A lost life through the real screens: the notice is pushed modally over the game, and closing it
// books the life, clears the run's series and restarts the chains, whose restart books play time.
#include <gtest/gtest.h>

#include "../logic/logic_fixture.hpp"
#include "core/statistics.hpp"
#include "game_actions_fixture.hpp"
#include "gui/desktop/lose_life_screen.hpp"
#include "ingame_menus_fixture.hpp"

namespace {

namespace logic = tolva::orx::logic;
namespace action = tolva::orx::logic::action;
using game_test::InGameMenus;

TEST_F(InGameMenus, ClosingTheLostLifeNoticeBooksTheLifeAndRestartsTheChains) {
    open();
    tolva::orx::core::Session& session = *factory().session();
    session.set_current_profile(std::make_shared<tolva::orx::core::Profile>("Bea"));

    gui_test::ReactionsDesktop host;
    host.screens = &screens();
    host.the_session = &session;
    host.the_player = session.current_profile()->property<tolva::orx::core::CampaignPlayer>().get();
    logic_test::LogicFixture level;  // a sub-level the chains can restart on
    host.playing = &level.game;
    std::vector<int> posted;
    level.game.set_action_callback([&](const std::shared_ptr<logic::GameAction>& a) {
        posted.push_back(a->type());
        tolva::orx::gui::on_game_action(host, *a);
    });

    auto& run = host.the_player->medal_counters[0];
    run.zarvoks_destroying_global = 3;
    run.catching_bonuses = 2;
    run.completing_sublevels = 4;
    run.add_quick_complete(1);
    auto& statistics = host.the_player->sub_level_statistics[0];
    host.mark = 7.0f;

    tolva::orx::gui::on_game_action(host, logic::GameAction(action::life_lost));
    step();
    auto* notice = dynamic_cast<tolva::orx::gui::LoseLifeScreen*>(screens().top_screen());
    ASSERT_NE(notice, nullptr) << "the notice is on top";
    EXPECT_TRUE(posted.empty()) << "the game waits for the player";
    EXPECT_EQ(statistics.lifes_expend().value, 0u);

    key(27);  // the notice answers Escape like its button
    EXPECT_EQ(screens().top_screen(), opener.get()) << "closing pops the notice";
    EXPECT_EQ(statistics.lifes_expend().value, 1u);
    EXPECT_EQ(run.zarvoks_destroying_global, 0u);
    EXPECT_EQ(run.catching_bonuses, 0u);
    EXPECT_EQ(run.completing_sublevels, 0u);
    EXPECT_FALSE(run.need_medal_without_loose_life) << "no 'without a lost life' medal in this campaign";
    EXPECT_TRUE(run.need_medal_without_continue);
    EXPECT_EQ(run.quick_complete(1), 1u) << "quick completions stay";
    EXPECT_EQ(posted, std::vector<int>{action::restart});
    EXPECT_FLOAT_EQ(statistics.time_expend().value, 7.0f) << "the restart booked the time up to the mark";
    EXPECT_FLOAT_EQ(host.mark, 0.0f);
}

}  // namespace
