// The profiles store and its file: golden bytes, the list rules, damaged files and safe saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "bytes.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/shared_io.hpp"
#include "test_support/temp_home.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

// Checks the profiles store both by the exact bytes of its file and by what a second store reads
// back. The tests that touch the disk share this path: set_file reads a file already there, save
// writes it, and so does a store as it goes, which is why the first store's block closes before
// the file is read again. golden_campaign builds the object whose bytes are kCampaignBody, and
// kProfileFile wraps that body, so a layout change touches all three.
std::string profiles_path() { return (test_support::current_home().data() / "saves" / "profiles.dat").string(); }

std::shared_ptr<Profile> named(const std::string& name) { return std::make_shared<Profile>(name); }

// The format name has no length before it; three little-endian words follow, so an empty store
// takes 17 + 4 + 4 + 4 = 29 bytes.
TEST(Profiles, AnEmptyStoreIsTheHeaderVersionAndCount) {
    Profiles store;
    store.set_file(profiles_path().c_str());
    ASSERT_TRUE(store.save());
    const Bytes expected = cat({ascii("tolva::io::Stream"), {0x02, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(as_bytes(test_support::read_file(profiles_path())), expected);
}

// Adding a listed name drops the older entry and puts the new one last: A, B, C and then B give A,
// C, B, and b follows at index 3. Removing 3 and then 0 takes b and A, which leaves C, B.
TEST(Profiles, AddFindAndRemoveFollowTheListRules) {
    Profiles store;
    store.add(named("A"));
    store.add(named("B"));
    store.add(named("C"));
    store.add(named("B"));
    store.add(named("b"));  // letter case makes a different player
    ASSERT_EQ(store.size(), 4u);
    EXPECT_EQ(store.index_of("b"), 3u);
    // An unknown name gives the size of the list, here 4, and at answers that index with an empty
    // pointer.
    EXPECT_EQ(store.index_of("nobody"), 4u);
    EXPECT_FALSE(store.at(4));
    store.remove(3);
    store.remove(0);
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.at(0)->name(), "C");
    EXPECT_EQ(store.at(1)->name(), "B");
    EXPECT_EQ(store.find("B"), store.at(1));
    store.remove(7);  // past the end: nothing
    EXPECT_EQ(store.size(), 2u);
}

TEST(Profiles, SavedProfilesComeBackWithTheirProgress) {
    {
        Profiles store;
        store.set_file(profiles_path().c_str());
        auto ann = named("Ann");
        auto campaign = std::make_shared<CampaignPlayer>();
        campaign->set_current_stage(Stage(3, 1));
        campaign->set_result("S1", std::make_shared<ScoreLevelResult>(900, Stage(3, 1)));
        ann->set_property(campaign);
        store.add(ann);
        store.add(named("Bob"));
    }  // saved when the store goes
    Profiles store;
    store.set_file(profiles_path().c_str());
    ASSERT_EQ(store.size(), 2u);
    auto campaign = store.at(0)->property<CampaignPlayer>();
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->current_stage(), Stage(3, 1));
    // No call sets the highest level; it follows from the current stage, whose level is 3.
    EXPECT_EQ(campaign->highest_level(), 3u);
    EXPECT_EQ(result_score(campaign->results().at("S1").get()), 900);
    EXPECT_FALSE(store.at(1)->property<CampaignPlayer>());
}

// A player with campaign progress, as the file stores it at version 13. Identities count from 2 in
// writing order (profile, property, result, result counter, property counter, profile counter);
// factory ids from 1 in order of first use.
const Bytes kCampaignBody = cat({
    {0x0D, 0, 0, 0},                                                  // version 13
    {1, 0, 0, 0}, {2, 0, 0, 0}, ascii("S1"),                          // one result, key "S1"
    {4, 0, 0, 0}, {0, 0, 0, 0}, {40, 0, 0, 0}, ascii("class tolva::orx::core::ScoreLevelResult"),
    {20, 0, 0, 0},                                                    // body length
    {0, 0, 0, 0}, {0xDC, 0x05, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0},  // 0, 1500, stage (0, 1)
    {5, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}, ascii("long"), {4, 0, 0, 0}, {0, 0, 0, 0},  // its counter
    {1},                                                              // show help
    {0, 0, 0, 0},                                                     // guid ""
    {0xBC, 0x02, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0},     // mode 0: saved 700 at (1, 2)
    zeros(266),                                                       //   sub-level statistics
    {0, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0},                         //   current stage (2, 1)
    zeros(4), zeros(12), zeros(266), zeros(12),                       // mode 1
    {1}, {0}, {3, 0, 0, 0}, {9, 0, 0, 0}, {0xDC, 0x05, 0, 0}, {2, 0, 0, 0}, {2, 5},  // carry
    zeros(266),                                                       // best statistics
    {2, 0, 0, 0},                                                     // highest level
    {0, 0, 0, 0},                                                     // sub-level bests
    {0, 0, 0, 0},                                                     // mode
    {0},                                                              // campaign finished
    zeros(20), {1, 0, 0, 0}, zeros(264),                              // medal wins, [1][2] = 1
    {0}, zeros(12), {1, 1}, {2, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, // medal counters, mode 0
    {0}, zeros(12), {1, 1}, {0, 0, 0, 0},                             // medal counters, mode 1
    zeros(92), {9, 0, 0, 0},                                          // medal bests, [23] = 9
    {0, 0, 0x20, 0x40},                                               // best session time 2.5
    {4, 0, 0, 0}, zeros(8),                                           // quick-completion bests
});

// The outer length takes in the property counter but not the profile counter: 15 bytes of version,
// name and property count, 42 of key, 54 of object header, 1452 of body and 16 of counter make
// 1579. Both counters name their type by factory id 4, the "long" first spelled out inside
// kCampaignBody, so writing order decides these bytes.
const Bytes kProfileFile = cat({
    ascii("tolva::io::Stream"), {2, 0, 0, 0},
    {0, 0, 0, 0}, {1, 0, 0, 0},                                       // version 0, one profile
    {2, 0, 0, 0}, {0, 0, 0, 0}, {31, 0, 0, 0}, ascii("class tolva::orx::core::Profile"),
    {0x2B, 0x06, 0, 0},                                               // body length 1579
    {0, 0, 0, 0}, {3, 0, 0, 0}, ascii("Ann"), {1, 0, 0, 0},
    {38, 0, 0, 0}, ascii("class tolva::orx::core::CampaignPlayer"),   // property key
    {3, 0, 0, 0}, {0, 0, 0, 0}, {38, 0, 0, 0}, ascii("class tolva::orx::core::CampaignPlayer"),
    {0xAC, 0x05, 0, 0},                                               // body length 1452
    kCampaignBody,
    {6, 0, 0, 0}, {4, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0},           // property counter
    {7, 0, 0, 0}, {4, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0},           // profile counter
});

// The medal win {1, 2} lands after 20 zero bytes, at word 5 = 1 * 3 + 2, so a row holds three;
// medal best 23 is the last of 24 words, after 92 zero bytes. The show-help byte and the {1, 1}
// pairs have no call here: a fresh object writes them.
std::shared_ptr<CampaignPlayer> golden_campaign() {
    auto c = std::make_shared<CampaignPlayer>();
    c->set_result("S1", std::make_shared<ScoreLevelResult>(1500, Stage(0, 1)));
    c->saved_score[0] = 700;
    c->saved_stage[0] = Stage(1, 2);
    c->set_current_stage(Stage(2, 1));
    c->set_carry_valid(true);
    c->set_carry(tolva::orx::logic::GameStats{3, 9, 1500, {2, 5}});
    c->add_medal_win({1, 2});
    // Counting at index 1 makes the list two long, so the file holds the count 2, then 0 and 1;
    // mode 1 stays untouched and writes an empty list.
    c->medal_counters[0].add_quick_complete(1);
    c->raise_medal_best(23, 9);
    c->raise_best_session_time(2.5f);
    c->raise_quick_best(0, 4);
    return c;
}

TEST(Profiles, AProfileWithCampaignProgressIsWrittenByteForByte) {
    {
        Profiles store;
        store.set_file(profiles_path().c_str());
        auto ann = named("Ann");
        ann->set_property(golden_campaign());
        store.add(ann);
        ASSERT_TRUE(store.save());
    }
    ASSERT_EQ(kCampaignBody.size(), 1452u);
    EXPECT_EQ(as_bytes(test_support::read_file(profiles_path())), kProfileFile);

    Profiles store;
    store.set_file(profiles_path().c_str());
    ASSERT_EQ(store.size(), 1u);
    auto c = store.at(0)->property<CampaignPlayer>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->saved_score[0], 700u);
    EXPECT_EQ(c->saved_stage[0], Stage(1, 2));
    EXPECT_EQ(c->current_stage(), Stage(2, 1));
    EXPECT_TRUE(c->carry_valid());
    EXPECT_EQ(c->carry().letters, (std::vector<std::uint8_t>{2, 5}));
    EXPECT_EQ(c->medal_wins({1, 2}), 1u);
    EXPECT_EQ(c->medal_counters[0].quick_complete(1), 1u);
    EXPECT_EQ(c->medal_best(23), 9u);
    EXPECT_EQ(c->best_session_time(), 2.5f);
    EXPECT_EQ(c->quick_best(0), 4u);
    // Saving the loaded store must give the same bytes again, which also covers fields without a
    // check of their own above, such as the sub-level statistics.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(as_bytes(test_support::read_file(profiles_path())), kProfileFile);
}

// How far the file can be read decides what stays. Without a version word A and B are kept; once
// the version is read the list has been emptied, so the missing count in the last case leaves 0.
TEST(Profiles, AFileThatIsNoProfilesFileLeavesTheStoreAsItWas) {
    struct Case {
        const char* what;
        Bytes bytes;
        unsigned kept;
    } cases[] = {
        {"empty", {}, 2},
        {"header without version", cat({ascii("tolva::io::Stream"), {2, 0, 0, 0}}), 2},
        {"version without count", cat({ascii("tolva::io::Stream"), {2, 0, 0, 0}, {0, 0, 0, 0}}), 0},
    };
    for (const auto& c : cases) {
        test_support::write_file(profiles_path(), as_string(c.bytes));
        Profiles store;
        store.add(named("A"));
        store.add(named("B"));
        store.set_file(profiles_path().c_str());
        EXPECT_EQ(store.size(), c.kept) << c.what;
        std::filesystem::remove(profiles_path() + ".bak");
        store.set_file("");  // nothing to save to when the store goes
    }
}

// A property that is not a CampaignPlayer; save and load do nothing, as its test goes through no
// file.
struct OtherProperty final : ProfileProperty {
    void save(tolva::io::OStream&) const override {}
    void load(tolva::io::IStream&) override {}
};

// The key is the class name, so an object of another class can be put under it by hand. property
// then gives an empty pointer instead of the wrong object, and set_property replaces what the key
// held.
TEST(Profile, APropertyUnderAForeignKeyIsNotTakenForCampaignProgress) {
    Profile p("Ann");
    EXPECT_FALSE(p.property<CampaignPlayer>());
    p.properties()["class tolva::orx::core::CampaignPlayer"] = std::make_shared<OtherProperty>();
    EXPECT_FALSE(p.property<CampaignPlayer>());
    p.set_property(std::make_shared<CampaignPlayer>());
    EXPECT_TRUE(p.property<CampaignPlayer>());
    Profile copy(p);
    EXPECT_EQ(copy.property<CampaignPlayer>(), p.property<CampaignPlayer>());  // copies share properties
}

}  // namespace
}  // namespace tolva::orx::core
