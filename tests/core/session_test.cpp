// The session: the catalogue check at set-up, logging on, best results, statistics records and
// their file, and the saved game of the current player.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bytes.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "core/skin_access.hpp"
#include "error_text.hpp"
#include "level_fixture.hpp"
#include "log_lines.hpp"
#include "lyra/config_store.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

// Runs a SingleSession over a small level catalogue written into the test home. Building the
// session checks the ids of levels and sub-levels and throws at the first level or id that fails,
// so the levels must be on disk before it is built. After that the tests go through the session:
// logging a player on can save the profiles store it was given, and the statistics records travel
// to and from their file by way of free functions that take the session.
std::string profiles_path() { return (test_support::current_home().data() / "profiles.dat").string(); }

// Levels count from 0, so c is level 2. Its own empty id and those of its sub-levels 0 and 2 make
// the 3 errors, reported in one message.
TEST(Session, TheCatalogueCheckCountsMissingIdsAndNamesTheLevel) {
    InHome home;
    InHome::level("a", "LA", {{0, "a0"}});
    InHome::level("b", "LB", {{0, "b0"}});
    InHome::level("c", "", {{0, ""}, {1, "c1"}, {2, ""}});
    Profiles profiles;
    EXPECT_EQ(message_of([&] { SingleSession session(profiles); }), "Found 3 error(s) during loading level: 2");
}

// Level and sub-level ids share one set: the cases clash a sub-level with another level, two
// levels, two sub-levels of one level, and a level with its own sub-level.
TEST(Session, TheCatalogueCheckNamesAnIdUsedTwice) {
    struct Case {
        std::function<void()> build;
        const char* message;
    } cases[] = {
        {[] {
             InHome::level("a", "LA", {{0, "a0"}});
             InHome::level("b", "LB", {{0, "LA"}});
         },
         "Guid LA duplicated"},
        {[] {
             InHome::level("a", "LA", {{0, "a0"}});
             InHome::level("b", "LA", {{0, "b0"}});
         },
         "Guid LA duplicated"},
        {[] { InHome::level("a", "LA", {{0, "x"}, {1, "x"}}); }, "Guid x duplicated"},
        {[] { InHome::level("a", "LA", {{0, "LA"}}); }, "Guid LA duplicated"},
    };
    for (const auto& c : cases) {
        // Levels of the case before would spoil the next one: the third writes only folder a, and
        // the second's b would still carry LA.
        std::filesystem::remove_all(test_support::current_home().root() / "data" / "levels-xml");
        InHome home;
        c.build();
        Profiles profiles;
        EXPECT_EQ(message_of([&] { SingleSession session(profiles); }), c.message);
    }
}

TEST(Session, TheCatalogueCheckLogsEachStepOnALineOfItsOwn) {
    InHome home;
    InHome::level("a", "LA", {{0, "a0"}});
    const auto lines = logged_lines([] {
        Profiles profiles;
        SingleSession session(profiles);
    });
    // Nothing else is logged: the graphics settings folder among the level folders is no level,
    // and skipping it is no error.
    const auto steps = lines_starting_with(lines, "[Core.Session_Impl_] ");
    // A line without the prefix makes the two counts differ, and the message then prints all lines
    // to show which one it was.
    EXPECT_EQ(lines.size(), steps.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(steps, (std::vector<std::string>{"Levels invariant check begin", "Whether to check up all levels have guids",
                                               "Whether to check up guids of levels and sub-levels are unique",
                                               "Levels invariant check end"}));
}

// The order of members matters. The session is built in the constructor's body, after the levels
// are written, hence the pointer; being last it goes first, while the profiles it uses still
// exist. The home goes after the profiles, which may save as they go.
class SessionFixture : public ::testing::Test {
protected:
    SessionFixture() {
        InHome::level("a", "LA", {{0, "a0"}, {1, "a1"}});
        profiles_.set_file(profiles_path().c_str());
        session_ = std::make_unique<SingleSession>(profiles_);
    }
    InHome home_;
    Profiles profiles_;
    std::unique_ptr<SingleSession> session_;
};

// Ann has no campaign progress, so logging on gives her some and saves the store; Bob brings his
// own and nothing is written. Logging on or off sets the session time back to 0, and logging off
// keeps the last name.
TEST_F(SessionFixture, LoggingOnANewPlayerGivesProgressAndSavesOnce) {
    auto ann = std::make_shared<Profile>("Ann");
    profiles_.add(ann);
    session_->add_session_time(5.0f);
    session_->set_current_profile(ann);
    EXPECT_EQ(session_->session_time(), 0.0f);
    EXPECT_TRUE(ann->property<CampaignPlayer>());
    EXPECT_EQ(session_->last_profile_name(), "Ann");
    ASSERT_TRUE(std::filesystem::exists(profiles_path()));

    std::filesystem::remove(profiles_path());
    auto bob = std::make_shared<Profile>("Bob");
    bob->set_property(std::make_shared<CampaignPlayer>());
    session_->set_current_profile(bob);
    EXPECT_EQ(session_->last_profile_name(), "Bob");
    EXPECT_FALSE(std::filesystem::exists(profiles_path()));  // already had progress: nothing saved

    session_->add_session_time(2.0f);
    session_->set_current_profile(nullptr);
    EXPECT_FALSE(session_->has_current_profile());
    EXPECT_EQ(session_->session_time(), 0.0f);
    EXPECT_EQ(session_->last_profile_name(), "Bob");
}

TEST_F(SessionFixture, TheSavedGameLivesInTheAutosaveFolderUnderThePlayersId) {
    auto ann = std::make_shared<Profile>("Ann");
    session_->set_current_profile(ann);
    EXPECT_FALSE(session_->saved_game_exists());
    // The name comes from the campaign progress, which Ann has only since logging on.
    const std::string name = ann->property<CampaignPlayer>()->saved_game_name();
    const auto path = std::filesystem::path(platform::user_data_folder()) / "saves" / "autosave" / name;
    test_support::write_file(path, "saved game");
    EXPECT_TRUE(session_->saved_game_exists());
    session_->remove_saved_game();
    EXPECT_FALSE(session_->saved_game_exists());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Scores exist only for the nodes in the map, and get_int throws for others, so reading a score
// without asking first fails the test. text keeps the last seven characters of the key, the length
// of "player1", so a key must be at least that long.
class FakeSkin final : public SkinValues {
public:
    bool value_exist_at(const std::string& node, const std::string& attribute) const override {
        return attribute == "score" && scores.count(node) != 0;
    }
    int get_int(const std::string& node, const std::string&) const override { return scores.at(node); }
    std::wstring text(const std::string& key) const override { return L"name of " + std::wstring(key.end() - 7, key.end()); }
    std::map<std::string, int> scores;
};

// player3 is missing, so the 100 of player4 is never taken; the two that are taken come back
// ranked, 900 before 500.
TEST_F(SessionFixture, DefaultBestResultsStopAtTheFirstMissingPlayer) {
    FakeSkin skin;
    skin.scores = {{"menu/best-results/default/player1", 500},
                   {"menu/best-results/default/player2", 900},
                   {"menu/best-results/default/player4", 100}};
    set_skin_values(&skin);
    session_->add_default_best_results();
    // The skin is a local object, so the pointer is cleared before the first ASSERT, which could
    // leave the test early.
    set_skin_values(nullptr);
    auto best = session_->best_results(10);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].player_name(), "name of player2");
    EXPECT_EQ(result_score(best[0].result().get()), 900);
    EXPECT_EQ(std::dynamic_pointer_cast<ScoreLevelResult>(best[1].result())->stage(), Stage(0, 0));
    EXPECT_EQ(session_->best_results(1).size(), 1u);
}

// The id given as seven characters with a zero byte inside comes back as "a1": it counts up to the
// zero. The second session starts with fresh records, so the counts of 1 must come from the file.
TEST_F(SessionFixture, StatisticsSurviveTheirFile) {
    session_->statistics().add_chain();
    session_->statistics().update_time(1.0f);
    session_->player_statistics(std::string("a1\0junk", 7)).add_word();
    session_->player_statistics("a0");
    const std::string path = statistics_file_path();
    ASSERT_TRUE(save_statistics_file(*session_, path));

    Profiles other_profiles;
    SingleSession other(other_profiles);
    ASSERT_TRUE(load_statistics_file(other, path));
    EXPECT_EQ(other.statistics().chain_num().value, 1u);
    EXPECT_TRUE(other.statistics().used());
    EXPECT_EQ(other.player_statistics("a1").words_num().value, 1u);
    EXPECT_FALSE(other.player_statistics("a0").used());
}

TEST_F(SessionFixture, AnEmptyStatisticsFileIsItsHeaderAndTwoZeroRecordsWorth) {
    const std::string path = statistics_file_path();
    ASSERT_TRUE(save_statistics_file(*session_, path));
    const Bytes expected = cat({ascii("tolva::io::Stream"), {2, 0, 0, 0}, {0}, {0}, zeros(266), {0, 0, 0, 0}});
    EXPECT_EQ(as_bytes(test_support::read_file(path)), expected);
}

TEST_F(SessionFixture, TheStatisticsFileListsEverySubLevelRecordInIdOrder) {
    session_->player_statistics("b").add_word();
    session_->player_statistics("a").set_player_name("Z");
    session_->player_statistics("c");  // only looked at: a fresh record, written all the same
    const std::string path = statistics_file_path();
    ASSERT_TRUE(save_statistics_file(*session_, path));
    // Entry 0 of a record: version, value, stage form, player; then eleven more and the tail.
    const Bytes named_entry = cat({{0}, zeros(4), zeros(12), {1, 0, 0, 0}, ascii("Z")});
    // Two leading bytes, twelve entries of 22 bytes and a tail of 12 make 278: the 266 of a record
    // without names plus one letter for each entry.
    Bytes named_record = {0, 0};
    for (int i = 0; i < 12; ++i) named_record = cat({named_record, named_entry});
    named_record = cat({named_record, zeros(12)});
    // Records were made in the order b, a, c and are written a, b, c. An unnamed entry takes 21
    // bytes, so the word count of b, in its sixth entry, follows 2 + 21 * 5 + 1 = 108 zeros. The
    // game-wide record stays zero: a word added to a sub-level is not added there.
    const Bytes expected = cat({
        ascii("tolva::io::Stream"), {2, 0, 0, 0},
        {0},                                                     // the file's version
        {0}, zeros(266),                                         // body version, game-wide record
        {3, 0, 0, 0},                                            // three sub-level records
        {1, 0, 0, 0}, ascii("a"), named_record,
        {1, 0, 0, 0}, ascii("b"), zeros(2 + 21 * 5 + 1), {1, 0, 0, 0}, zeros(16 + 21 * 6 + 12),  // words_num 1
        {1, 0, 0, 0}, ascii("c"), zeros(266),
    });
    ASSERT_EQ(named_record.size(), 266u + 12u);
    EXPECT_EQ(as_bytes(test_support::read_file(path)), expected);
}

// The one level has two sub-levels but counts once; index 1, the first past the end, throws.
TEST_F(SessionFixture, LevelsAreReachedThroughTheSession) {
    EXPECT_EQ(session_->levels().size(), 1u);
    EXPECT_EQ(session_->level_descriptor(0).id(), "LA");
    EXPECT_EQ(message_of([&] { session_->level_descriptor(1); }), "Attempt to take non-existent level");
}

}  // namespace
}  // namespace tolva::orx::core
