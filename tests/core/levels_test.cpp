// The level catalogue: folder order, numbered sub-level lists, missing files and the lookups.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/levels.hpp"
#include "level_fixture.hpp"

namespace tolva::orx::core {
namespace {

using testing::InHome;

std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(Levels, EmptyOrMissingFolderGivesNoLevels) {
    InHome home;
    EXPECT_EQ(Levels("data/levels-xml").size(), 0u);
    EXPECT_EQ(Levels("data/nowhere").size(), 0u);
}

TEST(Levels, FoldersAreTakenInCaseInsensitiveOrderAndNonLevelsAreSkipped) {
    InHome home;
    InHome::level("b", "LB", {{0, "b0"}});
    InHome::level("A", "LA", {{0, "a0"}, {1, "a1"}});
    InHome::level("c", "LC", {{0, "c0"}});
    InHome::write("data/levels-xml/zz.txt", "not a level");
    InHome::write("data/levels-xml/Empty/readme.txt", "no description here");
    Levels levels("data/levels-xml/");
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels.get(0).id(), "LA");
    EXPECT_EQ(levels.get(1).id(), "LB");
    EXPECT_EQ(levels.get(2).id(), "LC");
    ASSERT_EQ(levels.get(0).size(), 2u);
    EXPECT_EQ(levels.get(0).get(1).id(), "a1");
    EXPECT_EQ(levels.get(0).get(1).settings().storage(), 5);
    EXPECT_EQ(levels.get(0).get(1).graphics().background_image(), "bg.jpg");
}

TEST(Levels, AGapInTheSubLevelNumbersEndsTheList) {
    InHome home;
    InHome::level("one", "L1", {{0, "s0"}, {2, "s2"}});
    InHome::level("two", "L2", {});
    Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels.get(0).size(), 1u);
    EXPECT_EQ(levels.get(1).size(), 0u);
}

TEST(Levels, AMissingSubLevelOrGraphicsFileStopsTheCatalogue) {
    {
        InHome home;
        InHome::write("data/levels-xml/one/level_description.xml",
                      R"(<file><level id="L1"><sub-levels sub-level0-file="missing.xml"></sub-levels></level></file>)");
        EXPECT_EQ(message_of([] { Levels("data/levels-xml"); }),
                  "Sub-level file data/levels-xml/one/missing.xml not found");
    }
    {
        InHome home;
        InHome::write("data/levels-xml/one/level_description.xml",
                      R"(<file><level id="L1"><sub-levels sub-level0-file="s0.xml"></sub-levels></level></file>)");
        InHome::sub_level("data/levels-xml/one/s0.xml", "S0", "nothing.xml");
        EXPECT_EQ(message_of([] { Levels("data/levels-xml"); }), "Sub-level file data/levels-xml/one/s0.xml not found");
    }
}

TEST(Levels, LookupsByIndexAndIdWalkInOrder) {
    InHome home;
    InHome::level("a", "LA", {{0, "x"}, {1, "dup"}});
    InHome::level("b", "LB", {{0, "dup"}});
    InHome::level("c", "LC", {{0, "only-c"}});
    Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 3u);

    EXPECT_EQ(message_of([&] { levels.get(3); }), "Attempt to take non-existent level");
    EXPECT_EQ(message_of([&] { levels.get(0).get(2); }), "Attempt to take non-existent sub-level");
    EXPECT_EQ(message_of([&] { levels.sub_level_descriptor("nope"); }), "Attempt to take non-existent sub-level");
    EXPECT_TRUE(levels.contains(Stage(1, 0)));
    EXPECT_FALSE(levels.contains(Stage(3, 0)));
    EXPECT_FALSE(levels.contains(Stage(0, 2)));

    // Duplicate ids: the first in catalogue order wins.
    const SubLevelDescriptor& dup = levels.sub_level_descriptor("dup");
    EXPECT_EQ(&dup, &levels.get(0).get(1));
    EXPECT_EQ(levels.get(1).index_of(dup), 0u);

    // Matches are by id, not identity: a copy finds its level.
    SubLevelDescriptor copy = levels.get(2).get(0);
    EXPECT_EQ(&levels.level_descriptor(copy), &levels.get(2));
    LevelDescriptor level_copy = levels.get(2);
    EXPECT_EQ(levels.index_of(level_copy), 2u);
    EXPECT_EQ(&level_copy.get(0), &levels.get(2).get(0));  // level copies share their sub-levels
    EXPECT_EQ(levels.index_of(LevelDescriptor()), 3u);
    EXPECT_EQ(message_of([&] { levels.level_descriptor(SubLevelDescriptor()); }),
              "Attempt to take non-existent level");
}

}  // namespace
}  // namespace tolva::orx::core
