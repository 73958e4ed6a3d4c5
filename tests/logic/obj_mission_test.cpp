// Logic objects (angle folding, properties, game link) and the mission's progress and result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "logic/game.hpp"
#include "logic/mission.hpp"
#include "logic/obj.hpp"

namespace logic = tolva::orx::logic;
using logic::Obj;
using logic::Point;

namespace {

// Covers objects, their properties and their link to a game, and separately the progress and
// result of a mission. RecordingProperty stands in for a real property and writes each hook call,
// under its own name, to a log that several properties can share. One list therefore shows the
// order of calls across properties. The log is held by plain pointer and belongs to the test, so
// it has to outlive every hook call.
struct RecordingProperty : logic::ObjProperty {
    explicit RecordingProperty(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void on_game_set(logic::Game&) override { log_->push_back(name_ + " set"); }
    void on_game_unset(logic::Game&) override { log_->push_back(name_ + " unset"); }
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace

TEST(Obj, AnglesAreFoldedIntoTwoTurnsAndNonFiniteValuesRejected) {
    struct Case { float in; float out; };
    // The sign is kept: 7 becomes 7 - 6.2831855 = 0.7168145, and -7 its negative. The bounds
    // differ, since a full positive turn folds to 0 while a full negative one stays as it is.
    const Case cases[] = {
        {7.0f, 0.716815f}, {-7.0f, -0.716815f}, {-6.2831855f, -6.2831855f}, {6.2831855f, 0.0f},
        {1.0f, 1.0f}, {1e9f, std::fmod(1e9f, 6.2831855f)},
    };
    for (const Case& c : cases) {
        Obj o(Point(0, 0), 0);
        o.set_direction(c.in);
        o.set_angle(c.in);
        EXPECT_NEAR(o.direction(), c.out, 1e-5) << c.in;
        EXPECT_NEAR(o.angle(), c.out, 1e-5) << c.in;
    }
    Obj o(Point(0, 0), 0);
    o.set_direction(1.5f);
    // A value that is not finite leaves the old one standing: the direction keeps 1.5 and the
    // angle its initial 0.
    o.set_direction(std::numeric_limits<float>::quiet_NaN());
    o.set_angle(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(o.direction(), 1.5f);
    EXPECT_FLOAT_EQ(o.angle(), 0.0f);
}

TEST(Obj, AskingForAMissingPropertyCreatesNothing) {
    Obj o(Point(1, 2), 3);
    // The lookup must not insert an empty entry under the name, which the count below would
    // reveal.
    EXPECT_EQ(o.property("image"), nullptr);
    EXPECT_FALSE(o.has_property("image"));
    EXPECT_EQ(o.property_count(), 0u);
    EXPECT_THROW(o.set_property("image", nullptr), std::logic_error);
}

TEST(Obj, ReplacingAPropertyInAGameUnsetsTheOldBeforeSettingTheNew) {
    std::vector<std::string> log;
    logic::Game game(1);
    Obj o(Point(0, 0), 0);
    o.set_property("image", std::make_shared<RecordingProperty>(&log, "a"));
    EXPECT_TRUE(log.empty());  // outside a game neither hook runs
    // The object lives on the stack, so the pointer handed to the game gets a deleter that does
    // nothing.
    game.add_object(std::shared_ptr<Obj>(&o, [](Obj*) {}));
    auto b = std::make_shared<RecordingProperty>(&log, "b");
    o.set_property("image", b);
    // The log is not cleared after add_object, so this also shows that joining a game ran no set
    // hook for the property already there.
    EXPECT_EQ(log, (std::vector<std::string>{"a unset", "b set"}));
    EXPECT_EQ(b->owner(), &o);
    EXPECT_EQ(o.property("image"), b);
}

TEST(Obj, CopySharesPropertiesWhoseOwnerStaysTheSource) {
    std::vector<std::string> log;
    Obj source(Point(4, 5), 2);
    source.set_direction(1.0f);
    auto p = std::make_shared<RecordingProperty>(&log, "p");
    source.set_property("shadow", p);
    // The clone holds the same property pointer, not a copy of the property, and taking it over
    // does not change the owner.
    const auto copy = source.clone();
    EXPECT_EQ(copy->position(), Point(4, 5));
    EXPECT_EQ(copy->layer(), 2);
    EXPECT_FLOAT_EQ(copy->direction(), 1.0f);
    EXPECT_EQ(copy->property("shadow"), p);
    EXPECT_EQ(p->owner(), &source);
}

TEST(Obj, GameAddsAndRemovesWithCallbacksOrWithout) {
    logic::Game game(1);
    auto o = std::make_shared<Obj>(Point(0, 0), 0);
    game.add_object(o);  // no callbacks set: still attached
    EXPECT_EQ(o->game(), &game);
    game.remove_object(o);
    EXPECT_EQ(o->game(), nullptr);

    int added = 0, removed = 0;
    // Set only after the first add and remove, so just the second pair is counted, and only if the
    // callback gets this very object.
    game.set_object_added_callback([&](const std::shared_ptr<Obj>& x) { added += x == o; });
    game.set_object_removed_callback([&](const std::weak_ptr<Obj>& x) { removed += x.lock() == o; });
    game.add_object(o);
    game.remove_object(o);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
}

TEST(Mission, TenBallsOneAtATimeEndExactlyAtOneHundred) {
    logic::Mission m(10);
    // Each ball is worth slightly more than 10, since the total shared out is a little above 100.
    // Ten float additions therefore cannot end just short, and the cap brings the sum to exactly
    // 100.
    for (int i = 0; i < 9; ++i) m.add_balls(1);
    EXPECT_LT(m.progress(), 100.0f);
    m.add_balls(1);
    EXPECT_EQ(m.progress(), 100.0f);
    m.add_balls(3);
    EXPECT_EQ(m.progress(), 100.0f);
}

TEST(Mission, ProgressIsCappedAndResultSetOnlyByWinOrLoss) {
    logic::Mission m(7);
    EXPECT_FLOAT_EQ(m.progress_per_ball(), static_cast<float>(100.0009994506836 / 7));
    m.add_progress(150.0f);
    EXPECT_EQ(m.progress(), 100.0f);
    // Full progress alone does not finish a mission; a call to set_won or set_lost does.
    EXPECT_FALSE(m.is_finished());
    m.set_won();
    EXPECT_TRUE(m.is_finished());
    EXPECT_EQ(m.result(), logic::Mission::kWon);
    logic::Mission lost(3);
    lost.set_lost();
    EXPECT_EQ(lost.result(), logic::Mission::kLost);
    lost.reset_progress();
    EXPECT_EQ(lost.progress(), 0.0f);
}

TEST(Mission, NeedsAPositiveBallCount) {
    // The share of one ball is the total divided by the count, so a count of 0 would have no
    // finite share.
    EXPECT_THROW(logic::Mission(0), std::logic_error);
    EXPECT_THROW(logic::Mission(-4), std::logic_error);
}
