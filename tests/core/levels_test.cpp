// The level catalogue: folder order, numbered sub-level lists, missing files and the lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "core/levels.hpp"
#include "error_text.hpp"
#include "level_fixture.hpp"
#include "log_lines.hpp"
#include "test_support/permission_bits.hpp"

namespace tolva::orx::core {
namespace {

using testing::InHome;
using testing::message_of;

TEST(Levels, EmptyOrMissingFolderGivesNoLevels) {
    InHome home;
    // The folder is not quite bare: InHome has put GraphicsSettings into it, which has no
    // description and so does not count as a level.
    EXPECT_EQ(Levels("data/levels-xml").size(), 0u);
    // A folder that does not exist gives an empty catalogue too, not an exception.
    EXPECT_EQ(Levels("data/nowhere").size(), 0u);
}

TEST(Levels, FoldersAreTakenInCaseInsensitiveOrderAndNonLevelsAreSkipped) {
    InHome home;
    // Byte order would put the capitals first; the listing order of the disk is anyone's guess.
    InHome::level("Delta", "LD", {{0, "d0"}});
    // The folders are made in an order that is neither sorted nor reversed. Ignoring case they
    // sort as A, bravo, Charlie, Delta, echo, while byte order would give A, Charlie, Delta,
    // bravo, echo.
    InHome::level("bravo", "LB", {{0, "b0"}});
    InHome::level("echo", "LE", {{0, "e0"}});
    InHome::level("A", "LA", {{0, "a0"}, {1, "a1"}});
    InHome::level("Charlie", "LC", {{0, "c0"}});
    // Two things that must be passed over: a loose file beside the level folders, and a folder
    // without a description.
    InHome::write("data/levels-xml/zz.txt", "not a level");
    InHome::write("data/levels-xml/Empty/readme.txt", "no description here");
    // The path ends in a slash here and has none in the other tests; both forms must work.
    Levels levels("data/levels-xml/");
    std::vector<std::string> ids;
    for (unsigned i = 0; i < levels.size(); ++i) ids.push_back(levels.get(i).id());
    EXPECT_EQ(ids, (std::vector<std::string>{"LA", "LB", "LC", "LD", "LE"}));
    ASSERT_EQ(levels.get(0).size(), 2u);
    EXPECT_EQ(levels.get(0).get(1).id(), "a1");
    // The 5 comes from the sub-level file and the image name below from the g.xml it refers to, so
    // these two checks follow the whole chain from description to graphics settings.
    EXPECT_EQ(levels.get(0).get(1).settings().storage(), 5);
    EXPECT_EQ(levels.get(0).get(1).graphics().background_image(), "bg.jpg");
}

// A level folder whose description cannot be read, between two good ones.
struct UnreadableDescription {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;  // given the description's path
    // Set for a case that works only if the process is bound by permission bits; the test skips it
    // where that cannot be arranged.
    bool needs_permission_bits;
    const char* logged;  // the log line in full
};

// GoogleTest finds this overload by the type of its argument and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const UnreadableDescription& c, std::ostream* out) { *out << c.name; }

class LevelWithAnUnreadableDescription : public ::testing::TestWithParam<UnreadableDescription> {};

const UnreadableDescription kUnreadableDescriptions[] = {
    {"Missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, false,
     "[] error: Level data data/levels-xml/b/level_description.xml: not found, so its folder is no level"},
    {"NotPermitted",
     [](const std::filesystem::path& file) {
         std::filesystem::permissions(file, std::filesystem::perms::none, std::filesystem::perm_options::replace);
     },
     true,
     "[] error: Level data data/levels-xml/b/level_description.xml: cannot be read (Permission denied), so its "
     "folder is no level"},
    {"AFolderInItsPlace",
     [](const std::filesystem::path& file) {
         // The file has to go first, since a folder cannot take the name of an existing file.
         // Writing a file below that name then creates the folder.
         std::filesystem::remove(file);
         InHome::write(file.string() + "/level_description.xml", "<file/>");
     },
     false,
     "[] error: Level data data/levels-xml/b/level_description.xml: a folder, not a file, so its folder is no "
     "level"},
    {"Damaged",
     [](const std::filesystem::path& file) { InHome::write(file.string(), "<file>\n<level id=\"LB\">\n<sub-levels"); },
     false,
     "[] error: Level data data/levels-xml/b/level_description.xml: line 3: Unexpected End of File, so its folder "
     "is no level"},
};

TEST_P(LevelWithAnUnreadableDescription, IsSkippedAndTheLogNamesTheFileAndWhy) {
    const UnreadableDescription& c = GetParam();
    InHome home;
    // The spoilt folder sorts between two good ones, so the result shows both that the walk goes
    // on after it and that the level before it is kept.
    InHome::level("a", "LA", {{0, "a0"}});
    InHome::level("b", "LB", {{0, "b0"}});
    InHome::level("c", "LC", {{0, "c0"}});
    // Folders of the levels' other data, which have no description and need none.
    InHome::write("data/levels-xml/ways/level01.way", "way");
    InHome::write("data/levels-xml/empty/readme.txt", "no description here");
    c.spoil("data/levels-xml/b/level_description.xml");
    // Root reads past permission bits; it is held to them for the read, as a player is.
    test_support::PermissionBitsHonoured held;
    // The holder stays alive to the end of the test, so the catalogue below is read under its
    // rules. The skip applies only to the case that depends on permission bits.
    if (c.needs_permission_bits && !held.honoured()) {
        GTEST_SKIP() << "this process reads files whatever their permission bits and cannot be held to them";
    }
    std::vector<std::string> ids;
    const auto lines = testing::logged_lines([&] {
        Levels levels("data/levels-xml");
        for (unsigned i = 0; i < levels.size(); ++i) ids.push_back(levels.get(i).id());
    });
    EXPECT_EQ(ids, (std::vector<std::string>{"LA", "LC"}));
    // Comparing the full list allows exactly one line. The folder b is reported even when its
    // description is gone, while ways, empty and GraphicsSettings, which never had one, must stay
    // silent.
    EXPECT_EQ(lines, std::vector<std::string>{c.logged});
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Levels, LevelWithAnUnreadableDescription, ::testing::ValuesIn(kUnreadableDescriptions),
                         [](const ::testing::TestParamInfo<UnreadableDescription>& info) { return info.param.name; });

TEST(Levels, AGapInTheSubLevelNumbersEndsTheList) {
    InHome home;
    // The file for number 2 exists and is good, but the list is read from 0 upwards and stops at
    // the missing 1, so only s0 is taken.
    InHome::level("one", "L1", {{0, "s0"}, {2, "s2"}});
    InHome::level("two", "L2", {});
    Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels.get(0).size(), 1u);
    // A description that lists no sub-levels still makes a level, with a size of 0.
    EXPECT_EQ(levels.get(1).size(), 0u);
}

// The message names the file that cannot be read, and says whether it is missing or damaged.
TEST(Levels, AMissingOrDamagedSubLevelOrGraphicsFileStopsTheCatalogue) {
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* message;
    };
    // Shared by the cases that need a good description. The lambdas capture it by reference, which
    // holds because they run before this function returns.
    const char* const kOneSubLevel =
        R"(<file><level id="L1"><sub-levels sub-level0-file="s0.xml"></sub-levels></level></file>)";
    const Case cases[] = {
        {"missing sub-level file",
         [] {
             InHome::write("data/levels-xml/one/level_description.xml",
                           R"(<file><level id="L1"><sub-levels sub-level0-file="missing.xml"></sub-levels></level></file>)");
         },
         "Sub-level file data/levels-xml/one/missing.xml not found"},
        {"damaged sub-level file",
         [&] {
             InHome::write("data/levels-xml/one/level_description.xml", kOneSubLevel);
             InHome::write("data/levels-xml/one/s0.xml", "<file><sub-level id=\"S0\"");
         },
         "Sub-level file data/levels-xml/one/s0.xml is damaged"},
        {"missing graphics settings",
         [&] {
             InHome::write("data/levels-xml/one/level_description.xml", kOneSubLevel);
             // This sub-level file is whole; only the settings file it names is absent. The
             // message therefore gives both paths, first the file that refers and then the one
             // that cannot be read.
             InHome::sub_level("data/levels-xml/one/s0.xml", "S0", "nothing.xml");
         },
         "Sub-level file data/levels-xml/one/s0.xml: data/levels-xml/GraphicsSettings/nothing.xml not found"},
        {"damaged graphics settings",
         [&] {
             InHome::write("data/levels-xml/one/level_description.xml", kOneSubLevel);
             InHome::sub_level("data/levels-xml/one/s0.xml", "S0", "broken.xml");
             InHome::write("data/levels-xml/GraphicsSettings/broken.xml", "<file><sub-level><settings");
         },
         "Sub-level file data/levels-xml/one/s0.xml: data/levels-xml/GraphicsSettings/broken.xml is damaged"},
        {"missing frame file",
         [&] {
             InHome::write("data/levels-xml/one/level_description.xml", kOneSubLevel);
             InHome::sub_level("data/levels-xml/one/s0.xml", "S0", "frameless.xml");
             // The missing file is one step further away: the sub-level names frameless.xml, which
             // names gone.xml. The message gives the sub-level file and the missing frame file but
             // not the settings file in between.
             InHome::write("data/levels-xml/GraphicsSettings/frameless.xml",
                           R"(<file><sub-level><settings><frame file="gone.xml"></frame></settings></sub-level></file>)");
         },
         "Sub-level file data/levels-xml/one/s0.xml: data/levels-xml/GraphicsSettings/gone.xml not found"},
    };
    for (const Case& c : cases) {
        // InHome restores the current folder when it goes but deletes nothing, so files of earlier
        // cases may still be there. Each case therefore writes its own description over the last
        // one.
        InHome home;
        c.write();
        // The constructor itself must throw, unlike for an unreadable description, which only
        // costs its folder. If nothing is thrown, message_of returns "(no exception)" and the
        // comparison fails.
        EXPECT_EQ(message_of([] { Levels("data/levels-xml"); }), c.message) << c.name;
    }
}

TEST(Levels, LookupsByIndexAndIdWalkInOrder) {
    InHome home;
    // The id "dup" is used in two levels, second in LA and first in LB, so a lookup by id has to
    // choose.
    InHome::level("a", "LA", {{0, "x"}, {1, "dup"}});
    InHome::level("b", "LB", {{0, "dup"}});
    InHome::level("c", "LC", {{0, "only-c"}});
    Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 3u);

    EXPECT_EQ(message_of([&] { levels.get(3); }), "Attempt to take non-existent level");
    EXPECT_EQ(message_of([&] { levels.get(0).get(2); }), "Attempt to take non-existent sub-level");
    EXPECT_EQ(message_of([&] { levels.sub_level_descriptor("nope"); }), "Attempt to take non-existent sub-level");
    // Both parts of a stage count from 0. Stage(3, 0) is one past the last of three levels, and
    // Stage(0, 2) one past the two sub-levels of LA.
    EXPECT_TRUE(levels.contains(Stage(1, 0)));
    EXPECT_FALSE(levels.contains(Stage(3, 0)));
    EXPECT_FALSE(levels.contains(Stage(0, 2)));

    // Duplicate ids: the first in catalogue order wins.
    const SubLevelDescriptor& dup = levels.sub_level_descriptor("dup");
    EXPECT_EQ(&dup, &levels.get(0).get(1));
    // The object passed in belongs to LA, where its index is 1, yet LB answers 0, because it looks
    // for its own sub-level with the same id.
    EXPECT_EQ(levels.get(1).index_of(dup), 0u);

    // Matches are by id, not identity: a copy finds its level.
    SubLevelDescriptor copy = levels.get(2).get(0);
    EXPECT_EQ(&levels.level_descriptor(copy), &levels.get(2));
    LevelDescriptor level_copy = levels.get(2);
    EXPECT_EQ(levels.index_of(level_copy), 2u);
    EXPECT_EQ(&level_copy.get(0), &levels.get(2).get(0));  // level copies share their sub-levels
    // An unknown level gives the size of the catalogue, 3, as its index, so a caller must compare
    // with size() before using it. The lookup below throws instead.
    EXPECT_EQ(levels.index_of(LevelDescriptor()), 3u);
    EXPECT_EQ(message_of([&] { levels.level_descriptor(SubLevelDescriptor()); }),
              "Attempt to take non-existent level");
}

TEST(Levels, ALevelAsTheDataFolderWritesItReadsEveryValue) {
    InHome home;
    // The XML declaration must be the very first text of a file, so the raw string opens right
    // before it, with no line break.
    InHome::write("data/levels-xml/forest/level_description.xml", R"(<?xml version="1.0"?>
<file>
  <level id="6D1A">
    <sub-levels sub-level0-file="sub0.xml"/>
  </level>
</file>)");
    InHome::write("data/levels-xml/forest/sub0.xml", R"(<file>
  <sub-level id="6D1A-0" graphics_settings="forest0.xml">
    <settings storage="12" num_balls_for_bonus_min="8" num_balls_for_bonus_max="14" num_conis_for_life="30"
              num_balls_for_complete_level="120" time_block_shoot="0.5" num_ways="1">
      <sequence colors="red, green, blue; yellow"/>
      <bonus-manager><probability bomb="0.2" coin="0.5"/></bonus-manager>
      <contour_settings speed="10; 20; 30"/>
      <way0_settings sequences_size="35" path_roll_out="240">
        <speeds_sequences speed_forward="40;60;5" roll_out_braking="0.9"/>
      </way0_settings>
    </settings>
  </sub-level>
</file>)");
    // Only the frame file exists here, written by InHome. The way, contour and image files are
    // never created and the load still succeeds, so the catalogue keeps their names without
    // opening them.
    InHome::write("data/levels-xml/GraphicsSettings/forest0.xml", R"(<file>
  <sub-level>
    <settings background-image="forest.jpg" desktop_lx="800" desktop_ly="600">
      <frame file="frame.xml"/>
      <way file="ways/forest0.way"/>
      <contour file="ways/forest0_contour.way"/>
      <platform position_y="550" limit_left="30" limit_right="770"/>
    </settings>
    <sprites><sprite0 id="tree.png" level="2" position="100;200"/></sprites>
    <animated_sprites><sprite0 id="bird" level="4" angle="45" play_time="2.5" position="10.5;20"/></animated_sprites>
    <portals><portal0><portal_first id="hole" position="1;2"/><portal_second id="hole" position="3;4"/></portal0></portals>
  </sub-level>
</file>)");
    Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels.get(0).size(), 1u);
    const SubLevelDescriptor& sub = levels.get(0).get(0);
    EXPECT_EQ(levels.get(0).id(), "6D1A");
    EXPECT_EQ(sub.id(), "6D1A-0");
    const SubLevelSettings& settings = sub.settings();
    EXPECT_EQ(settings.storage(), 12);
    EXPECT_EQ(settings.num_balls_for_bonus(), std::make_pair(8.0f, 14.0f));
    EXPECT_EQ(settings.num_conis_for_life(), 30);
    EXPECT_EQ(settings.num_balls_for_complete_level(), 120);
    // The list mixes commas and a semicolon, and both must separate colours: four names give four
    // numbers in the order written.
    EXPECT_EQ(settings.colors(), (std::vector<int>{1, 2, 3, 4}));
    // The names of the bonuses become numbers, bomb 5 and coin 12, each paired with its
    // probability.
    EXPECT_EQ(settings.bonus_probabilities(), (std::vector<std::pair<int, float>>{{5, 0.2f}, {12, 0.5f}}));
    EXPECT_EQ(settings.contour_speed(), (tolva::math::Vector3<float>(10, 20, 30)));
    ASSERT_EQ(settings.ways_count(), 1u);
    EXPECT_EQ(settings.way(0).sequences_size, 35);
    EXPECT_EQ(settings.way(0).speed_forward, (tolva::math::Vector3<float>(40, 60, 5)));
    EXPECT_EQ(settings.way(0).roll_out_braking, 0.9f);
    const SubLevelGraphics& graphics = sub.graphics();
    EXPECT_EQ(graphics.background_image(), "forest.jpg");
    // Paths come back just as the settings file has them, with no folder put in front.
    EXPECT_EQ(graphics.way_file(), "ways/forest0.way");
    EXPECT_EQ(graphics.contour_file(), "ways/forest0_contour.way");
    EXPECT_EQ(graphics.platform_limit_right(), 770.0f);
    ASSERT_EQ(graphics.sprite_count(), 1u);
    EXPECT_EQ(graphics.sprite(0).position().x, 100);
    EXPECT_EQ(graphics.sprite(0).level(), 2);
    ASSERT_EQ(graphics.animated_sprite_count(), 1u);
    EXPECT_EQ(graphics.animated_sprite(0).position.x, 10.5f);
    EXPECT_EQ(graphics.animated_sprite(0).play_time, 2.5f);
    ASSERT_EQ(graphics.portal_count(), 1u);
    EXPECT_EQ(graphics.portal_descriptor(0).second.position.y, 4.0f);
    // The frame file that InHome writes has an empty sub-level, so it adds no sprites.
    EXPECT_EQ(graphics.frame_sprite_count(), 0u);
}

}  // namespace
}  // namespace tolva::orx::core
