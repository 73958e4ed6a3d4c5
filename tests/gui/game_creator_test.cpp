// The game creator builds the logic game of a test sub-level written with the project's writers,
// equal to one built by hand in the 800-wide space with the background shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "gui/desktop/game_creator.hpp"
#include "base/values/int_bounds.hpp"
#include "test_sub_level.hpp"

namespace gui = tolva::orx::gui;
namespace logic = tolva::orx::logic;
using gui_test::saved_bytes;
using logic::Motion;
using logic::Point;

namespace {

// Where two saves first differ, so a failure names the place instead of printing the game.
std::size_t first_difference(const std::string& a, const std::string& b) {
    // Only the length both strings share can be compared byte by byte; a longer tail is judged
    // after the loop.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    // If one save is a prefix of the other, the difference lies where the shorter one ends: "ab"
    // against "abc" gives 2. npos therefore means equal in length as well as in content, and the
    // tests rely on that.
    return a.size() == b.size() ? std::string::npos : n;
}

// The test sub-level as the logic tests would build it by hand: 0.78125 times the design space,
// moved by the shift (14, 10).
class HandCreator : public logic::GameCreator {
protected:
    // Reached through create. The values must agree one for one with what the creator under test
    // takes from the test sub-level, because the two games are compared by the bytes of their
    // saves. Lengths and speeds stand here already scaled: 32 in the design space is 25 here, and
    // 1024 is 800.
    void build(logic::GameAccess& a) override {
        a.set_object_added_callback([](const std::shared_ptr<logic::Obj>&) {});
        a.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
        // A fixed cursor in the middle of the 800 x 600 field keeps the game independent of a real
        // mouse.
        a.set_cursor_callback([] { return Point(400, 300); });
        logic::GameLevelSettings s;
        s.storage = 3;
        s.bonus_range = {4, 8};
        s.coin_range = {6, 9};
        s.num_coins_for_life = 5;
        s.time_block_shoot = 0.5f;
        s.desktop_lx = 800;
        s.desktop_ly = 600;
        a.set_level_settings(s);
        a.fill_colors({1, 2, 3});
        logic::WaySettings w;
        w.sequences_size = 14;
        w.sequences_uniformity = 2;
        w.sequences_dtime = 8;
        w.path_roll_out = 50;
        w.path_for_next_sequence = 100;
        w.roll_out_braking = -200;
        w.speed_roll_out = Motion(100, 100, 300);
        w.speed_roll_in = Motion(0, 300, 400);
        w.speed_forward = Motion(0, 25, 200);
        w.speed_backward = Motion(0, 50, -200);
        w.speed_go_back = Motion(0, 50, -250);
        w.speed_bonus_slowing = Motion(0, 12.5f, 200);
        w.speed_bonus_go_back = Motion(0, 50, -300);
        w.speed_zarvok_region = Motion(0, 100, 200);
        a.set_way_settings(0, w);
        a.set_contour_speed(Motion(0, 50, 200));
        a.set_mission(std::make_shared<logic::Mission>(200));
        a.set_platform_limits(550, 50, 750);
        a.set_bonus_probabilities({{logic::bonus_kind::coin, 1}});
        // The absent third mark moves with the rest.
        auto way = playfield_scene::way_along({{14, 110}, {414, 110}, {814, 110}});
        // Scaling leaves a mark at (0, 0) where it is, so its place after the move is the shift
        // itself. A path point at (512, 128) becomes (400, 100) by the scale and (414, 110) by the
        // shift.
        way.third_mark.point = Point(14, 10);
        auto contour = playfield_scene::way_along({{114, 510}, {714, 510}});
        contour.third_mark.point = Point(14, 10);
        a.add_way(std::make_shared<logic::Way>(way));
        a.set_contour(std::make_shared<logic::Way>(contour));
    }
};

// The skin with the shift is set for all tests of this fixture, after the base has been set up, so
// expected positions carry kShiftX and kShiftY.
class Creator : public gui_test::WithSkin {
protected:
    void SetUp() override {
        WithSkin::SetUp();
        Skin(gui_test::kShiftSkin);
    }
};

}  // namespace

TEST_F(Creator, BuildsTheSameGameAsTheHandBuiltOne) {
    gui_test::TestDesktop desktop(folder_ / "data");
    gui::SimpleGameCreator creator(desktop);
    // Both games are constructed with the same argument, so that a difference between their saves
    // can come only from how they were built.
    logic::Game built(7);
    // False stands for a fresh game; true is the answer when an autosave was continued.
    EXPECT_FALSE(creator.start_game(built));

    logic::Game by_hand(7);
    // By hand the game goes through clear, create and start in this order, and must end up where
    // the single call to start_game left the other one.
    by_hand.clear();
    HandCreator hand;
    logic::GameAccess access(by_hand);
    hand.create(access, by_hand);
    by_hand.start();

    // Must stop the test on failure, since the next lines index the first way.
    ASSERT_EQ(built.ways().size(), 1u);
    EXPECT_EQ(built.ways()[0]->points()[1].point(), Point(414, 110));
    EXPECT_EQ(built.all_way_settings()[0].speed_forward, Motion(0, 25, 200));
    EXPECT_EQ(first_difference(saved_bytes(built), saved_bytes(by_hand)), std::string::npos);
    // Three seconds of play in steps of 10 ms: a setting that makes no difference in the first
    // save can still show in how the two games move.
    for (int t = 0; t < 300; ++t) {
        built.update(0.01f);
        by_hand.update(0.01f);
    }
    EXPECT_EQ(first_difference(saved_bytes(built), saved_bytes(by_hand)), std::string::npos);
    // The hand-built game has an empty callback for added objects, so this count comes from the
    // other game.
    EXPECT_GT(desktop.added, 0);
}

TEST_F(Creator, HandsTheDesktopItsPicturesShiftedExceptTheFrame) {
    gui_test::TestDesktop desktop(folder_ / "data");
    gui::SimpleGameCreator creator(desktop);
    logic::Game game(3);
    creator.start_game(game);
    EXPECT_EQ(desktop.background, "data/Gui/Backgrounds/back.png");
    ASSERT_EQ(desktop.sprites.size(), 2u);
    EXPECT_EQ(desktop.sprites[0].image_path, "data/Gui/Sprites/frame.png");
    // The frame keeps its own x, without the shift.
    EXPECT_EQ(desktop.sprites[0].x, 1);
    EXPECT_FALSE(desktop.sprites[0].keyed);
    EXPECT_EQ(desktop.sprites[1].x, 30 + gui_test::kShiftX);
    EXPECT_EQ(desktop.sprites[1].y, 40 + gui_test::kShiftY);
    EXPECT_TRUE(desktop.sprites[1].keyed);
    ASSERT_EQ(desktop.animated.size(), 1u);
    EXPECT_EQ(desktop.animated[0].position.x, 5.5f + gui_test::kShiftX);
    ASSERT_EQ(desktop.portals.size(), 1u);
    EXPECT_EQ(desktop.portals[0].second.position.y, 4.0f + gui_test::kShiftY);
}

TEST_F(Creator, PicturePositionsFromTheLevelFileAreHeldWithinThePlayfieldsReach) {
    gui_test::TestDesktop desktop(folder_ / "data");
    auto keys = gui_test::test_graphics().values();
    // The limits of a 32-bit int: adding a positive shift to the first would overflow, so the
    // value has to be held within the reach before the shift is added.
    keys["sub-level/sprites/sprite0/@position"] = "2147483647,-2147483648";
    // Close to the largest float, about 3.4e38, so the text still reads as a finite number.
    keys["sub-level/animated_sprites/sprite0/@position"] = "3e38,-3e38";
    ASSERT_TRUE(desktop.sub_level.graphics().load(tolva::orx::core::KeyMap(keys)));
    gui::SimpleGameCreator creator(desktop);
    logic::Game game(3);
    creator.start_game(game);
    ASSERT_EQ(desktop.sprites.size(), 2u);
    // The first sprite of the level stands at index 1, behind the frame. The shift comes on top of
    // the limit, so the result may lie beyond the reach by that amount.
    EXPECT_EQ(desktop.sprites[1].x, tolva::math::kCoordinateReach + gui_test::kShiftX);
    EXPECT_EQ(desktop.sprites[1].y, -tolva::math::kCoordinateReach + gui_test::kShiftY);
    ASSERT_EQ(desktop.animated.size(), 1u);
    EXPECT_EQ(desktop.animated[0].position.x, static_cast<float>(tolva::math::kCoordinateReach + gui_test::kShiftX));
    EXPECT_EQ(desktop.animated[0].position.y, static_cast<float>(-tolva::math::kCoordinateReach + gui_test::kShiftY));
}

TEST_F(Creator, AnAutosaveThatFailsToLoadIsRemovedAndAFreshGameStarts) {
    gui_test::TestDesktop desktop(folder_ / "data");
    gui::SimpleGameCreator creator(desktop);
    logic::Game game(3);
    desktop.saved = true;
    EXPECT_FALSE(creator.start_game(game));
    EXPECT_EQ(desktop.loads, 1);
    EXPECT_EQ(desktop.removed, 1);
    // One way, not two: the failed load must leave nothing behind that the fresh game would add
    // to.
    EXPECT_EQ(game.ways().size(), 1u);

    desktop.saved = true;
    desktop.load_result = true;
    // The same game object is started again while it already holds a game, and this time the load
    // succeeds.
    EXPECT_TRUE(creator.start_game(game));
    // The count runs on from the first start, so an autosave is removed after a successful load
    // too, not just after a failed one.
    EXPECT_EQ(desktop.removed, 2);
}

// A way whose chains would have no ball rolls nothing in and leaves an autosave of chains that are
// not there: such a sub-level is refused before play, naming the way.
TEST_F(Creator, ASubLevelWhoseChainsHaveNoBallIsRefusedBeforePlay) {
    const std::string key = "sub-level/settings/way0_settings/@sequences_size";
    const char* const sizes[] = {"0", nullptr};  // null: the attribute is missing
    for (const char* size : sizes) {
        SCOPED_TRACE(size != nullptr ? size : "missing");
        gui_test::TestDesktop desktop(folder_ / "data");
        auto keys = gui_test::test_settings().values();
        // A missing attribute must be refused just as a written 0 is, rather than replaced by some
        // usable size.
        if (size != nullptr) keys[key] = size;
        else keys.erase(key);
        desktop.sub_level.settings().load(tolva::orx::core::KeyMap(keys));
        gui::SimpleGameCreator creator(desktop);
        logic::Game game(3);
        try {
            creator.start_game(game);
            // Reached only if start_game returns normally; an exception of another type leaves the
            // handler below and fails the test as well.
            ADD_FAILURE() << "the sub-level was played";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Way 0"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("chains of at least one ball"), std::string::npos) << e.what();
        }
    }
}

TEST_F(Creator, WayFilesReadTheMarkedCountAndRefuseDamage) {
    const std::string path = (folder_ / "plain.way").string();
    ASSERT_TRUE(gui::write_way_file(path, gui_test::test_ways()));
    std::string bytes = test_support::read_file(path);
    // The count of the first way's points follows the header, the file's format byte and count and
    // the way's format byte.
    const std::size_t header = bytes.size() - (1 + 4 + 1 + 4 + 3 * 18 + 3 * 12);
    const std::size_t at = header + 1 + 4 + 1;
    std::string marked = bytes;
    // The marker goes in front of the count and does not replace it: the reader has to pass over
    // these four bytes and take the real count from the next four.
    marked.insert(at, std::string("\xFE\xFF\xFF\xFF", 4));
    const std::string marked_path = (folder_ / "marked.way").string();
    test_support::write_file(marked_path, marked);
    const auto plain = gui::read_way_file(path);
    const auto with_marker = gui::read_way_file(marked_path);
    ASSERT_EQ(with_marker.size(), 1u);
    ASSERT_EQ(with_marker[0].points.size(), plain[0].points.size());
    // The last point is compared because a reader out of step by a few bytes would get it wrong
    // even if the count were right.
    EXPECT_EQ(with_marker[0].points[2].point(), plain[0].points[2].point());

    // Format bytes of the file, the way and a point may hold anything.
    std::string odd_formats = bytes;
    odd_formats[header] = '\xAB';
    // The way's format byte lies five bytes in, after the file's format byte and the four-byte
    // count of ways.
    odd_formats[header + 5] = '\x7F';
    // The first point begins with its format byte, directly after the four bytes of the point
    // count.
    odd_formats[at + 4] = '\xEE';
    test_support::write_file(marked_path, odd_formats);
    const auto odd = gui::read_way_file(marked_path);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].points[0].point(), plain[0].points[0].point());
    EXPECT_EQ(odd[0].end_mark.point, plain[0].end_mark.point);

    std::string huge = bytes;
    // In little-endian order this is 0x40000000, over a thousand million points in a file that
    // holds three. The explicit length 4 is needed because the text begins with a zero byte and
    // would otherwise give an empty string.
    huge.replace(at, 4, std::string("\x00\x00\x00\x40", 4));
    test_support::write_file(marked_path, huge);
    EXPECT_ANY_THROW(gui::read_way_file(marked_path));
    // Here the counts are intact but the last block of 12 bytes is cut short, so the data runs out
    // at the very end.
    test_support::write_file(marked_path, bytes.substr(0, bytes.size() - 5));
    EXPECT_ANY_THROW(gui::read_way_file(marked_path));
    EXPECT_ANY_THROW(gui::read_contour_file((folder_ / "missing.contour").string()));
}

// What the player reads of a way or contour file that cannot be used: its kind and its path.
TEST_F(Creator, ADamagedOrMissingWayOrContourFileIsNamedWithItsKind) {
    const std::string way = (folder_ / "level.way").string();
    const std::string contour = (folder_ / "level.contour").string();
    ASSERT_TRUE(gui::write_way_file(way, gui_test::test_ways()));
    ASSERT_TRUE(gui::write_contour_file(contour, gui_test::test_ways().front()));
    const std::string way_bytes = test_support::read_file(way);
    const std::string contour_bytes = test_support::read_file(contour);
    // Both files are written whole first and then lose their last five bytes, so the reader gets
    // well into them before it fails.
    test_support::write_file(way, way_bytes.substr(0, way_bytes.size() - 5));
    test_support::write_file(contour, contour_bytes.substr(0, contour_bytes.size() - 5));
    const std::string missing = (folder_ / "missing.contour").string();
    const struct {
        std::function<void()> read;
        std::string path;
        const char* kind;
        // Text that must not appear, so that an error naming the wrong kind, or both kinds, fails
        // the case.
        const char* other_kind;
    } cases[] = {
        {[&] { gui::read_way_file(way); }, way, "way file", "contour file"},
        {[&] { gui::read_contour_file(contour); }, contour, "contour file", "way file \""},
        {[&] { gui::read_contour_file(missing); }, missing, "contour file", "way file \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            c.read();
            ADD_FAILURE() << "read without an error";
        } catch (const std::exception& error) {
            const std::string text = error.what();
            // The path must stand in quotes, exactly as it was passed to the reader.
            EXPECT_NE(text.find("\"" + c.path + "\""), std::string::npos) << text;
            EXPECT_NE(text.find(c.kind), std::string::npos) << text;
            EXPECT_EQ(text.find(c.other_kind), std::string::npos) << text;
        }
    }
}
