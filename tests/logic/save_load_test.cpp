// Saving and loading a running game: the continuation is identical, a second save is byte for byte
// the first, and a damaged save fails cleanly without touching the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "base/streams/object_stream.hpp"
#include "logic/ball_free.hpp"
#include "lyra/config_store.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/game.hpp"
#include "logic/lift.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic_fixture.hpp"

namespace logic = tolva::orx::logic;
using logic::Motion;
using logic::Point;
using logic_test::store_track;
using tolva::io::IStream;
using tolva::io::OStream;

namespace {

// A game as the view prepares it before a build or a load: callbacks and the settings the body
// does not carry.
struct Table {
    std::unique_ptr<logic::Game> game;
    std::vector<int> events;
    int added = 0;
    // Used only as identities to count announcements; the pointers do not keep the objects alive.
    std::vector<const logic::Obj*> added_objects;

    // The callbacks capture `this`, so a Table must stay at the address where it was built. A test
    // that needs to swap one holds it by unique_ptr and makes a new one.
    explicit Table(std::uint32_t seed) : game(std::make_unique<logic::Game>(seed)) {
        logic::Game& g = *game;
        g.clear();
        g.set_action_callback([this](const std::shared_ptr<logic::GameAction>& a) { events.push_back(a->type()); });
        g.set_object_added_callback([this](const std::shared_ptr<logic::Obj>& o) {
            ++added;
            added_objects.push_back(o.get());
        });
        g.set_cursor_callback([] { return Point(400, 300); });
        logic::GameLevelSettings s;
        s.storage = 3;
        s.bonus_range = {4, 8};
        s.coin_range = {6, 9};
        // The test of counts at the top of their range relies on this 5 for the coin that earns a
        // life.
        s.num_coins_for_life = 5;
        s.time_block_shoot = 0.5f;
        s.desktop_lx = 800;
        s.desktop_ly = 600;
        g.set_level_settings(s);
        g.set_level_colors({1, 2, 3});
        logic::WaySettings w;
        w.sequences_size = 14;
        w.sequences_uniformity = 2;
        w.sequences_dtime = 8;
        w.path_roll_out = 60;
        w.path_for_next_sequence = 100;
        w.speed_roll_out = Motion(80, 80, 300);
        w.roll_out_braking = -200;
        w.speed_roll_in = Motion(0, 300, 400);
        w.speed_forward = Motion(0, 30, 200);
        w.speed_backward = Motion(0, 60, -200);
        w.speed_go_back = Motion(0, 60, -250);
        w.speed_bonus_slowing = Motion(0, 10, 200);
        w.speed_bonus_go_back = Motion(0, 50, -300);
        w.speed_zarvok_region = Motion(0, 100, 200);
        // Settings are filed under the way's index before any way exists; the way itself comes
        // later, from build() or from a loaded body.
        g.set_way_settings(0, w);
        g.set_contour_speed(Motion(0, 60, 200));
    }

    // Makes a new game playable. A Table meant only to receive a save skips this, since load()
    // brings the ways, the contour and the mission with it.
    void build() {
        logic::Game& g = *game;
        g.set_mission(std::make_shared<logic::Mission>(200));
        g.set_platform_limits(560, 50, 750);
        g.set_bonus_probabilities({{logic::bonus_kind::coin, 1}, {logic::bonus_kind::slowing, 1}, {logic::bonus_kind::bomb, 1}});
        logic::WayDesc d;
        // The way runs right along y = 100, down at x = 700 and back left along y = 300. Its
        // segments measure 800, 200 and 800, so the lengths up to its points are 0, 800, 1000 and
        // 1800, which the damage test looks for in the bytes.
        d.points = {logic::WayPoint{-100, 100, 2, true, -1}, logic::WayPoint{700, 100, 2, true, -1},
                    logic::WayPoint{700, 300, 2, true, -1}, logic::WayPoint{-100, 300, 2, true, -1}};
        d.entry_mark = logic::WayPos{0, Point(50, 100)};
        // The first number is the segment. The last segment runs to the left, so the third mark at
        // x = 300 is passed 100 before the end mark at x = 200.
        d.end_mark = logic::WayPos{2, Point(200, 300)};
        d.third_mark = logic::WayPos{2, Point(300, 300)};
        g.add_way(std::make_shared<logic::Way>(d));
        g.set_contour(store_track());
        // Comes after the mission, limits, way and contour are in place, and before the game
        // starts.
        g.check_playable();
        g.start();
    }
};

// A player that shoots at whatever matches, so chains, flights, placeholders and bonuses are in play.
void play(logic::Game& g, int ticks, int from_tick) {
    // The choices depend on the absolute tick, through t % 7, t % 5 and t % 90. Two games that
    // should go on alike must be given the same from_tick, not only the same number of ticks.
    for (int t = from_tick; t < from_tick + ticks; ++t) {
        const auto& held = g.platform()->ball();
        if (held && t % 7 == 0) {
            for (const auto& c : g.sequences()) {
                // Chains already removed can still be listed, and the store's chain is no target.
                // The test for empty must come before back(), which needs at least one ball.
                if (g.is_removed(c.get()) || !g.is_feeder_way(c->way()) || c->empty()) continue;
                const auto& b = c->balls().back();
                // Only a last ball on the upper run, clear of both sides, is worth a shot.
                if (b->position().y < 200 && b->position().x > 60 && b->position().x < 740) {
                    // The aim moves 0 to 36 to the right in steps of 9, so shots do not all go to
                    // the same spot. Tick 7 adds 18 and tick 14 adds 36.
                    g.move_platform(b->position().x + static_cast<float>(t % 5) * 9.0f);
                    g.shoot();
                    // One shot a tick is enough, and leaving at once means the loop does not go on
                    // over a list that the shot may have changed.
                    break;
                }
            }
        }
        if (t % 90 == 0) g.take_next_ball();
        // A tick is a hundredth of a second of game time, so 1500 ticks are 15 seconds.
        g.update(0.01f);
    }
}

std::string save(logic::Game& g) {
    std::stringbuf buffer;
    OStream out(&buffer);
    // The stream header is not part of Game::save. It is written here and must be read in load()
    // below before the game sees the stream, or the body would be read from the wrong place.
    out.write_header();
    g.save(out);
    return buffer.str();
}

void load(logic::Game& g, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    in.read_header();
    g.load(in);
}

std::vector<int> colors_of(const logic::Sequence& s) {
    std::vector<int> c;
    for (const auto& b : s.balls()) c.push_back(b->color());
    return c;
}

// Everything the view can see of a game, as one comparable record.
std::vector<float> snapshot(logic::Game& g) {
    // Values are compared exactly, with no tolerance, so the smallest drift between two games
    // shows. Counts are stored as floats too, which is exact up to 2^24.
    std::vector<float> v{g.time(), static_cast<float>(g.score()), static_cast<float>(g.lives()),
                         static_cast<float>(g.coins()), g.mission_progress(), static_cast<float>(g.roll_state()),
                         g.platform()->position().x, static_cast<float>(g.balls_free().size())};
    for (const auto& c : g.sequences()) {
        // Removed chains are skipped because a running game may still list them while a loaded one
        // does not get them back.
        if (g.is_removed(c.get())) continue;
        v.push_back(c->speed());
        for (const auto& b : c->balls()) {
            v.push_back(b->position().x);
            v.push_back(b->position().y);
            v.push_back(static_cast<float>(b->color()));
        }
    }
    for (const auto& f : g.balls_free()) {
        // A free ball may have no ball in it any more; it still counts in the size recorded above.
        if (f->ball()) v.push_back(f->ball()->position().y);
    }
    return v;
}

}  // namespace

TEST(SaveLoad, ALoadedGameContinuesExactlyAsTheOriginal) {
    Table original(99);
    original.build();
    play(*original.game, 1500, 0);
    ASSERT_GT(original.game->score(), 0);  // play has happened: shots scored, chains moved
    ASSERT_GE(original.game->sequences().size(), 3u);
    const std::string bytes = save(*original.game);
    // Taken at the moment of the save, before either game plays on and draws further numbers.
    const std::uint32_t rng = original.game->random().state();

    Table copy(1);
    copy.game->random().set_state(rng);  // the generator is the process's, not the body's
    load(*copy.game, bytes);
    EXPECT_EQ(snapshot(*copy.game), snapshot(*original.game));
    // Leaves only the actions after the save. The copy's list is not cleared, so the comparison
    // below also demands that loading this game raises no action of its own.
    original.events.clear();
    play(*original.game, 800, 1500);
    // Starts at tick 1500 like the original, so both players make their choices at the same ticks.
    play(*copy.game, 800, 1500);
    EXPECT_EQ(snapshot(*copy.game), snapshot(*original.game));
    EXPECT_EQ(copy.events, original.events);
    EXPECT_GT(copy.added, 0);
}

TEST(SaveLoad, ALoadedGameAnnouncesWhatTheViewDraws) {
    Table original(99);
    original.build();
    // Saved while a bonus falls, so that every kind of object the view draws is in the body.
    for (int t = 0; t < 20000 && original.game->bonuses().falling().empty(); t += 10) play(*original.game, 10, t);
    // The loop above also ends at its tick limit, and without a falling bonus the checks below
    // would prove nothing.
    ASSERT_FALSE(original.game->bonuses().falling().empty());
    const std::string bytes = save(*original.game);
    Table copy(1);
    load(*copy.game, bytes);
    logic::Game& g = *copy.game;
    ASSERT_EQ(g.bonuses().falling().size(), original.game->bonuses().falling().size());
    // Counts by address and expects exactly 1, so an object announced twice fails just like one
    // never announced.
    const auto announced = [&copy](const logic::Obj* o) {
        return std::count(copy.added_objects.begin(), copy.added_objects.end(), o);
    };
    EXPECT_EQ(announced(g.platform().get()), 1);
    EXPECT_EQ(announced(g.lift_system().lift().get()), 1);
    EXPECT_EQ(announced(g.lift_system().door().get()), 1);
    for (const auto& falling : g.bonuses().falling()) EXPECT_EQ(announced(falling.get()), 1);
    // The save may have caught the platform with an empty hand after a shot.
    if (g.platform()->ball()) {
        EXPECT_EQ(announced(g.platform()->ball().get()), 1);
    }
    // The chains keep their order: the same colours, chain by chain, as in the saved game.
    std::vector<std::vector<int>> before, after;
    for (const auto& c : original.game->sequences()) {
        if (!original.game->is_removed(c.get())) before.push_back(colors_of(*c));
    }
    // No filter for removed chains here: the loaded game must list none.
    for (const auto& c : g.sequences()) after.push_back(colors_of(*c));
    EXPECT_EQ(after, before);
}

TEST(SaveLoad, SaveLoadSaveGivesTheSameBytes) {
    Table original(7);
    original.build();
    play(*original.game, 900, 0);
    const std::string first = save(*original.game);
    // The seeds differ and no generator state is carried over, so equal bytes also show that the
    // body does not depend on the generator.
    Table copy(1);
    load(*copy.game, first);
    EXPECT_EQ(save(*copy.game), first);
}

TEST(SaveLoad, ADamagedSaveFailsAndLeavesTheRunningGameAlone) {
    Table original(3);
    original.build();
    play(*original.game, 600, 0);
    const std::string bytes = save(*original.game);

    // Held by pointer because a damaged body that happens to load replaces the game, and the whole
    // table must then be made anew.
    auto running = std::make_unique<Table>(5);
    running->build();
    play(*running->game, 300, 0);
    std::vector<float> before = snapshot(*running->game);
    // Truncations at many points, and single flipped bytes across the body.
    for (std::size_t cut = 1; cut < bytes.size(); cut += bytes.size() / 23 + 1) {
        // `cut` stays below the full size, so each piece really lacks something. A save of 10000
        // bytes would be cut every 435 bytes.
        EXPECT_ANY_THROW(load(*running->game, bytes.substr(0, cut))) << cut;
        EXPECT_EQ(snapshot(*running->game), before) << cut;
    }
    // Byte 21 is the first after the stream header, so the damage begins with the body's version.
    for (std::size_t at = 21; at < bytes.size(); at += bytes.size() / 41 + 1) {
        std::string damaged = bytes;
        // The mask has bits set, so the byte is certain to change.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        try {
            load(*running->game, damaged);
            // A flip that still reads as a sound game replaced it; that game must play on.
            play(*running->game, 50, 0);
            // The old state is gone, so the same seed and the same ticks build a new one, and
            // `before` is taken again for the flips that follow.
            running = std::make_unique<Table>(5);
            running->build();
            play(*running->game, 300, 0);
            before = snapshot(*running->game);
        } catch (const std::exception&) {
            // A refused body must leave no trace, even when the error comes after much of it has
            // been read.
            EXPECT_EQ(snapshot(*running->game), before) << at;
        }
    }
}

TEST(SaveLoad, AHugeCountIsRefusedBeforeAnythingGrowsEvenWithoutStreamExceptions) {
    Table original(3);
    original.build();
    play(*original.game, 200, 0);
    std::string bytes = save(*original.game);
    // Header (17 bytes and a flags word), then version, pause count, running and roll state: the
    // ways' count follows at byte 31.
    const std::size_t at = 31;
    // Makes sure that the offset still points at the count, which is 1 for the single way, before
    // it is overwritten.
    ASSERT_EQ(bytes.substr(at, 4), std::string("\x01\x00\x00\x00", 4));
    // Little-endian for 0x7FFFFFF0, or 2147483632. It is positive, so a check for negative counts
    // alone would let it through.
    bytes.replace(at, 4, std::string("\xF0\xFF\xFF\x7F", 4));

    Table running(5);
    running.build();
    play(*running.game, 100, 0);
    const std::vector<float> before = snapshot(*running.game);
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    in.read_header();
    // Set only after the header has been read. From here a failed read just marks the stream's
    // state, so load() has to notice it and throw by itself.
    in.exceptions(0);  // a reader that checks the state itself must not be handed the bad count
    EXPECT_THROW(running.game->load(in), std::runtime_error);
    EXPECT_EQ(snapshot(*running.game), before);
}

TEST(SaveLoad, AGameWaitingAfterALostLifeAsksForTheLoseLifeScreenAgain) {
    Table original(11);
    original.build();
    for (int t = 0; t < 100000 && std::find(original.events.begin(), original.events.end(), logic::action::life_lost) ==
                                      original.events.end();
         ++t) {
        // Nobody shoots, so the chains roll on until a life is lost. The limit of 100000 ticks
        // only stops a game in which that never happens.
        original.game->update(0.01f);
    }
    ASSERT_NE(std::find(original.events.begin(), original.events.end(), logic::action::life_lost), original.events.end());
    Table copy(1);
    load(*copy.game, save(*original.game));
    // The list starts empty and nothing is played, so the one action in it comes from load()
    // itself.
    EXPECT_EQ(copy.events, std::vector<int>{logic::action::life_lost});
}

TEST(SaveLoad, AnOldBodyWithoutMedalsOrLiftLoadsWithFreshOnes) {
    Table original(13);
    original.build();
    play(*original.game, 400, 0);
    logic::MedalsStats& medals = original.game->medal_stats();
    // Clears the counters that play left, so the record has a known form with no knock entries.
    // The three odd values set next make it recognisable among the bytes.
    medals = logic::MedalsStats{};
    medals.sniper_red = 0x51;
    medals.jewels = 0x52;
    medals.zarvoks_back_home = 0x53;
    std::string bytes = save(*original.game);
    // The medal counters start the part an old body lacks; everything after them is cut off.
    const unsigned char counters[] = {0x51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x52, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0x53, 0, 0, 0};
    // The record is eight ints: red, white, grey and indirect, then jewels, the number of knock
    // entries, creatures destroyed and creatures sent home. With the entries at 0 it is 32 bytes
    // long.
    const std::size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(counters), sizeof counters));
    ASSERT_NE(at, std::string::npos);
    bytes.resize(at);
    // Confirms that byte 21 is the version before it is changed to 0, for which the reader must
    // not expect the part cut off.
    ASSERT_EQ(bytes[21], 2);  // the body's version, after the stream's header
    bytes[21] = 0;

    Table copy(1);
    std::vector<const logic::Obj*> added;
    // Takes the place of the callback set by Table, so this list, not added_objects, receives what
    // the load announces.
    copy.game->set_object_added_callback([&added](const std::shared_ptr<logic::Obj>& o) { added.push_back(o.get()); });
    load(*copy.game, bytes);
    const logic::LiftSystem& lifts = copy.game->lift_system();
    // The body says nothing about the lift, so it has to come up at rest with its door fully open,
    // and still be announced once to the view.
    EXPECT_EQ(lifts.lift()->state(), logic::Lift::kIdle);
    EXPECT_EQ(lifts.door()->state(), logic::Door::kOpen);
    EXPECT_EQ(lifts.door()->openness(), 1.0f);
    EXPECT_EQ(std::count(added.begin(), added.end(), lifts.lift().get()), 1);
    EXPECT_EQ(std::count(added.begin(), added.end(), lifts.door().get()), 1);
    // The original had 0x51 here, so a 0 shows that the counter was made fresh and not read from
    // somewhere else.
    EXPECT_EQ(copy.game->medal_stats().sniper_red, 0);
    EXPECT_EQ(copy.game->medal_stats().jewels, 0);
    EXPECT_EQ(copy.game->medal_stats().zarvoks_back_home, 0);
    // The part before the cut is still read in full.
    EXPECT_EQ(copy.game->score(), original.game->score());
    play(*copy.game, 200, 400);  // and it plays on
}

TEST(SaveLoad, AnOldBodyContinuedSavesAGameThatContinuesAgain) {
    Table original(13);
    original.build();
    play(*original.game, 400, 0);
    logic::MedalsStats& medals = original.game->medal_stats();
    medals = logic::MedalsStats{};
    medals.sniper_red = 0x51;
    medals.jewels = 0x52;
    medals.zarvoks_back_home = 0x53;
    const std::string bytes = save(*original.game);
    const unsigned char counters[] = {0x51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x52, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0x53, 0, 0, 0};
    const std::size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(counters), sizeof counters));
    ASSERT_NE(at, std::string::npos);
    // Version 0 ends before the medal counters, version 1 after them; neither stores the lift.
    for (const std::size_t end : {at, at + sizeof counters}) {
        std::string old = bytes.substr(0, end);
        // The version has to match the place of the cut, since it tells the reader which parts to
        // expect.
        old[21] = end == at ? 0 : 1;
        SCOPED_TRACE("version " + std::to_string(int(old[21])));
        Table continued(1);
        load(*continued.game, old);
        const logic::Point middle(400, 590);  // of the store's contour
        // The lift's place has to be worked out from the contour when the body does not hold it.
        EXPECT_EQ(continued.game->lift_system().lift()->top(), middle);
        EXPECT_EQ(continued.game->lift_system().door()->position().x, middle.x);
        play(*continued.game, 200, 400);
        Table again(1);
        // The new save does store the lift, and loading checks that it stands under the contour's
        // middle. A lift left in the wrong place by the old body would be refused here.
        EXPECT_NO_THROW(load(*again.game, save(*continued.game)));
    }
}

TEST(SaveLoad, AJewelOfAGradeTheGameCannotDrawIsRefused) {
    Table original(3);
    original.build();
    play(*original.game, 200, 0);
    logic::BonusManager& bonuses = original.game->bonuses();
    // Added by hand, so that the body holds a jewel of a known grade whatever play has produced.
    bonuses.add_falling(std::make_shared<logic::BonusJewel>(&bonuses, Point(400, 100), 2));
    const std::string bytes = save(*original.game);
    // The jewel's name is its points, its grade follows.
    const std::string name_and_grade = std::string("3000") + std::string("\x02\x00\x00\x00", 4);
    const std::size_t at = bytes.find(name_and_grade);
    ASSERT_NE(at, std::string::npos);
    // A second match would leave it open whether the bytes changed below are the grade at all.
    ASSERT_EQ(bytes.find(name_and_grade, at + 1), std::string::npos);

    struct Case { std::int32_t grade; bool loads; };
    // Grades 0 to 2 are accepted. The refused ones lie just outside on both sides and at the two
    // ends of the int range.
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {0x7FFFFFFF, false}, {INT32_MIN, false}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        for (int i = 0; i < 4; ++i) {
            // Skips the four characters of the name and writes the grade with its lowest byte
            // first: 2 becomes 02 00 00 00 and -1 becomes FF four times. The unsigned cast keeps
            // the shift well defined for negative grades.
            damaged[at + 4 + static_cast<std::size_t>(i)] =
                static_cast<char>((static_cast<std::uint32_t>(c.grade) >> (8 * i)) & 0xFFu);
        }
        Table running(5);
        running.build();
        play(*running.game, 100, 0);
        const std::vector<float> before = snapshot(*running.game);
        if (!c.loads) {
            EXPECT_THROW(load(*running.game, damaged), std::runtime_error) << c.grade;
            EXPECT_EQ(snapshot(*running.game), before) << c.grade;
            continue;
        }
        load(*running.game, damaged);
        int jewels = 0;
        for (const auto& falling : running.game->bonuses().falling()) {
            // Play may have other bonuses falling, so only jewels are looked at, and exactly one
            // must have come through.
            if (const auto* jewel = dynamic_cast<const logic::BonusJewel*>(falling.get())) {
                EXPECT_EQ(jewel->jewel(), c.grade);
                ++jewels;
            }
        }
        EXPECT_EQ(jewels, 1) << c.grade;
    }
}

namespace {

// Gives the bytes in the machine's own order, so the searches find a match only where that is also
// the order of the stream.
std::string float_bytes(float v) {
    char b[4];
    std::memcpy(b, &v, 4);
    return std::string(b, 4);
}

// The one place in `bytes` where `pattern` stands; the test cannot aim its damage otherwise.
std::size_t only_place_of(const std::string& bytes, const std::string& pattern) {
    const std::size_t at = bytes.find(pattern);
    // A repeated pattern is answered like a missing one, so a single check against npos covers
    // both.
    if (at == std::string::npos || bytes.find(pattern, at + 1) != std::string::npos) return std::string::npos;
    return at;
}

}  // namespace

TEST(SaveLoad, AFloatThatPlayCannotProduceIsRefusedWithItsNameAndTheRunningGameStays) {
    Table original(3);
    original.build();
    play(*original.game, 600, 0);
    const std::string bytes = save(*original.game);

    // The feeder way's length table (0, 800, 1000, 1800) and its second point (700, 100).
    const std::size_t lengths = only_place_of(bytes, std::string("\x04\x00\x00\x00", 4) + float_bytes(0) + float_bytes(800) +
                                                         float_bytes(1000) + float_bytes(1800));
    ASSERT_NE(lengths, std::string::npos);
    // Skips the count and the first three lengths, four bytes each, to reach the 1800.
    const std::size_t last_length = lengths + 16;
    const std::size_t way_point = only_place_of(bytes, float_bytes(700) + float_bytes(100) + std::string("\x02\x00\x00\x00\x01", 5));
    ASSERT_NE(way_point, std::string::npos);
    // A chain ball on the way's first, level segment whose place is written nowhere else.
    std::size_t ball = std::string::npos;
    for (const auto& c : original.game->sequences()) {
        if (original.game->is_removed(c.get()) || c->way() != original.game->ways()[0].get()) continue;
        for (const auto& b : c->balls()) {
            // Stops at the first ball whose place is unique. When only_place_of gives npos, the
            // condition stays true and the next ball is tried.
            if (ball == std::string::npos && b->segment() == 0) {
                ball = only_place_of(bytes, float_bytes(b->position().x) + float_bytes(b->position().y));
            }
        }
    }
    ASSERT_NE(ball, std::string::npos);
    // The store's start track, from the contour's first end (330, 590) to its middle (400, 590),
    // and the lift's top at that middle, followed by its bottom.
    const std::size_t start_track_top =
        only_place_of(bytes, float_bytes(330) + float_bytes(590) + std::string("\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00", 10) +
                                 float_bytes(400) + float_bytes(590));
    ASSERT_NE(start_track_top, std::string::npos);
    // Asked of the game, because the bottom is not a number known from the setup, and it is needed
    // to tell the lift's top from the same point in the store's track.
    const logic::Point lift_bottom = original.game->lift_system().lift()->bottom();
    const std::size_t lift_top =
        only_place_of(bytes, float_bytes(400) + float_bytes(590) + float_bytes(lift_bottom.x) + float_bytes(lift_bottom.y));
    ASSERT_NE(lift_top, std::string::npos);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::size_t at;
        float value;  // NaN, or a value; `shift` adds to what is there
        bool shift;
        const char* message;  // nullptr: loads
        std::size_t also_at = std::string::npos;  // a second float shifted alike
    } cases[] = {
        {"a way's length not a number", last_length, nan, false, "Saved game: a way's length is not a number."},
        {"a way's length huge", last_length, 1e30f, false,
         "Saved game: a way's length at point 3 (1e+30) does not match its points (1800)."},
        {"a way's length a little off", last_length, 50.0f, true,
         "Saved game: a way's length at point 3 (1850) does not match its points (1800)."},
        {"a way's length one float step off", last_length, std::nextafter(1800.0f, 2000.0f), false, nullptr},
        {"a way point not a number", way_point, nan, false, "Saved game: a way point is not a number."},
        {"a way point huge", way_point, 1e30f, false, "Saved game: a way point is out of range (1e+30)."},
        {"a way point moved under its stored lengths", way_point, 10.0f, true,
         "Saved game: a way's length at point 1 (800) does not match its points (810)."},
        {"a ball's place not a number", ball, nan, false, "Saved game: an object's position is not a number."},
        {"a ball's place huge", ball, 1e30f, false, "Saved game: an object's position is out of range (1e+30)."},
        {"a ball moved off its way", ball + 4, 100.0f, true,
         "Saved game: a ball lies far off the segment of its way that it names."},
        // Both ends move, so its lengths still match its points.
        {"the store's start track moved off the contour", start_track_top, 10.0f, true,
         "Saved game: the ball store's tracks do not follow from its contour.", start_track_top + 18},
        {"the lift moved off the contour's middle", lift_top, -400.0f, true,
         "Saved game: the lift does not stand under the middle of the contour."},
    };
    // With a shift the value is added to what is stored: 1800 + 50 gives the 1850 in the message.
    // Moving the second way point from 700 to 710 makes the first segment 810 long against a
    // stored 800.
    for (const auto& c : cases) {
        std::string damaged = bytes;
        float value = c.value;
        if (c.shift) {
            float stored;
            // Copied byte by byte, since a float in the string may stand at any offset, aligned or
            // not.
            std::memcpy(&stored, bytes.data() + c.at, 4);
            value += stored;
        }
        damaged.replace(c.at, 4, float_bytes(value));
        // The second place lies 18 bytes on: 8 for the first point and 10 for what follows it. The
        // track's ends go from 330 and 400 to 340 and 410, its length stays 70, and only the
        // comparison with the contour can catch it.
        if (c.also_at != std::string::npos) {
            float stored;
            std::memcpy(&stored, bytes.data() + c.also_at, 4);
            damaged.replace(c.also_at, 4, float_bytes(stored + c.value));
        }
        // A new running game for each case, as the one that loads replaces its own.
        Table running(5);
        running.build();
        play(*running.game, 100, 0);
        const std::vector<float> before = snapshot(*running.game);
        if (!c.message) {
            load(*running.game, damaged);
            EXPECT_EQ(save(*running.game), bytes) << c.name;  // the recomputed table stands
            continue;
        }
        try {
            load(*running.game, damaged);
            // Reached only if load() returned. The catch below takes runtime_error, so an
            // exception of an unrelated type also fails the test.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_EQ(snapshot(*running.game), before) << c.name;
    }
}

TEST(SaveLoad, AGameUnderAZeroBallRadiusStillLoadsItsOwnSave) {
    // Rounding leaves places a hair off their way; a configuration whose radius is 0 must not turn
    // that hair into a refusal of the game's own save.
    auto& store = tolva::lyra::app_config();
    tolva::lyra::config_set(store, "ball/@radius", 0.0f);
    // The changed setting has to be read in before the games are built, so that both are made and
    // checked under a radius of 0.
    store.read_all_values();
    Table original(11);
    original.build();
    play(*original.game, 400, 0);
    const std::string bytes = save(*original.game);
    Table copy(1);
    // Catches a failure and goes on, so the lines below still put the radius back. The store is
    // shared by the whole process, and later tests would otherwise run with 0.
    EXPECT_NO_THROW(load(*copy.game, bytes));
    tolva::lyra::config_set(store, "ball/@radius", 12.5f);
    store.read_all_values();
}

TEST(SaveLoad, CountsSavedAtTheTopOfTheirRangeStayThereInPlay) {
    constexpr int kMost = std::numeric_limits<int>::max();
    Table original(99);
    original.build();
    play(*original.game, 300, 0);
    // One coin short of a life (a life every 5 coins), with every count at the top of its range.
    original.game->set_stats(logic::GameStats{kMost, kMost - 3, kMost, {}});
    Table copy(1);
    load(*copy.game, save(*original.game));
    logic::Game& g = *copy.game;
    g.add_coin();
    EXPECT_EQ(g.coins(), kMost - 2);
    // The life earned by this coin must not wrap the count round to a negative number.
    EXPECT_EQ(g.lives(), kMost);
    g.add_coin();
    g.add_coin();
    EXPECT_EQ(g.coins(), kMost);
    // The coins have reached their top, so one more is simply not counted.
    g.add_coin();
    EXPECT_EQ(g.coins(), kMost);
    EXPECT_EQ(g.lives(), kMost);
    g.add_life();  // as a completed bonus word gives one
    EXPECT_EQ(g.lives(), kMost);
    // Three matching balls made by hand and belonging to no chain, used to award points directly.
    const std::vector<std::shared_ptr<logic::Ball>> three = {
        std::make_shared<logic::Ball>(Point(100, 100), -1, logic::BallKind{0, 1}),
        std::make_shared<logic::Ball>(Point(125, 100), -1, logic::BallKind{0, 1}),
        std::make_shared<logic::Ball>(Point(150, 100), -1, logic::BallKind{0, 1})};
    g.destroy_balls(three, true, true, true, false, true, 0, g.ways()[0].get(), 1, 0, false, false);
    EXPECT_EQ(g.score(), kMost);
    // Ordinary play goes on adding points, and the score must hold there too.
    play(g, 300, 300);
    EXPECT_EQ(g.score(), kMost);
}

TEST(SaveLoad, AShotStreakOrChainFactorPlayCannotReachIsRefused) {
    constexpr int kMost = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        int streak;
        int combo;
    } cases[] = {
        {"a streak of every shot an int can count", kMost, 0},
        {"a negative streak", -1, 0},
        {"a chain factor of every reaction an int can count", 0, kMost},
        {"a negative chain factor", 0, -2},
    };
    // One value is bad in each case and the other stays 0, so each is shown to be refused by
    // itself.
    for (const auto& c : cases) {
        Table original(99);
        original.build();
        play(*original.game, 100, 0);
        // Set in the game and not in the bytes: saving writes the number as it is, and the refusal
        // is left to load().
        original.game->scoring().shot_streak = c.streak;
        original.game->scoring().reaction_combo = c.combo;
        Table copy(1);
        try {
            load(*copy.game, save(*original.game));
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Saved game: the shot scoring's counts are out of range.") << c.name;
        }
    }
}

TEST(SaveLoad, AMedalCounterPlayCannotReachIsRefused) {
    constexpr int kMost = std::numeric_limits<int>::max();
    using Stats = logic::MedalsStats;
    const struct {
        const char* name;
        // A plain function pointer is enough, because none of the lambdas captures anything.
        void (*set)(Stats&, int);
    } counters[] = {
        {"red sniper shots", [](Stats& m, int v) { m.sniper_red = v; }},
        {"white sniper shots", [](Stats& m, int v) { m.sniper_white = v; }},
        {"grey sniper shots", [](Stats& m, int v) { m.sniper_grey = v; }},
        {"indirect hits", [](Stats& m, int v) { m.indirect = v; }},
        {"jewels", [](Stats& m, int v) { m.jewels = v; }},
        {"creatures destroyed", [](Stats& m, int v) { m.zarvoks_destroyed = v; }},
        {"creatures sent home", [](Stats& m, int v) { m.zarvoks_back_home = v; }},
        {"a creature's red knocks", [](Stats& m, int v) { m.knocks.push_back(logic::KnockEntry{{}, {}, v, 0, 0}); }},
        {"a creature's grey knocks", [](Stats& m, int v) { m.knocks.push_back(logic::KnockEntry{{}, {}, 0, v, 0}); }},
        {"a creature's white knocks", [](Stats& m, int v) { m.knocks.push_back(logic::KnockEntry{{}, {}, 0, 0, v}); }},
    };
    for (const auto& counter : counters) {
        // 1000 must load, while the largest int and -1 must not. The exact limit between them is
        // not pinned down here.
        for (const int value : {1000, kMost, -1}) {
            // The message is the same for every counter, so the trace is what tells which one
            // failed.
            SCOPED_TRACE(std::string(counter.name) + " at " + std::to_string(value));
            Table original(99);
            original.build();
            play(*original.game, 100, 0);
            // Clears what play has counted, so only the counter under test can cause a refusal.
            original.game->medal_stats() = Stats{};
            counter.set(original.game->medal_stats(), value);
            const std::string bytes = save(*original.game);
            Table copy(1);
            if (value == 1000) {
                EXPECT_NO_THROW(load(*copy.game, bytes));
                continue;
            }
            try {
                load(*copy.game, bytes);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Saved game: a medal counter is out of range.");
            }
        }
    }
}

// A save made at no lives left (or one) continues a game whose next lost life is its last: the
// sub-level ends lost, and the count never goes below none.
TEST(SaveLoad, AGameContinuedWithNoLifeOrOneLeftIsLostAtItsNextLostLife) {
    for (const int lives : {0, 1}) {
        Table original(17);
        original.build();
        play(*original.game, 100, 0);
        // Lives come first in the record; coins and score start from 0.
        original.game->set_stats(logic::GameStats{lives, 0, 0, {}});
        Table copy(1);
        load(*copy.game, save(*original.game));
        logic::Game& g = *copy.game;
        ASSERT_EQ(g.lives(), lives);
        // No shots are fired, so the chains reach the end by themselves. The limit only keeps a
        // game that never ends from hanging the test.
        for (int t = 0; t < 100000 && !g.mission()->is_finished(); ++t) {
            g.update(0.01f);
            // The view would restart after a lost life; none may come before the last.
            if (std::count(copy.events.begin(), copy.events.end(), logic::action::life_lost) > 0) break;
        }
        EXPECT_EQ(std::count(copy.events.begin(), copy.events.end(), logic::action::life_lost), 0) << lives;
        EXPECT_EQ(std::count(copy.events.begin(), copy.events.end(), logic::action::last_life_lost), 1) << lives;
        // The loop may also have ended at its limit or by its break, and then there would be no
        // result to compare.
        ASSERT_TRUE(g.mission()->is_finished()) << lives;
        EXPECT_EQ(g.mission()->result(), logic::Mission::kLost) << lives;
        // From 1 the count drops to 0, and from 0 it stays there instead of going to -1.
        EXPECT_EQ(g.lives(), 0) << lives;
    }
}
