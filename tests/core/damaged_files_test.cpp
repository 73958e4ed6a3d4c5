// Damaged progress files: truncated, zero-filled and random files never crash a load, loading
// never writes over the file it read, what could not be read is kept as ".bak", and a save that is
// killed at any moment leaves either the old file or the new one.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <vector>
#include <functional>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include "bytes.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/results_manager.hpp"
#include "core/session.hpp"
#include "level_fixture.hpp"
#include "log_lines.hpp"
#include "platform/atomic_file.hpp"
#include "platform/crt_random.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

namespace fs = std::filesystem;

// Joins the name to the data folder of the current test home, so tests that never change the
// current folder still reach their files.
std::string path_in_home(const std::string& name) { return (test_support::current_home().data() / name).string(); }

// Each profile gets strings of its own, since the result is stored under "S" plus the name ("SAnn"
// for "Ann"), and a current stage that differs from the stage in its result. The campaign data
// hangs on the profile as a property, which the carry test later fetches back by its type.
std::shared_ptr<Profile> player(const std::string& name) {
    auto p = std::make_shared<Profile>(name);
    auto c = std::make_shared<CampaignPlayer>();
    c->set_result("S" + name, std::make_shared<ScoreLevelResult>(100, Stage(1, 1)));
    c->set_current_stage(Stage(2, 0));
    p->set_property(c);
    return p;
}

// The bytes of a store holding just these players (the store saves itself once more as it goes).
Bytes good_profiles_file(const std::string& path, std::initializer_list<const char*> names) {
    // The store loads whatever its path already holds, so a file left by an earlier step would add
    // its players to the ones asked for.
    fs::remove(path);
    {
        Profiles store;
        store.set_file(path.c_str());
        for (const char* name : names) store.add(player(name));
    }
    // Read only after the block above has ended: the store's last save happens in its destructor,
    // and the bytes must be those of the finished file.
    Bytes bytes = as_bytes(test_support::read_file(path));
    fs::remove(path);
    return bytes;
}

// The damaged variants of a good file: cuts, zeros, random bytes and single flipped bytes.
std::vector<Bytes> damaged_variants(const Bytes& good) {
    // The good file must be longer than 25 bytes, or the fixed cuts would run past its end. Cut 0
    // gives an empty file, cut 21 leaves just the header, cut 25 stops right before the count of a
    // profiles file, and the last one loses a single byte. With the zero-filled copy and three
    // variants in each of eight rounds, the list holds 34 files.
    std::vector<Bytes> out;
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{17}, std::size_t{21},
                            std::size_t{25}, good.size() / 3, good.size() / 2, good.size() - 1})
        out.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    out.push_back(zeros(good.size()));
    // The seed is fixed, so each run builds the same variants and a failure can be repeated.
    platform::CrtRandom random(7);
    for (int i = 0; i < 8; ++i) {
        Bytes noise(good.size());
        for (auto& b : noise) b = static_cast<std::uint8_t>(random.next());
        out.push_back(noise);
        Bytes flipped = good;
        // Picks an offset from 21 to the last byte, so the header stays whole. For a file of 100
        // bytes a draw of 85 gives 85 % 79 = 6 and so offset 27. XOR with 0xFF changes every bit
        // of the byte, so the variant can never equal the good file.
        flipped[21 + static_cast<std::size_t>(random.next()) % (good.size() - 21)] ^= 0xFF;
        out.push_back(flipped);
        Bytes tail_noise = good;  // a good header and a random body
        for (std::size_t j = 21; j < tail_noise.size(); ++j) tail_noise[j] = static_cast<std::uint8_t>(random.next());
        out.push_back(tail_noise);
    }
    return out;
}

// Call this after a load and before the next save, because a save replaces the file that is
// compared here. A backup may exist for any variant and must then match byte for byte; it is
// demanded only when the caller knows that the file cannot have been read whole.
void expect_file_kept(const std::string& path, const Bytes& damaged, bool must_have_backup) {
    EXPECT_EQ(as_bytes(test_support::read_file(path)), damaged) << "loading wrote over the file";
    const std::string backup = path + ".bak";
    if (fs::exists(backup)) {
        EXPECT_EQ(as_bytes(test_support::read_file(backup)), damaged);
        // Removed so that the next variant cannot pass on the backup of this one.
        fs::remove(backup);
    } else {
        EXPECT_FALSE(must_have_backup) << "no backup of a file read only in part";
    }
}

TEST(DamagedFiles, ProfilesNeverCrashAndTheDamagedFileIsKept) {
    const std::string path = path_in_home("profiles.dat");
    const Bytes good = good_profiles_file(path, {"Ann", "Bob", "Cid"});
    for (const Bytes& damaged : damaged_variants(good)) {
        test_support::write_file(path, as_string(damaged));
        {
            Profiles store;
            store.set_file(path.c_str());
            // Damage may lose profiles but must not invent them: the good file held three. The
            // loop below also checks that no slot was left without a profile.
            EXPECT_LE(store.size(), 3u);
            for (unsigned i = 0; i < store.size(); ++i) EXPECT_TRUE(store.at(i));
            // A backup is demanded only for files that were cut but not empty. A changed byte in a
            // file of full length may still read as a valid value, so those variants may go either
            // way.
            expect_file_kept(path, damaged, damaged.size() < good.size() && !damaged.empty());
            // The store must stay usable after a bad load, so a new player has to survive a save
            // and a fresh load.
            store.add(player("New"));
            EXPECT_TRUE(store.save());
        }
        Profiles reread;
        reread.set_file(path.c_str());
        EXPECT_TRUE(reread.exists("New"));
        // The earlier backup was deleted by expect_file_kept, so one found here would mean that
        // the rewritten file was itself read only in part.
        EXPECT_FALSE(fs::exists(path + ".bak"));
    }
}

TEST(DamagedFiles, AProfilesFileCutInTheSecondProfileKeepsTheFirst) {
    const std::string path = path_in_home("profiles.dat");
    {
        Profiles store;
        store.set_file(path.c_str());
        store.add(std::make_shared<Profile>("A"));
        store.add(std::make_shared<Profile>("B"));
        store.add(std::make_shared<Profile>("C"));
        ASSERT_TRUE(store.save());
    }
    // Header and counts 29 bytes, the first record 84 (its names first met), the second 41.
    Bytes bytes = as_bytes(test_support::read_file(path));
    // Guards the sum that the cut below rests on: if the format changes its record sizes, this
    // stops the test before 130 points somewhere else.
    ASSERT_EQ(bytes.size(), 29u + 84u + 41u + 41u);
    // The first record ends at 29 + 84 = 113 and the second at 154, so a cut at 130 leaves 17
    // bytes of the second. "A" is whole, "B" is broken off and "C" is gone.
    test_support::write_file(path, as_string(Bytes(bytes.begin(), bytes.begin() + 130)));
    Profiles store;
    store.set_file(path.c_str());
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.at(0)->name(), "A");
    EXPECT_TRUE(fs::exists(path + ".bak"));
}

TEST(DamagedFiles, ACountThatSaysTooFewKeepsTheUnreadProfilesAside) {
    const std::string path = path_in_home("profiles.dat");
    Bytes bytes = good_profiles_file(path, {"Ann", "Bob", "Cid"});
    // Pins the place of the count, four bytes from offset 25 with the low byte first, so the
    // change below is sure to hit it.
    ASSERT_EQ(Bytes(bytes.begin() + 25, bytes.begin() + 29), (Bytes{3, 0, 0, 0}));
    // With a count of 1 the load stops after Ann although two good records follow. Nothing in the
    // file is malformed; the bytes left over are what must trigger the backup.
    bytes[25] = 1;
    test_support::write_file(path, as_string(bytes));
    {
        Profiles store;
        store.set_file(path.c_str());
        ASSERT_EQ(store.size(), 1u);
        EXPECT_EQ(store.at(0)->name(), "Ann");
    }  // saved as it goes: only the backup still holds Bob and Cid
    // The comparison is with the altered bytes, count 1 included, because the backup is a copy of
    // the file as it was found.
    EXPECT_EQ(as_bytes(test_support::read_file(path + ".bak")), bytes);
}

TEST(DamagedFiles, TheCountEscapeGivesTheRealCount) {
    const std::string path = path_in_home("profiles.dat");
    Bytes bytes = good_profiles_file(path, {"Ann", "Bob"});
    ASSERT_EQ(Bytes(bytes.begin() + 25, bytes.begin() + 29), (Bytes{2, 0, 0, 0}));
    // The first four bytes are the escape 0xFFFFFFFE, low byte first, and the next four hold the
    // real count, 2. The count field grows from four bytes to eight and the records behind it move
    // up by four.
    const Bytes escaped = {0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0};
    bytes.erase(bytes.begin() + 25, bytes.begin() + 29);
    bytes.insert(bytes.begin() + 25, escaped.begin(), escaped.end());
    test_support::write_file(path, as_string(bytes));
    Profiles store;
    store.set_file(path.c_str());
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.at(1)->name(), "Bob");
    // No backup means that the escaped form was read to its end as a good file.
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

// The carried lives, coins and score start the next sub-level as they are: values play never
// carries would start a game that cannot be lost or that overflows at its first step.
TEST(DamagedFiles, ACarryPlayCannotLeaveMakesItsProfileDamaged) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    // A valid carry needs at least 1 life and no negative coins or score; the largest int is still
    // accepted. The third case has 0 lives but loads, because its carry is marked as not valid and
    // the values then do not count.
    const struct {
        bool valid;
        int lives, coins, score;
        bool loads;
    } cases[] = {
        {true, 1, 0, 0, true},          {true, kMost, kMost, kMost, true}, {false, 0, 0, 0, true},
        {true, 0, 0, 0, false},         {true, -1, 0, 0, false},           {true, kLeast, 0, 0, false},
        {true, 3, -1, 0, false},        {true, 3, 0, -1, false},           {true, 3, 0, kLeast, false},
    };
    const std::string path = path_in_home("profiles.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives, " + std::to_string(c.coins) + " coins, " +
                     std::to_string(c.score) + " points, carried: " + std::to_string(c.valid));
        // Without this the writing store would first load the players of the case before.
        fs::remove(path);
        {
            Profiles store;
            store.set_file(path.c_str());
            store.add(player("Ann"));
            auto bob = player("Bob");
            auto campaign = bob->property<CampaignPlayer>();
            campaign->set_carry(tolva::orx::logic::GameStats{c.lives, c.coins, c.score, {}});
            campaign->set_carry_valid(c.valid);
            store.add(bob);
        }
        Profiles store;
        store.set_file(path.c_str());
        // Ann stands before Bob in the file, so a refused Bob leaves a store of one, and the file
        // counts as damaged.
        ASSERT_EQ(store.size(), c.loads ? 2u : 1u);
        EXPECT_EQ(store.at(0)->name(), "Ann");
        EXPECT_EQ(fs::exists(path + ".bak"), !c.loads);
        if (c.loads) {
            EXPECT_EQ(store.at(1)->property<CampaignPlayer>()->carry().lives, c.lives);
        }
        fs::remove(path + ".bak");
        store.set_file("");
    }
}

TEST(DamagedFiles, ResultsNeverCrashAndTheDamagedFileIsKept) {
    const std::string path = path_in_home("results.bin");
    Bytes good;
    {
        ResultsManager results(path, 10);
        for (int i = 1; i <= 5; ++i)
            results.add(results_table_id, ResultEntry("p" + std::to_string(i), std::make_shared<ScoreLevelResult>(i, Stage())));
        // Read while the manager is still open, so this relies on add having written the file
        // already, unlike the profiles, which are read after their store is gone.
        good = as_bytes(test_support::read_file(path));
    }
    for (const Bytes& damaged : damaged_variants(good)) {
        test_support::write_file(path, as_string(damaged));
        ResultsManager results(path, 10);
        // Asks for up to 20 entries, more than the 5 that were stored, so surplus entries made up
        // from damage would show.
        EXPECT_LE(results.entries(results_table_id, 20).size(), 5u);
        expect_file_kept(path, damaged, damaged.size() < good.size() && !damaged.empty());
    }
}

TEST(DamagedFiles, StatisticsNeverCrashAndTheDamagedFileIsKept) {
    InHome home;
    Profiles profiles;
    SingleSession session(profiles);
    // Counters of the session and of two named players are all set, so the file holds data of both
    // kinds for the variants to damage.
    session.statistics().add_chain();
    session.player_statistics("x").add_combo();
    session.player_statistics("y").add_sniper();
    const std::string path = statistics_file_path();
    ASSERT_TRUE(save_statistics_file(session, path));
    const Bytes good = as_bytes(test_support::read_file(path));
    for (const Bytes& damaged : damaged_variants(good)) {
        test_support::write_file(path, as_string(damaged));
        // A fresh session for each variant, so nothing loaded from one damaged file is carried
        // into the next load.
        SingleSession other(profiles);
        load_statistics_file(other, path);
        expect_file_kept(path, damaged, damaged.size() < good.size() && !damaged.empty());
    }
}

// Whether an error entry of its own starts with `text`.
bool has_error_line(const std::vector<std::string>& lines, const std::string& text) {
    // The callers pass their texts without the "[] error: " prefix, so the match relies on
    // lines_starting_with returning what follows it. A message run on behind another in the same
    // line is not found, which is how the tests check for one message a line.
    for (const auto& line : lines_starting_with(lines, "[] error: "))
        if (line.rfind(text, 0) == 0) return true;
    return false;
}

TEST(DamagedFiles, ADamagedFileIsExplainedInTheLogOneMessageALine) {
    InHome home;
    Profiles profiles;
    SingleSession session(profiles);
    // The word in `what` goes into the expected log text, so it must match the wording the loaders
    // use.
    struct Case {
        std::string what;
        std::string path;
        std::function<void()> write_good;
        std::function<void()> load;
    } cases[] = {
        {"profiles", path_in_home("profiles.dat"),
         [] {
             Profiles store;
             store.set_file(path_in_home("profiles.dat").c_str());
             store.add(player("Ann"));
         },
         [] {
             Profiles store;
             store.set_file(path_in_home("profiles.dat").c_str());
             store.set_file("");
         }},
        {"best results", path_in_home("results.bin"),
         [] {
             ResultsManager results(path_in_home("results.bin"), 10);
             results.add("T", ResultEntry("p", std::make_shared<ScoreLevelResult>(5, Stage())));
         },
         [] { ResultsManager results(path_in_home("results.bin"), 10); }},
        {"statistics", statistics_file_path(), [&] { save_statistics_file(session, statistics_file_path()); },
         [&] { load_statistics_file(session, statistics_file_path()); }},
    };
    for (const auto& c : cases) {
        c.write_good();
        Bytes bytes = as_bytes(test_support::read_file(c.path));
        // Losing only the last byte is the smallest cut, and it must already be reported as a
        // partial read.
        bytes.resize(bytes.size() - 1);
        test_support::write_file(c.path, as_string(bytes));
        const auto lines = logged_lines(c.load);
        EXPECT_TRUE(has_error_line(lines, "The " + c.what + " file " + c.path + " could be read only in part"))
            << c.what << ": " << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_error_line(lines, "The damaged file " + c.path + " is kept as " + c.path + ".bak"))
            << c.what << ": " << ::testing::PrintToString(lines);
        fs::remove(c.path + ".bak");
    }
}

TEST(DamagedFiles, ASaveThatCannotBeMadeSaysSoAndIsLogged) {
    InHome home;
    Profiles profiles;
    SingleSession session(profiles);
    // A plain file where the saves folder should be: no file can be made below it.
    const auto blocker = test_support::current_home().data() / "blocker";
    test_support::write_file(blocker, "a file where a folder should be");
    const std::string folder = (blocker / "saves").string();
    struct Case {
        std::string what;
        std::function<bool(const std::string& folder)> save;
    } cases[] = {
        {"profiles",
         [](const std::string& in) {
             Profiles store;
             store.set_file((in + "/profiles.dat").c_str());
             store.add(player("Ann"));
             const bool saved = store.save();
             store.set_file("");
             return saved;
         }},
        {"best results",
         [](const std::string& in) {
             ResultsManager results(in + "/results.bin", 10);
             results.add("T", ResultEntry("p", std::make_shared<ScoreLevelResult>(5, Stage())));
             return results.save();
         }},
        {"statistics", [&](const std::string& in) { return save_statistics_file(session, in + "/stats.dat"); }},
    };
    for (const auto& c : cases) {
        // Starts as true so that a save which never sets it fails the check below.
        bool saved = true;
        const auto lines = logged_lines([&] { saved = c.save(folder); });
        EXPECT_FALSE(saved) << c.what;
        EXPECT_TRUE(has_error_line(lines, "Cannot save the " + c.what + ": ")) << ::testing::PrintToString(lines);
        // The same save into a usable folder must succeed, which shows that the failure above came
        // from the blocked path and not from the case itself.
        EXPECT_TRUE(c.save(path_in_home("good"))) << c.what;
    }
    // The store saves once more as it goes; failing there is logged, never thrown.
    const auto lines = logged_lines([&] {
        Profiles store;
        store.set_file((folder + "/profiles.dat").c_str());
        store.add(player("Ann"));
    });
    EXPECT_TRUE(has_error_line(lines, "Cannot save the profiles: ")) << ::testing::PrintToString(lines);
}

// The child never returns into the test: it saves, or dies trying.
[[noreturn]] void save_in_child(const std::string& path, bool kill_before_rename) {
    // The hook is set after the fork, so it exists only in the child's memory and the parent's own
    // saves are not affected.
    if (kill_before_rename)
        platform::set_replace_hook_for_tests([](const std::string&, const std::string&) { ::raise(SIGKILL); });
    // Loads the old file with Ann and adds Bob, so each save writes the same bytes as new_bytes in
    // the parent. A change to what is added here must be made there too.
    Profiles store;
    store.set_file(path.c_str());
    store.add(player("Bob"));
    // Saves without end, so that a kill from the parent is likely to fall somewhere inside a save.
    for (;;) store.save();
}

TEST(DamagedFiles, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    const std::string path = path_in_home("profiles.dat");
    const Bytes new_bytes = good_profiles_file(path, {"Ann", "Bob"});
    const Bytes old_bytes = good_profiles_file(path, {"Ann"});
    // Were both files equal, each round would count as old and new at once and prove nothing.
    ASSERT_NE(old_bytes, new_bytes);
    int old_seen = 0;
    int new_seen = 0;
    for (int round = 0; round < 24; ++round) {
        test_support::write_file(path, as_string(old_bytes));
        // True for rounds 0, 4, 8, 12, 16 and 20, the six that the final count of old files
        // expects.
        const bool before_rename = round % 4 == 0;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_in_child(path, before_rename);
        if (!before_rename) {
            // The wait grows with the round, from 2 ms in round 1 to 46 ms in round 23.
            usleep(static_cast<useconds_t>(round * 2000));  // spreads the moments of the kill
            kill(child, SIGKILL);
        }  // otherwise the child kills itself between its synced write and the rename
        int status = 0;
        // Waits until the child is gone, so nothing can still write to the file when it is read
        // below.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const Bytes now = as_bytes(test_support::read_file(path));
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << "round " << round << ": " << now.size() << " bytes";
        if (before_rename) {
            EXPECT_EQ(now, old_bytes);
        }
        old_seen += now == old_bytes;
        new_seen += now == new_bytes;
    }
    EXPECT_GE(old_seen, 6);  // every round that died just before its rename
    // Each round must have matched exactly one of the two files; a torn file would leave the sum
    // below 24.
    EXPECT_EQ(old_seen + new_seen, 24);
}

}  // namespace
}  // namespace tolva::orx::core
