// Property holders: typed getters over the text forms, updaters that act only on complete values,
// the take-over between the two managers, rectangle holders with their defaults and their order
// in the editor's list, and holders that drive a control.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lyra/property_files.hpp"
#include "lyra/property_holders.hpp"

namespace {
using namespace tolva::lyra;
using tolva::math::Dimensions2;
using tolva::math::Point2;

// The tests build property holders on node paths, write text or typed values through them, and
// check what reaches the node, the updater, the editor's list or the control. The fixture
// publishes a registry with a common and a language manager, plus a rectangle list, before each
// test and withdraws them afterwards. Holders are locals of the test body, so they are gone before
// the teardown empties the registry. Throughout, false as the flag after the name picks the
// language manager and true the common one.
struct FakeControl : LayoutTarget {
    Point2<int> position() const override { return at; }
    Dimensions2<int> dimensions() const override { return size; }
    void set_position(const Point2<int>& p) override { at = p; }
    void set_dimensions(const Dimensions2<int>& d) override { size = d; }
    // The offset of 100 on both axes keeps the absolute position apart from the local one: a
    // control at (20, 21) must report (120, 121).
    Point2<int> absolute_position() const override { return at + Point2<int>(100, 100); }
    bool is_visible() const override { return visible; }
    bool is_layout_editable() const override { return editable; }
    bool is_on_top_screen() const override { return on_top; }
    Point2<int> at{3, 4};
    Dimensions2<int> size{30, 40};
    bool visible = true, editable = true, on_top = true;
};

struct HolderList : RectangleHolderList {
    void add_holder(RectanglePropertyHolderBase& holder) override {
        // Removing first means that a holder added twice moves to the end of the list instead of
        // appearing in it twice.
        remove_holder(holder);
        holders.push_back(&holder);
    }
    void remove_holder(RectanglePropertyHolderBase& holder) override {
        // A holder that is not listed leaves the list as it was, since the erased range is then
        // empty. add_holder relies on this for a first registration.
        holders.erase(std::remove(holders.begin(), holders.end(), &holder), holders.end());
    }
    // The pointers do not own their holders, so a holder has to leave the list before it is
    // destroyed.
    std::vector<RectanglePropertyHolderBase*> holders;
};

class Holders : public ::testing::Test {
protected:
    void SetUp() override {
        set_property_registry(&registry);
        register_property_manager(registry, kCommonPropertyManagerId, "");
        register_property_manager(registry, kLangPropertyManagerId, "");
        set_rectangle_holder_list(&list);
    }
    void TearDown() override {
        // The list is withdrawn first, and the registry is emptied while it is still the published
        // one. The published pointer goes to null before the member it points at is destroyed.
        set_rectangle_holder_list(nullptr);
        registry.clear();
        set_property_registry(nullptr);
    }
    PropertyManagerRegistry registry;
    HolderList list;
};

TEST_F(Holders, TypedGettersReadTheTextForms) {
    LyraPropertyHolder holder("menu/a", false);
    holder.set_text("position", "10; 20");
    EXPECT_EQ(holder.get_position("position", {0, 0}), Point2<int>(10, 20));
    holder.set_text("position", "10 20");
    // Without the semicolon only the first number is read and the second coordinate is 0. The
    // default is 0 as well, so this check does not tell a default from a failed read.
    EXPECT_EQ(holder.get_position("position", {0, 0}), Point2<int>(10, 0));
    holder.set_text("color", "1; 2; 3");
    const Lyra::Color c = holder.get_color("color", Lyra::Color(9, 9, 9));
    // Three numbers are enough for a colour, and the alpha left out becomes 255.
    EXPECT_EQ((std::vector<int>{c.mRed, c.mGreen, c.mBlue, c.mAlpha}), (std::vector<int>{1, 2, 3, 255}));
    holder.set_text("color", "junk");
    // Unreadable text gives red 0, not the default's 9: the default stands in for a missing
    // property, not for a bad value.
    EXPECT_EQ(holder.get_color("color", Lyra::Color(9, 9, 9)).mRed, 0);
    // A missing property is registered with the default's text.
    EXPECT_EQ(holder.get_dimensions("dimensions", {7, 8}), Dimensions2<int>(7, 8));
    EXPECT_EQ(holder.node()->find_own("dimensions")->value(), "7; 8");
    // Without a manager: the defaults and nothing registered.
    LyraPropertyHolder nowhere("menu/a", std::string("no_such_manager"));
    EXPECT_EQ(nowhere.node(), nullptr);
    EXPECT_EQ(nowhere.get_position("position", {5, 6}), Point2<int>(5, 6));
    EXPECT_EQ(nowhere.reference_holder("ref", "x"), nullptr);
}

TEST_F(Holders, UpdatersActOnlyOnCompleteValues) {
    std::vector<Point2<int>> points;
    LyraPropertyHolder holder("menu/a", false);
    // The property is missing, so it is registered as "1; 2" and the updater runs at once with (1,
    // 2). The three-part text that follows is skipped, and "4; 5" gives the second call.
    holder.get("position", "1; 2", make_point_updater([&](const Point2<int>& p) { points.push_back(p); }));
    holder.set_text("position", "1; 2; 3");
    holder.set_text("position", "4; 5");
    EXPECT_EQ(points, (std::vector<Point2<int>>{{1, 2}, {4, 5}}));
    std::vector<int> reds;
    // Two parts do not make a colour, so this registration calls nothing and the first red seen is
    // the 7 of the next text.
    holder.get("color", "1; 2", make_color_updater([&](const Lyra::Color& c) { reds.push_back(c.mRed); }));
    holder.set_text("color", "7; 8; 9");
    EXPECT_EQ(reds, std::vector<int>{7});
}

TEST_F(Holders, ACommonHolderTakesThePropertyOverFromTheLanguageManager) {
    // The temporary holder ends with this statement, but the property stays in the language
    // manager's node for the common holder to find.
    LyraPropertyHolder("menu/a", false).set_text("font", "big");
    LyraPropertyHolder common("menu/a", true);
    EXPECT_EQ(common.get("font", "small"), "big");
    EXPECT_EQ(lang_property_manager()->find_node("menu/a"), nullptr);
    EXPECT_EQ(common_property_manager()->find_node("menu/a")->find_own("font")->value(), "big");
}

TEST_F(Holders, AReferenceHolderBindsTheNamedGroup) {
    LyraPropertyHolder holder("menu/a", false);
    // The property does not exist yet, so the second argument becomes its value, stored as a link.
    // The returned holder is bound to that group in the same manager as the holder it came from.
    std::shared_ptr<LyraPropertyHolder> style = holder.reference_holder("style", "styles/red");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->name(), "styles/red");
    EXPECT_TRUE(holder.node()->find_own("style")->is_link());
    EXPECT_EQ(style->manager_id(), kLangPropertyManagerId);
    EXPECT_NE(lang_property_manager()->find_node("styles/red"), nullptr);
}

TEST_F(Holders, RectanglesGetTheirDefaultsAndTheLaterOneIsListedLast) {
    // A zero in the default dimensions is replaced by 50 for that side alone, so {0, 30} is stored
    // as "50; 30".
    RectanglePropertyHolder first("menu/r1", true, {1, 2}, {0, 30});
    EXPECT_EQ(first.node()->find_own("dimensions")->value(), "50; 30");
    EXPECT_EQ(first.position(), Point2<int>(1, 2));
    RectanglePropertyHolder second("menu/r2", false);
    EXPECT_EQ(second.dimensions(), Dimensions2<int>(50, 50));
    second.set_position({7, 8});
    EXPECT_EQ(second.position(), Point2<int>(7, 8));
    EXPECT_EQ(second.absolute_position(), Point2<int>(7, 8));
    EXPECT_EQ(list.holders, (std::vector<RectanglePropertyHolderBase*>{&first, &second}));
    {
        // The inner scope destroys the third holder, which must take itself off the list and leave
        // the first two.
        RectanglePropertyHolder third("menu/r3", false);
        EXPECT_EQ(list.holders.back(), &third);
    }
    EXPECT_EQ(list.holders.size(), 2u);
}

TEST_F(Holders, APropertyControlHolderDrivesItsControl) {
    // The position is stored before the control holder exists, so it wins over the control's own
    // (3, 4). The dimensions are not stored, so they are registered from the control's 30 by 40.
    LyraPropertyHolder("menu/button", false).set_text("position", "11; 12");
    FakeControl control;
    PropertyControlHolder holder(control, "menu/button", false);
    EXPECT_EQ(control.at, Point2<int>(11, 12));  // the stored value moved it at once
    EXPECT_EQ(holder.node()->find_own("dimensions")->value(), "30; 40");
    holder.set_position({20, 21});
    EXPECT_EQ(control.at, Point2<int>(20, 21));
    holder.set_dimensions({60, 61});
    EXPECT_EQ(control.size, Dimensions2<int>(60, 61));
    EXPECT_EQ(holder.absolute_position(), Point2<int>(120, 121));
    EXPECT_TRUE(holder.is_editable());
    // The holder asks the control each time, so losing the top screen alone makes it uneditable
    // although the control is still visible and editable.
    control.on_top = false;
    EXPECT_FALSE(holder.is_editable());
}

TEST_F(Holders, AControlHolderFollowsItsControl) {
    FakeControl control;
    ControlPropertyHolder holder(control, "menu/static");
    std::vector<Point2<int>> moves;
    // Adding the property calls the updater at once with the control's (3, 4), and the later
    // set_position adds (9, 9). This updater only records the points and does not move the
    // control.
    holder.add_property("position", control.at, [&](const Point2<int>& p) { moves.push_back(p); });
    holder.add_property("dimensions", control.size, [&](const Dimensions2<int>& d) { control.size = d; });
    EXPECT_EQ(holder.position(), Point2<int>(3, 4));
    holder.set_position({9, 9});
    EXPECT_EQ(moves, (std::vector<Point2<int>>{{3, 4}, {9, 9}}));
    EXPECT_EQ(holder.dimensions(), control.size);
    EXPECT_TRUE(holder.is_editable());
    control.editable = false;
    EXPECT_FALSE(holder.is_editable());
    EXPECT_EQ(list.holders.back(), &holder);
}

}  // namespace
