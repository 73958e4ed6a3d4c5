// The autosave: save -> load gives back the same game, strip and stage; a save interrupted at any
// step leaves the old autosave loadable and the player's summary as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "gui/desktop/autosave.hpp"
#include "platform/atomic_file.hpp"
#include "test_sub_level.hpp"

namespace gui = tolva::orx::gui;
namespace logic = tolva::orx::logic;
using gui_test::saved_bytes;

namespace {

// Members are built in declaration order, and autosave takes references to desktop, creator and
// strip, so they must stay above it. Two rigs on one folder act as a game that saves and a later
// one that loads.
struct Rig {
    gui_test::TestDesktop desktop;
    gui_test::StripHost strip_host;
    gui::MedalStrip strip{strip_host};
    gui::SimpleGameCreator creator{desktop};
    gui::Autosave autosave{desktop, creator, strip};
    logic::Game game{7};

    explicit Rig(const std::filesystem::path& folder) : desktop(folder) {}
    // Shots are counted from the start of the call: play(200) shoots at steps 0, 40, 80, 120 and
    // 160. Two rigs given the same count therefore get the same input, which the comparison after
    // loading rests on.
    void play(int steps) {
        for (int t = 0; t < steps; ++t) {
            if (t % 40 == 0) game.shoot();
            game.update(0.01f);
        }
    }
};

class AutosaveTest : public gui_test::WithSkin {
protected:
    // The medal table goes in just before the end of the skin's game element: the 7 characters of
    // the closing tag give way to the medals element followed by that same tag. Were the tag not
    // in the skin, find would give npos and replace would throw std::out_of_range.
    void SetUp() override {
        WithSkin::SetUp();
        Skin(std::string(gui_test::kShiftSkin).replace(std::string(gui_test::kShiftSkin).find("</game>"), 7,
                                                       "<medals><game-screen position=\"10,20\" dimensions=\"40,30\" "
                                                       "num_at_row=\"3\"/></medals></game>"));
    }
    // Neither hook belongs to an object of the test, so one left behind would act in the next
    // test. Clearing them here also covers a test that an ASSERT ends early.
    void TearDown() override {
        gui::Autosave::set_fault_for_tests(nullptr);
        platform::set_replace_hook_for_tests(nullptr);
        WithSkin::TearDown();
    }
};

}  // namespace

TEST_F(AutosaveTest, SaveThenLoadGivesBackTheSameGameStripAndStage) {
    Rig saved(folder_ / "data");
    saved.creator.start_game(saved.game);
    saved.play(250);
    // The same medal won twice has to share one cell, which the loaded strip must show with
    // times_won at 2.
    saved.strip.add_medal(4, 1);
    saved.strip.add_medal(4, 1);
    ASSERT_TRUE(saved.autosave.save(saved.game));
    EXPECT_EQ(saved.desktop.campaign.saved_score[0], static_cast<std::uint32_t>(saved.game.score()));
    EXPECT_EQ(saved.desktop.campaign.saved_stage[0], tolva::orx::core::Stage(1, 1));

    Rig loaded(folder_ / "data");
    // The same player (the autosave is named by the player's id).
    loaded.desktop.campaign = saved.desktop.campaign;
    ASSERT_TRUE(loaded.autosave.load(loaded.game));
    EXPECT_EQ(saved_bytes(loaded.game), saved_bytes(saved.game));
    EXPECT_EQ(loaded.strip.cell(4, 1).times_won, 2);
    EXPECT_EQ(loaded.strip.cell(4, 1).x, saved.strip.cell(4, 1).x);
    // A load that succeeds pauses the desktop once and sets its time mark to the loaded game's
    // time. The damaged files further down must leave the pause count at 0.
    EXPECT_EQ(loaded.desktop.pauses, 1);
    EXPECT_EQ(loaded.desktop.time_mark, saved.game.time());
    // Both continue alike (the random generator is the process's, not the saved game's).
    loaded.game.random().set_state(saved.game.random().state());
    saved.play(200);
    loaded.play(200);
    EXPECT_EQ(saved_bytes(loaded.game), saved_bytes(saved.game));
}

TEST_F(AutosaveTest, ASaveInterruptedAtAnyStepLeavesTheOldAutosaveLoadable) {
    Rig rig(folder_ / "data");
    rig.creator.start_game(rig.game);
    rig.play(150);
    ASSERT_TRUE(rig.autosave.save(rig.game));
    // These bytes are the state of the one good save. The game plays on afterwards, so the load at
    // the end matches them only if the old file is still in place.
    const std::string first = saved_bytes(rig.game);
    const auto summary = rig.desktop.campaign.saved_score[0];
    const std::string file_before = test_support::read_file(rig.autosave.path());

    rig.play(300);
    rig.game.add_score(1000);  // the summary would change with a successful save
    for (auto at : {gui::AutosaveStep::folder, gui::AutosaveStep::serialise, gui::AutosaveStep::open_temporary,
                    gui::AutosaveStep::write, gui::AutosaveStep::commit}) {
        // The hook throws at the one step under test and lets the others pass. save turns the
        // exception into false. Since even a fault at commit must leave the summary alone, the
        // summary may change only once that step is past.
        gui::Autosave::set_fault_for_tests([at](gui::AutosaveStep s) {
            if (s == at) throw std::runtime_error("injected fault");
        });
        EXPECT_FALSE(rig.autosave.save(rig.game)) << static_cast<int>(at);
        EXPECT_EQ(test_support::read_file(rig.autosave.path()), file_before) << static_cast<int>(at);
        EXPECT_EQ(rig.desktop.campaign.saved_score[0], summary) << static_cast<int>(at);
    }
    gui::Autosave::set_fault_for_tests(nullptr);
    // A real fault inside the platform's replacement: the temporary file vanishes before the move.
    platform::set_replace_hook_for_tests([](const std::string& temporary, const std::string&) {
        std::filesystem::remove(temporary);
    });
    EXPECT_FALSE(rig.autosave.save(rig.game));
    platform::set_replace_hook_for_tests(nullptr);
    EXPECT_EQ(rig.desktop.campaign.saved_score[0], summary);
    // Counts whatever else lies in the autosave folder, because a failed save also has to clear
    // away its temporary file.
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(gui::Autosave::folder())) leftovers += entry.path() != rig.autosave.path();
    EXPECT_EQ(leftovers, 0u);

    Rig loaded(folder_ / "data");
    loaded.desktop.campaign = rig.desktop.campaign;
    ASSERT_TRUE(loaded.autosave.load(loaded.game));
    EXPECT_EQ(saved_bytes(loaded.game), first);
}

TEST_F(AutosaveTest, ADamagedOrForeignAutosaveFailsCleanly) {
    Rig rig(folder_ / "data");
    rig.creator.start_game(rig.game);
    rig.strip.add_medal(1, 0);
    ASSERT_TRUE(rig.autosave.save(rig.game));
    const std::string good = test_support::read_file(rig.autosave.path());
    std::stringbuf header_only;
    tolva::io::OStream header_writer(&header_only);
    header_writer.write_header();
    const std::size_t header = header_only.str().size();  // the format byte follows the stream header
    ASSERT_EQ(good[header], '\x02');
    // The strip takes 1 byte, a 4-byte count and 72 cells of 12 bytes, 869 bytes together. Its
    // count starts at strip + 1, where a case below writes 0x49, which is 73 and one more than the
    // table holds.
    const std::size_t strip = good.size() - (1 + 4 + 72 * 12);  // the medal strip ends the file

    // Counted from header, the format byte is at 0 and the three 4-byte stage numbers at 1, 5 and
    // 9; the unknown stage puts 7 into the second. The literals with zero bytes are given an
    // explicit length, as std::string would otherwise stop at the first zero.
    struct Case {
        const char* what;
        std::string bytes;
        bool past_header;
        // A stage the catalogue lacks is the game's data failing the file, not the file's bytes.
        bool data_fails = false;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), true},
        {"unknown stage", std::string(good).replace(header + 5, 4, std::string("\x07\0\0\0", 4)), true, true},
        {"format 0 naming an unknown sub-level", good.substr(0, header) + std::string("\0\x03\0\0\0x-y", 8), true, true},
        {"a format from the future", std::string(good).replace(header, 1, "\x03"), true},
        {"a medal strip of more cells than the table", std::string(good).replace(strip + 1, 4, std::string("\x49\0\0\0", 4)), true},
        {"not an object stream", "garbage", false},
    };
    for (const Case& c : cases) {
        test_support::write_file(rig.autosave.path(), c.bytes);
        Rig loaded(folder_ / "data");
        loaded.desktop.campaign = rig.desktop.campaign;
        loaded.desktop.campaign.current_stage() = tolva::orx::core::Stage(0, 0);
        // Gives the strip one used cell, so that an emptied strip (0) can be told from an
        // untouched one (1).
        loaded.strip.add_medal(2, 2);
        if (c.data_fails) {
            EXPECT_THROW(loaded.autosave.load(loaded.game), tolva::orx::gui::GameDataFailure) << c.what;
        } else {
            EXPECT_FALSE(loaded.autosave.load(loaded.game)) << c.what;
        }
        EXPECT_EQ(loaded.desktop.campaign.current_stage(), tolva::orx::core::Stage(0, 0)) << c.what;
        EXPECT_EQ(loaded.desktop.pauses, 0) << c.what;
        // Past the header a failure empties the strip; before it nothing is touched.
        EXPECT_EQ(loaded.strip.used_cells(), c.past_header ? 0 : 1) << c.what;
    }
    // A format-1 file loads and leaves the strip alone.
    std::string format1 = good.substr(0, good.size() - (1 + 4 + 72 * 12));
    // Format 1 shares the stage record and the game with format 2, so cutting off the strip and
    // changing this byte is enough to make one.
    format1[header] = '\x01';
    test_support::write_file(rig.autosave.path(), format1);
    Rig loaded(folder_ / "data");
    loaded.desktop.campaign = rig.desktop.campaign;
    EXPECT_TRUE(loaded.autosave.load(loaded.game));
    EXPECT_EQ(loaded.strip.used_cells(), 0);
}

TEST_F(AutosaveTest, AFormatZeroAutosaveNamesItsSubLevelByIdAndLoads) {
    Rig saved(folder_ / "data");
    saved.creator.start_game(saved.game);
    saved.play(180);
    ASSERT_TRUE(saved.autosave.save(saved.game));
    const std::string good = test_support::read_file(saved.autosave.path());
    std::stringbuf header_only;
    tolva::io::OStream header_writer(&header_only);
    header_writer.write_header();
    const std::size_t header = header_only.str().size();
    // Format 2: format byte, stage record (3 x int32), game, medal strip. Format 0 has the sub-level's
    // id in place of the stage and no strip.
    const std::size_t strip = 1 + 4 + 72 * 12;
    const std::string game_bytes = good.substr(header + 1 + 12, good.size() - header - 1 - 12 - strip);
    // The 8 bytes are format 0, the length 3 as a little-endian int32, and the id. The literal is
    // in two parts because \0 directly before the 1 would be read as the single octal escape \01.
    const std::string format0 = good.substr(0, header) + std::string("\0\x03\0\0\0" "1-1", 8) + game_bytes;
    test_support::write_file(saved.autosave.path(), format0);

    Rig loaded(folder_ / "data");
    loaded.desktop.campaign = saved.desktop.campaign;
    // Starts from another stage, so that (0, 0) after the load can only come from the id in the
    // file.
    loaded.desktop.campaign.current_stage() = tolva::orx::core::Stage(0, 1);
    loaded.strip.add_medal(2, 2);
    ASSERT_TRUE(loaded.autosave.load(loaded.game));
    EXPECT_EQ(saved_bytes(loaded.game), saved_bytes(saved.game));
    EXPECT_EQ(loaded.desktop.campaign.current_stage(), tolva::orx::core::Stage(0, 0));
    EXPECT_EQ(loaded.desktop.pauses, 1);
    EXPECT_EQ(loaded.desktop.time_mark, saved.game.time());
    // A format-0 file carries no strip: the one in hand stays as it was.
    EXPECT_EQ(loaded.strip.used_cells(), 1);
}

TEST_F(AutosaveTest, AContinueThatFailsToLoadBuildsTheLevelsPicturesOnce) {
    Rig rig(folder_ / "data");
    rig.creator.start_game(rig.game);
    ASSERT_TRUE(rig.autosave.save(rig.game));
    const std::string good = test_support::read_file(rig.autosave.path());
    test_support::write_file(rig.autosave.path(), good.substr(0, good.size() / 2));

    // The desktop continues through the real autosave, as the game desktop does.
    struct ContinuingDesktop : gui_test::TestDesktop {
        using TestDesktop::TestDesktop;
        // autosave is built from the creator, which is built from this desktop, so the desktop can
        // only be given its autosave afterwards, by pointer. Until then load_game returns false.
        bool load_game() override { return autosave != nullptr && autosave->load(*game); }
        gui::Autosave* autosave = nullptr;
        logic::Game* game = nullptr;
    };
    ContinuingDesktop desktop(folder_ / "data");
    desktop.campaign = rig.desktop.campaign;
    desktop.saved = true;
    gui_test::StripHost strip_host;
    gui::MedalStrip strip{strip_host};
    gui::SimpleGameCreator creator{desktop};
    gui::Autosave autosave{desktop, creator, strip};
    logic::Game game{7};
    desktop.autosave = &autosave;
    desktop.game = &game;

    // The cut file can't be continued, so start_game returns false, yet the level is there to
    // play. Pictures left over from the failed load would raise the counts: a second copy of the
    // level's own sprite would make 3.
    EXPECT_FALSE(creator.start_game(game));
    EXPECT_EQ(desktop.sprites.size(), 2u);  // the frame sprite and the level's own
    EXPECT_EQ(desktop.animated.size(), 1u);
    EXPECT_EQ(desktop.background, "data/Gui/Backgrounds/back.png");
    EXPECT_EQ(game.ways().size(), 1u);
}

TEST_F(AutosaveTest, PlayersAndGameModesNeverShareAFile) {
    Rig first(folder_ / "data");
    Rig second(folder_ / "data");
    const std::string campaign = first.autosave.path();
    // path() follows the mode at the time of the call, so the name is read before and after this
    // change. Both rigs use the same folder, so second must differ from first by its player's id.
    first.desktop.campaign.mode = 1;
    const std::string single = first.autosave.path();
    EXPECT_NE(campaign, single);
    EXPECT_EQ(single, campaign + "S");
    EXPECT_NE(second.autosave.path(), campaign);
    EXPECT_EQ(std::filesystem::path(campaign).parent_path(), std::filesystem::path(gui::Autosave::folder()));
}
