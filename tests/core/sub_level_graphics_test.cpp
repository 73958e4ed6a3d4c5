// Graphics settings over key maps: numbered lists, positions, portals and the index guards.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/folders.hpp"
#include "core/sub_level_graphics.hpp"
#include "test_support/temp_home.hpp"
#include <functional>

namespace tolva::orx::core {
namespace {

// Feeds key maps to the sprite descriptors and to SubLevelGraphics and checks what they make of
// complete, partial and malformed values. The descriptors are tried alone first, since the lists
// of SubLevelGraphics are built from them. Loading the graphics also needs a frame file on disk,
// so those tests use a fixture that moves the process into the test's home and writes the file
// there. The last test asks an empty object for elements and checks the error text of each list.
TEST(SpriteDescriptor, PositionNeedsExactlyTwoIntegers) {
    // A position that is not exactly two integers falls back to 0, 0 as a whole. Semicolon and
    // comma both separate, blanks around a number are dropped, and a separator at the end adds no
    // third part, so "12;34;" still counts as two while "12;34;56" does not.
    struct Case {
        const char* text;
        int x, y;
    } cases[] = {
        {"12;34", 12, 34}, {" 12 ; 34 ", 12, 34}, {"12;34;56", 0, 0}, {"12", 0, 0},
        {"", 0, 0},        {"-5,7", -5, 7},       {"a;b", 0, 0},      {"12;34;", 12, 34},
    };
    for (const auto& c : cases) {
        KeyMap keys({{"s/@id", "tree"}, {"s/@position", c.text}});
        SubLevelSpriteDescriptor sprite;
        // A position that cannot be read does not make the load fail; the sprite is kept and
        // stands at 0, 0.
        EXPECT_TRUE(sprite.load(keys, "s"));
        EXPECT_EQ(sprite.position().x, c.x) << c.text;
        EXPECT_EQ(sprite.position().y, c.y) << c.text;
        // No level key is given here, and a missing level means 0. A level that is present but not
        // a number throws instead.
        EXPECT_EQ(sprite.level(), 0);
        EXPECT_EQ(sprite.id(), "tree");
    }
}

TEST(SpriteDescriptor, BadLevelRaisesTheConversionError) {
    KeyMap keys({{"s/@id", "tree"}, {"s/@level", "top"}});
    SubLevelSpriteDescriptor sprite;
    EXPECT_THROW(
        {
            try {
                sprite.load(keys, "s");
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Cannot convert value to Int");
                // EXPECT_THROW has to see the exception as well, so it goes on after its text has
                // been checked. Swallowed here, it would make the outer check fail.
                throw;
            }
        },
        std::exception);
}

TEST(AnimatedSpriteDescriptor, MissingPositionPartsReadAsZero) {
    // Looser than the plain sprite: a lone "7" is kept as x with y at 0. Text in the first part
    // still gives 0 for both, so the 3 in "x;3" is not used.
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {{"1.5;2.25", 1.5f, 2.25f}, {"7", 7.0f, 0.0f}, {"", 0.0f, 0.0f}, {"x;3", 0.0f, 0.0f}};
    for (const auto& c : cases) {
        KeyMap keys({{"a/@id", "fish"}, {"a/@position", c.text}, {"a/@angle", "90"}, {"a/@play_time", "1.5"}});
        SubLevelAnimatedSpriteDescriptor sprite;
        sprite.load(keys, "a");
        // Exact comparison works because values such as 1.5 and 2.25 have an exact binary form.
        EXPECT_EQ(sprite.position.x, c.x) << c.text;
        EXPECT_EQ(sprite.position.y, c.y) << c.text;
        EXPECT_EQ(sprite.angle, 90.0f);
        EXPECT_EQ(sprite.play_time, 1.5f);
    }
}

// The current folder belongs to the whole process, so SetUp remembers it and TearDown puts it
// back; otherwise tests that run later in the same process would resolve their relative paths
// inside this test's home.
class GraphicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Relative data paths resolve against the current folder: run inside the test's home.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(test_support::current_home().root());
    }
    void TearDown() override { std::filesystem::current_path(old_); }

    // Wraps the body in the elements that lead to sub-level, so that its keys get the same prefix
    // as those of the key map. Call it after SetUp, which decides where a relative settings folder
    // ends up.
    void write_frame(const std::string& name, const std::string& body) {
        test_support::write_file(std::filesystem::path(graphics_settings_folder()) / name,
                                 "<file><sub-level>" + body + "</sub-level></file>");
    }
    std::filesystem::path old_;
};

TEST_F(GraphicsFixture, UnreadableFrameFileReadsNothing) {
    // No test step writes missing.xml. The sprite and the width are valid on their own, so their
    // absence afterwards shows that the frame file is settled before anything else is stored.
    KeyMap keys({{"sub-level/settings/frame/@file", "missing.xml"},
                 {"sub-level/sprites/sprite0/@id", "a"},
                 {"sub-level/settings/@desktop_lx", "640"}});
    SubLevelGraphics graphics;
    EXPECT_FALSE(graphics.load(keys));
    EXPECT_EQ(graphics.sprite_count(), 0u);
    EXPECT_EQ(graphics.desktop_lx(), 0.0f);
}

TEST_F(GraphicsFixture, ListsStopAtTheFirstGapAndValuesAreRead) {
    // Frame sprites come from this file and plain sprites from the key map, under the same
    // sprites/sprite0 name. The ids f0 and s0 tell the two sources apart.
    write_frame("frame.xml", R"(<sprites><sprite0 id="f0" level="3" position="1;2"></sprite0></sprites>)");
    KeyMap keys({
        {"sub-level/settings/frame/@file", "frame.xml"},
        {"sub-level/sprites/sprite0/@id", "s0"},
        {"sub-level/sprites/sprite1/@id", "s1"},
        {"sub-level/sprites/sprite3/@id", "s3"},
        {"sub-level/animated_sprites/sprite0/@id", "a0"},
        {"sub-level/portals/portal0/portal_first/@id", "p0"},
        {"sub-level/portals/portal0/portal_first/@position", "5;6"},
        {"sub-level/settings/@background-image", "sea.jpg"},
        {"sub-level/settings/@desktop_lx", "640"},
        {"sub-level/settings/@desktop_ly", "480.5"},
        {"sub-level/settings/way/@file", "ways/w1.way"},
        {"sub-level/settings/contour/@file", "ways/c1.way"},
        {"sub-level/settings/platform/@position_y", "560"},
        {"sub-level/settings/platform/@limit_left", "40"},
        {"sub-level/settings/platform/@limit_right", "760"},
    });
    SubLevelGraphics graphics;
    ASSERT_TRUE(graphics.load(keys));
    ASSERT_EQ(graphics.frame_sprite_count(), 1u);
    EXPECT_EQ(graphics.frame_sprite(0).id(), "f0");
    EXPECT_EQ(graphics.frame_sprite(0).level(), 3);
    EXPECT_EQ(graphics.frame_sprite(0).position().y, 2);
    // Numbering is followed from 0 until an id is missing: sprite0 and sprite1 are read, sprite2
    // is absent, and so sprite3 is not reached.
    ASSERT_EQ(graphics.sprite_count(), 2u);
    EXPECT_EQ(graphics.sprite(1).id(), "s1");
    EXPECT_EQ(graphics.animated_sprite_count(), 1u);
    // One end is enough for a portal to count. The other keeps its defaults, an empty id and level
    // 0.
    ASSERT_EQ(graphics.portal_count(), 1u);
    EXPECT_EQ(graphics.portal_descriptor(0).first.position.x, 5.0f);
    EXPECT_EQ(graphics.portal_descriptor(0).second.id, "");
    EXPECT_EQ(graphics.portal_descriptor(0).second.level, 0);
    EXPECT_EQ(graphics.background_image(), "sea.jpg");
    EXPECT_EQ(graphics.desktop_ly(), 480.5f);
    EXPECT_EQ(graphics.way_file(), "ways/w1.way");
    EXPECT_EQ(graphics.contour_file(), "ways/c1.way");
    EXPECT_EQ(graphics.platform_position_y(), 560.0f);
    EXPECT_EQ(graphics.platform_limit_left(), 40.0f);
    EXPECT_EQ(graphics.platform_limit_right(), 760.0f);

    SubLevelGraphics copy(graphics);
    EXPECT_EQ(copy.sprite(0).id(), "s0");
}

TEST(SubLevelGraphics, IndexGuardsName) {
    // Nothing has been loaded, so the lists are empty and index 0 is already out of range.
    SubLevelGraphics graphics;
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { graphics.frame_sprite(0); }, "Attempt to take non-existent frame sprite"},
        {[&] { graphics.sprite(0); }, "Attempt to take non-existent sprite"},
        {[&] { graphics.animated_sprite(0); }, "Attempt to take non-existent animated_sprite"},
        {[&] { graphics.portal_descriptor(0); }, "Attempt to take non-existent portal"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached when the call returned normally; without it a guard that no longer throws
            // would pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tolva::orx::core
