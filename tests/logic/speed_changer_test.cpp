// Speed-changer states: which one holds for a chain, in priority order, and what it sets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Motion;
using logic::Sequence;

namespace {

// Way settings with distinct limits per state, so the chosen state shows in the chain's motion.
logic::WaySettings distinct_settings() {
    // In each Motion x is the current speed, y the speed limit and z the acceleration. Limits stay
    // positive even for backward states, where only z is negative. No two states share a y and z
    // pair, so a wrong choice shows up as another state's numbers.
    logic::WaySettings w;
    w.speed_roll_out = Motion(1, 11, 12);
    w.speed_roll_in = Motion(1, 21, 22);
    w.speed_forward = Motion(1, 31, 32);
    w.speed_backward = Motion(1, 41, -42);
    w.speed_go_back = Motion(1, 51, -52);
    w.speed_bonus_slowing = Motion(1, 61, 62);
    w.speed_bonus_go_back = Motion(1, 71, -72);
    w.speed_zarvok_region = Motion(1, 81, 82);
    // A chain rolling out brakes with -99 once its head is more than this far past the entry mark.
    w.path_roll_out = 30;
    w.roll_out_braking = -99;
    w.sequences_uniformity = 1;
    return w;
}

}  // namespace

// Each case starts from the same two chains and changes only what its state needs. Colours are
// listed from the rear, so the chain's rear ball is 2 and the head ball behind it is 3. They
// differ, and no same-colour pull exists unless a case makes one.
TEST(SpeedChanger, StateTable) {
    struct Case {
        const char* name;
        // Runs after both chains are placed and before the speed changers, and may alter the game,
        // either chain or the chain's motion.
        std::function<void(LogicFixture&, Sequence& behind, Sequence& chain)> arrange;
        float speed_max, accel;
    };
    const Case cases[] = {
        {"creature chain moves forward", [](LogicFixture&, Sequence&, Sequence& c) { c.make_regions(); }, 31, 32},
        {"a part without its tail idles", [](LogicFixture&, Sequence&, Sequence&) {}, 0, 0},
        {"same colour behind rolls back", [](LogicFixture&, Sequence& b, Sequence& c) { c.tail().set_kind({0, b.head().color()}); },
         51, -52},
        {"go-back bonus without head region stops", [](LogicFixture& f, Sequence&, Sequence&) { f.game.bonuses().add_effect(logic::BonusSpeed::go_back(&f.game)); }, 0, 0},
        {"go-back bonus with head region", [](LogicFixture& f, Sequence&, Sequence& c) {
             f.game.bonuses().add_effect(logic::BonusSpeed::go_back(&f.game));
             // The head region is what makes the difference here: with the same bonus but no
             // regions, the case above expects 0 and 0.
             c.make_regions();
         }, 71, -72},
        {"stop bonus", [](LogicFixture& f, Sequence&, Sequence& c) {
             f.game.bonuses().add_effect(logic::BonusSpeed::stop(&f.game));
             c.make_regions();
         }, 0, 0},
        {"slowing bonus", [](LogicFixture& f, Sequence&, Sequence& c) {
             f.game.bonuses().add_effect(logic::BonusSpeed::slowing(&f.game));
             c.make_regions();
         }, 61, 62},
        {"same colour outranks go-back", [](LogicFixture& f, Sequence& b, Sequence& c) {
             f.game.bonuses().add_effect(logic::BonusSpeed::go_back(&f.game));
             // The chain has no head region, so the bonus alone would stop it with 0 and 0.
             // Getting 51 and -52 shows that the colour match was chosen first.
             c.tail().set_kind({0, b.head().color()});
         }, 51, -52},
        {"rolling out past its path brakes", [](LogicFixture& f, Sequence&, Sequence& c) {
             // Nothing but the chain's own motion says that it is rolling out. Its head is at 425,
             // which is 375 past the entry mark and well over the path of 30, so the limit 11
             // stays and the acceleration becomes -99.
             c.motion() = f.game.way_settings(c.way()).speed_roll_out;
         }, 11, -99},
        {"backward roll continues", [](LogicFixture& f, Sequence&, Sequence& c) {
             c.motion() = f.game.way_settings(c.way()).speed_backward;
         }, 41, -42},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps bonus effects and regions from carrying over to the
        // next.
        LogicFixture f;
        f.game.set_way_settings(0, distinct_settings());
        Sequence& behind = f.chain(100, {1, 2, 3});
        Sequence& chain = f.chain(300, {2, 3, 1, 2, 3, 1});
        c.arrange(f, behind, chain);
        // Read after arrange, because some cases replace the whole motion, including its speed.
        const float speed = chain.speed();
        f.game.apply_speed_changers(chain);
        EXPECT_EQ(chain.motion().y, c.speed_max) << c.name;
        EXPECT_EQ(chain.motion().z, c.accel) << c.name;
        EXPECT_EQ(chain.speed(), speed) << c.name;  // the current speed is never changed
    }
}

TEST(SpeedChanger, SameColourConnectionsSpeedUpInASeries) {
    LogicFixture f;
    f.game.set_way_settings(0, distinct_settings());
    Sequence& behind = f.chain(100, {1, 2, 3});
    // The rear ball is 3, like the head ball of the chain behind, so the first call starts the
    // pull and counts one connection.
    Sequence& chain = f.chain(300, {3, 1});
    f.game.apply_speed_changers(chain);
    EXPECT_EQ(chain.connection_count(), 1);
    chain.set_connection_count(3);
    f.game.apply_speed_changers(chain);
    // The first connection uses the plain settings and each further one adds 100 to the limit and
    // -150 to the acceleration. Three connections give 251 and -352.
    EXPECT_FLOAT_EQ(chain.motion().y, 51 + 2 * 100);
    EXPECT_FLOAT_EQ(chain.motion().z, -52 + 2 * -150);
    (void)behind;
}

TEST(SpeedChanger, RollOutBrakesPastItsPathAndHoldsWhileTooFast) {
    LogicFixture f;
    f.game.set_way_settings(0, distinct_settings());
    Sequence& chain = f.chain(60, {1, 2, 3}, distinct_settings().speed_roll_out);  // head at 110, 60 past the entry
    chain.make_regions();
    // The speed is still 1, below the forward limit of 31, yet this call switches to braking. The
    // roll-out ends only on a later call that finds the speed low enough.
    f.game.apply_speed_changers(chain);
    EXPECT_EQ(chain.motion().z, -99.0f);
    chain.set_speed(40);  // faster than the forward limit 31: still rolling out
    f.game.apply_speed_changers(chain);
    EXPECT_EQ(chain.motion().z, -99.0f);
    chain.set_speed(30);
    f.game.apply_speed_changers(chain);
    // Only the limit and the acceleration are replaced, and the speed of 30 carries over into the
    // forward state.
    EXPECT_EQ(chain.motion(), Motion(30, 31, 32));
}

TEST(SpeedChanger, ForwardLimitShrinksNearTheEndMark) {
    struct Case { float head_x; float limit; };
    // The end mark is at x = 750; the cap is 1.5 * sqrt(d) + 5 within 500 of it.
    const Case cases[] = {{100, 31}, {650, 20}, {750, 5}, {760, 5}};
    for (const Case& c : cases) {
        LogicFixture f;
        f.game.set_way_settings(0, distinct_settings());
        // Balls stand 25 apart, so starting 50 back puts the head of three balls exactly at
        // head_x.
        Sequence& chain = f.chain(c.head_x - 50, {1, 2, 3});  // more than a small remnant
        chain.make_regions();
        f.game.apply_speed_changers(chain);
        EXPECT_FLOAT_EQ(chain.motion().y, c.limit) << c.head_x;
    }
}

TEST(SpeedChanger, RollInByRollStateAndRegions) {
    LogicFixture f;
    f.game.set_way_settings(0, distinct_settings());
    Sequence& tail_part = f.chain(100, {1, 2});
    Sequence& head_part = f.chain(300, {3, 1});
    tail_part.make_regions();
    // The creature is now split: the rear part keeps the tail region and the front part carries
    // the head region.
    head_part.set_head_region(tail_part.take_head_region());
    f.game.lose_life();  // roll state 1: the tail-region chain rolls in
    f.game.apply_speed_changers(tail_part);
    f.game.apply_speed_changers(head_part);
    EXPECT_EQ(tail_part.motion(), Motion(0, 21, 22));
    // Having only the head, the front part is given no drive of its own in this roll state.
    EXPECT_EQ(head_part.motion(), Motion(0, 0, 0));
}

TEST(SpeedChanger, SmallLeadingRemnantLosesItsTailToTheCreatureBehind) {
    LogicFixture f;
    f.game.set_way_settings(0, distinct_settings());
    Sequence& behind = f.chain(100, {1, 2, 3});
    // Two balls count as a small remnant here, and the creature behind has a head region to lose.
    // Both conditions are needed for the tail to go.
    Sequence& remnant = f.chain(400, {2, 3});
    behind.make_regions();
    remnant.make_regions();
    // Drops what the set-up raised, since the whole list of events is compared below, order
    // included.
    f.events.clear();
    f.game.apply_speed_changers(remnant);
    EXPECT_EQ(remnant.tail_region(), nullptr);
    EXPECT_EQ(behind.head_region(), nullptr);
    EXPECT_EQ(remnant.motion(), Motion(0, 41, -42));
    EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::head_and_tail_destroing, logic::action::medals_stats}));
}

TEST(SpeedChanger, StoreChainsAreNeverTouched) {
    LogicFixture f;
    Sequence& store = f.chain(100, {1, 2}, Motion(5, 6, 7), f.game.contour().get());
    f.game.bonuses().add_effect(logic::BonusSpeed::stop(&f.game));
    f.game.apply_speed_changers(store);
    // On any other way the stop bonus would have set the limit and the acceleration to 0.
    EXPECT_EQ(store.motion(), Motion(5, 6, 7));
}

TEST(SpeedChanger, RollInOutranksEveryOtherStateByRegion) {
    // Roll state 1 (a life lost) drives the tail-region chain in; roll state 2 (mission complete)
    // drives the head-region chain back. Every other chain gets nothing, whatever bonuses run.
    struct Case { int roll_state; bool head, tail; Motion limits; };
    // Mission completion reuses the roll-in limit of 21 with the sign of the acceleration turned,
    // from 22 to -22.
    const Case cases[] = {
        {1, true, true, Motion(0, 21, 22)},  {1, false, true, Motion(0, 21, 22)},
        {1, true, false, Motion(0, 0, 0)},   {1, false, false, Motion(0, 0, 0)},
        {2, true, true, Motion(0, 21, -22)}, {2, true, false, Motion(0, 21, -22)},
        {2, false, true, Motion(0, 0, 0)},   {2, false, false, Motion(0, 0, 0)},
    };
    for (const Case& c : cases) {
        LogicFixture f;
        f.game.set_way_settings(0, distinct_settings());
        Sequence& behind = f.chain(100, {1, 2, 3});
        Sequence& chain = f.chain(300, {3, 1, 2, 3});  // its rear colour meets the chain behind
        chain.make_regions();
        // make_regions gives the chain both regions, so a case without one takes it off again and
        // lets it go.
        if (!c.head) chain.take_head_region();
        if (!c.tail) chain.take_tail_region();
        f.game.bonuses().add_effect(logic::BonusSpeed::go_back(&f.game));
        f.game.bonuses().add_effect(logic::BonusSpeed::stop(&f.game));
        if (c.roll_state == 1) {
            f.game.lose_life();
        } else {
            // The progress alone does not change the roll state. check_complete has to run before
            // the state can become 2.
            f.game.add_mission_progress(100);
            f.game.check_complete();
            f.game.bonuses().add_effect(logic::BonusSpeed::go_back(&f.game));  // completion cleared the effects
        }
        // If the set-up missed the intended roll state, the motion compared below would say
        // nothing about it, so the test stops here.
        ASSERT_EQ(f.game.roll_state(), c.roll_state);
        // Starts from zero motion, because the whole Motion is compared and a leftover speed would
        // show in it.
        chain.motion() = Motion();
        f.game.apply_speed_changers(chain);
        EXPECT_EQ(chain.motion(), c.limits) << c.roll_state << c.head << c.tail;
        (void)behind;
    }
}

TEST(SpeedChanger, BonusPriorityTable) {
    struct Case {
        const char* name;
        bool go_back, stop, slowing, head_region;
        float speed_max, accel;
    };
    const Case cases[] = {
        {"go-back outranks stop for a head chain", true, true, false, true, 71, -72},
        {"go-back outranks stop for any other chain", true, true, false, false, 0, 0},
        {"stop outranks slowing", false, true, true, true, 0, 0},
        {"slowing alone", false, false, true, true, 61, 62},
    };
    for (const Case& c : cases) {
        LogicFixture f;
        f.game.set_way_settings(0, distinct_settings());
        f.chain(100, {1, 2, 3});
        // Six balls are too many for a small remnant, and the rear colour 2 does not match the 3
        // ahead of the gap. Neither of those states can hide the choice between bonuses.
        Sequence& chain = f.chain(300, {2, 3, 1, 2, 3, 1});
        chain.make_regions();
        if (!c.head_region) chain.take_head_region();
        logic::BonusManager& b = f.game.bonuses();
        if (c.go_back) b.add_effect(logic::BonusSpeed::go_back(&f.game));
        if (c.stop) b.add_effect(logic::BonusSpeed::stop(&f.game));
        if (c.slowing) b.add_effect(logic::BonusSpeed::slowing(&f.game));
        f.game.apply_speed_changers(chain);
        EXPECT_EQ(chain.motion().y, c.speed_max) << c.name;
        EXPECT_EQ(chain.motion().z, c.accel) << c.name;
    }
}

TEST(SpeedChanger, ASmallRemnantWithoutACreatureHeadBehindKeepsItsTail) {
    struct Case { const char* name; bool chain_behind; };
    const Case cases[] = {{"no chain behind", false}, {"a chain behind without a head region", true}};
    for (const Case& c : cases) {
        LogicFixture f;
        f.game.set_way_settings(0, distinct_settings());
        // This chain never gets regions, so it stands behind the remnant without a creature head.
        if (c.chain_behind) f.chain(100, {1, 2, 3});
        Sequence& remnant = f.chain(400, {2, 3});
        remnant.make_regions();
        f.events.clear();
        f.game.apply_speed_changers(remnant);
        EXPECT_NE(remnant.tail_region(), nullptr) << c.name;
        EXPECT_TRUE(f.events.empty()) << c.name;
        // The remnant rolls backward in both cases, just as it does when its tail is destroyed.
        // Losing the tail is not what sends it back.
        EXPECT_EQ(remnant.motion(), Motion(0, 41, -42)) << c.name;
    }
}
