// The campaign map's level and sub-level buttons drawing the states they are given, which state
// hooks reach the base button, and the trophy room's medal tiles with their counts and tooltips.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../lyra/gui/skinned_fixture.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/screens/campaign_buttons.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/config_store.hpp"
#include "lyra/gui/text_tooltip.hpp"

namespace gui_test {
namespace {

namespace gui = tolva::orx::gui;

// Colours that the tests add together share no channel, so a bitwise or gives their sum: the light
// plus the first cel is 0xFF0000 | 0x0000C0 = 0xFF00C0. The one exception is the grey kPlain,
// whose sum is written out where it is used.
constexpr std::uint32_t kLight = 0xFF0000u;
constexpr std::uint32_t kStaticShine = 0x00FF00u;
constexpr std::uint32_t kShineCel0 = 0x0000C0u;
constexpr std::uint32_t kShineCel1 = 0x00C0C0u;
constexpr std::uint32_t kPlain = 0x808080u;
constexpr std::uint32_t kRecord = 0xC0C000u;
constexpr std::uint32_t kHover = 0xC000C0u;

// Pictures blended onto a clear canvas come out a step darker than their own colour.
::testing::AssertionResult looks_like(std::uint32_t got, std::uint32_t expected) {
    // Shifts 0, 8 and 16 compare blue, green and red; the alpha byte above them is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFFu);
        const int b = static_cast<int>((expected >> shift) & 0xFFu);
        // Each channel may be off by 3 either way: 0xFC passes for 0xFF and 0xFB fails. The
        // channels are signed ints, so a negative difference does not wrap.
        if (a - b > 3 || b - a > 3) return ::testing::AssertionFailure() << std::hex << "drawn 0x" << got << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The buttons' pictures are 10 x 10 at (10, 10); the dynamic shine is a strip of two cels, the
// hover animation one of two cels at (30, 10).
class CampaignButtons : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        // The first string lays out the buttons and tiles, the second holds the tooltip texts. In
        // those, %count% gives way to the player's best for the medal, which MedalTiles sets to 7.
        install(
            "<level><image position=\"10,10\" shine_dynamic_play_time=\"1\"/></level>"
            "<sub position=\"10,10\" dimensions=\"10,10\"><image position=\"10,10\" shine_dynamic_play_time=\"1\"/>"
            "<animation position=\"30,10\" play_time=\"1\"/></sub>"
            "<trophy-room><medals><num color=\"255,0,0\"><level1 offset=\"12,31\" align=\"right\"/></num>"
            "<chain><level1 position=\"0,0\" dimensions=\"40,30\"/></chain></medals></trophy-room>",
            "<trophy-room><medals><chain1 exist=\"Chains of %count%\" not_exist=\"No chain of %count% yet\"/>"
            "</medals></trophy-room>");
        resources.add_picture("menu/level/light_on", 10, 10, 0xFF000000u | kLight);
        resources.add_picture("menu/level/shine_static", 10, 10, 0xFF000000u | kStaticShine);
        strip("menu/level/shine_dynamic", kShineCel0, kShineCel1);
        resources.add_picture("menu/sub/image", 10, 10, 0xFF000000u | kPlain);
        resources.add_picture("menu/sub/image_record", 10, 10, 0xFF000000u | kRecord);
        resources.add_picture("menu/sub/shine_static", 10, 10, 0xFF000000u | kStaticShine);
        strip("menu/sub/shine_dynamic", kShineCel0, kShineCel1);
        // Both cels have one colour, so a check of the hover does not depend on which cel is
        // showing.
        strip("menu/sub/animation", kHover, kHover);
        set_dynamic_shine(false);
    }
    // The configuration and the tuning value outlive a test. Clearing comes before read(), so that
    // the value is refreshed from the emptied store and no switch carries over to the next test.
    void TearDown() override {
        tolva::lyra::app_config().clear();
        gui::tuning::draw_level_dynamic_shine.read();
        SkinnedTest::TearDown();
    }
    // Makes a 20 x 10 picture filled with the first colour, then overwrites columns 10 to 19 with
    // the second. The pixels lie row after row, so x 10 in row 3 is index 3 * 20 + 10 = 70.
    void strip(const std::string& id, std::uint32_t first, std::uint32_t second) {
        Lyra::MemoryImage* image = resources.add_picture(id, 20, 10, 0xFF000000u | first);
        for (int y = 0; y < 10; ++y) {
            for (int x = 10; x < 20; ++x) image->GetBits()[y * 20 + x] = 0xFF000000u | second;
        }
        // Two columns split the picture into two cels, each 10 wide. The pixels were written
        // directly, so the image is then told that they changed.
        image->mCelCols = 2;
        image->OnPixelsChanged();
    }
    // Changing the store alone is not enough: read() brings the new setting into the tuning value.
    static void set_dynamic_shine(bool on) {
        tolva::lyra::config_set_bool(tolva::lyra::app_config(), "campaign_screen/@draw_level_dynamic_shine", on);
        gui::tuning::draw_level_dynamic_shine.read();
    }
    // The colour at the middle of a 10 x 10 picture drawn at (x, y); 0 where nothing was drawn.
    template <class Button>
    std::uint32_t drawn(Button& button, int x = 10, int y = 10) {
        // Each call draws on a fresh canvas, so nothing from an earlier state can show through.
        // Its 60 x 40 pixels hold both the pictures at (10, 10) and the hover at (30, 10), whose
        // sampled pixel is (35, 15).
        Canvas canvas(60, 40);
        Lyra::Graphics graphics(&canvas.image);
        button.draw_on_map(&graphics);
        return canvas.rgb(x + 5, y + 5);
    }
};

TEST_F(CampaignButtons, LevelButtonDrawsTheStatesItIsGiven) {
    // Mode 0 is the campaign and mode 1 the single game. The still shine is opaque and hides the
    // light, while a cel of the dynamic shine is added to it. For an open level that is neither
    // chosen nor shining, the switch picks differently: off draws the strip's first cel, on draws
    // the still shine.
    struct Case {
        const char* what;
        int mode;
        bool lit;
        bool available;
        bool shining;
        bool dynamic;
        std::uint32_t colour;
    } cases[] = {
        {"fresh: lit and closed", 0, true, false, false, false, 0},
        {"chosen level", 0, true, true, false, false, kLight},
        {"open, not chosen: the still first cel, added", 0, false, true, false, false, kShineCel0},
        {"open, not chosen, dynamic shine asked: the still shine", 0, false, true, false, true, kStaticShine},
        {"shining: the still shine over the light", 0, false, true, true, false, kStaticShine},
        {"shining with the dynamic shine: its first cel over the light", 0, false, true, true, true, kLight | kShineCel0},
        {"closed and shining: nothing", 0, false, false, true, false, 0},
        {"single game: only the light whatever the flags", 1, false, false, true, true, kLight},
        {"single game, open and shining", 1, false, true, true, false, kLight},
    };
    for (const Case& c : cases) {
        // The switch is global, so every case sets it, including those that want it off.
        set_dynamic_shine(c.dynamic);
        gui::LevelButton button(nullptr, "menu/level", c.mode);
        button.set_light_on(c.lit);
        button.set_available(c.available);
        if (c.shining) button.start_shine();
        EXPECT_TRUE(looks_like(drawn(button), c.colour)) << c.what;
    }
}

TEST_F(CampaignButtons, TheDynamicLevelShineAnimatesOnlyWhileShining) {
    set_dynamic_shine(true);
    gui::LevelButton button(nullptr, "menu/level", 0);
    button.set_available(true);
    button.start_shine();
    EXPECT_TRUE(looks_like(drawn(button), kLight | kShineCel0));
    // Two cels share a play time of 1, so each lasts 0.5 and 0.6 falls in the second.
    button.update_on_map(0.6f);
    EXPECT_TRUE(looks_like(drawn(button), kLight | kShineCel1)) << "the second cel after half the play time";
    button.stop_shine();
    EXPECT_FALSE(button.shine().is_playing());
    // The light is put out so that its red no longer hides what the shine alone draws. The update
    // that follows would move the animation on if it were still running.
    button.set_light_on(false);
    button.update_on_map(0.6f);
    EXPECT_TRUE(looks_like(drawn(button), kStaticShine)) << "stopped: the still shine only";
}

TEST_F(CampaignButtons, OnlyAnOpenUnchosenLevelAnswersTheCursor) {
    // The hook is expected only for a level that is open, unlit and not shining; the other rows
    // each break at least one of these conditions.
    struct Case {
        bool lit;
        bool available;
        bool shining;
        bool hovers;
    } cases[] = {{false, true, false, true}, {true, true, false, false}, {false, false, false, false},
                 {false, true, true, false}};
    for (const Case& c : cases) {
        gui::LevelButton button(nullptr, "menu/level", 0);
        std::vector<bool> hovered;
        button.set_on_hover([&](bool on) { hovered.push_back(on); });
        button.set_light_on(c.lit);
        button.set_available(c.available);
        if (c.shining) button.start_shine();
        button.on_activated();
        // Only whether the hook was called counts here, not the value it was given.
        EXPECT_EQ(!hovered.empty(), c.hovers) << c.lit << c.available << c.shining;
    }
}

TEST_F(CampaignButtons, SubLevelButtonShowsItsImageOnlyWhenOpenInTheCampaign) {
    gui::SubLevelButton button(nullptr, "menu/sub", 0);
    EXPECT_TRUE(looks_like(drawn(button), 0u)) << "closed";
    button.set_available(true);
    EXPECT_TRUE(looks_like(drawn(button), kPlain));
    button.set_record(true);
    EXPECT_TRUE(button.shows_record());
    EXPECT_TRUE(looks_like(drawn(button), kRecord));
    // The fixture left draw_level_dynamic_shine off, so a sub-level's dynamic shine does not
    // depend on that switch. The sum is 0xC0C000 + 0x0000C0 = 0xC0C0C0.
    button.start_shine();
    EXPECT_TRUE(looks_like(drawn(button), kRecord | kShineCel0)) << "the dynamic shine added over it";

    // This button is never made available, yet it draws. The still shine is opaque, so its green
    // is all that shows of the two pictures.
    gui::SubLevelButton single(nullptr, "menu/sub", 1);
    EXPECT_TRUE(looks_like(drawn(single), kStaticShine)) << "single game: the picture under the still shine, open or not";
    single.start_shine();
    // Blue is 0x80 + 0xC0 = 0x140, which is capped at 0xFF, while red and green stay 0x80. Added
    // over the still shine, the result would have been 0x00FFC0 instead.
    EXPECT_TRUE(looks_like(drawn(single), 0x8080FFu)) << "shining: the dynamic shine added instead of the still one";
}

TEST_F(CampaignButtons, ClosingASubLevelButtonStopsBothAnimations) {
    gui::SubLevelButton button(nullptr, "menu/sub", 0);
    button.on_activated();
    EXPECT_FALSE(button.hover().is_playing()) << "a closed button does not hover";
    button.set_available(true);
    button.start_shine();
    button.on_activated();
    // Both animations must be running first, or the checks after closing would pass without
    // proving anything.
    ASSERT_TRUE(button.hover().is_playing());
    ASSERT_TRUE(button.shine().is_playing());
    EXPECT_TRUE(looks_like(drawn(button, 30, 10), kHover));
    // Closing stops the hover at once, whereas on_deactivated() lets it finish its pass, as the
    // next test shows.
    button.set_available(false);
    EXPECT_FALSE(button.hover().is_playing());
    EXPECT_FALSE(button.shine().is_playing());
    EXPECT_TRUE(looks_like(drawn(button), 0u));
    EXPECT_TRUE(looks_like(drawn(button, 30, 10), 0u));
}

TEST_F(CampaignButtons, TheHoverFinishesItsPassAfterTheCursorLeaves) {
    gui::SubLevelButton button(nullptr, "menu/sub", 0);
    button.set_available(true);
    button.on_activated();
    // Half of the play time of 1 has passed when the cursor leaves; the later 0.6 brings the total
    // to 1.1, beyond the end of the pass.
    button.update_on_map(0.5f);
    button.on_deactivated();
    EXPECT_TRUE(button.hover().is_playing()) << "still in its pass";
    button.update_on_map(0.6f);
    EXPECT_FALSE(button.hover().is_playing()) << "the pass ended and it does not loop";
}

// ---- medal tiles ----

class MedalTiles : public CampaignButtons {
protected:
    void SetUp() override {
        CampaignButtons::SetUp();
        // Only this grade gets a picture, because the tests build tiles for medal 3, level 1
        // alone.
        resources.add_picture("menu/game/medals/chain1", 10, 10, 0xFF000000u | kRecord);
        // The font records each string it draws in texts as "text@x,y", so a count can be checked
        // without reading pixels.
        resources.add_font("menu/trophy-room/medals/num/font", new BoxFont(&texts, 20));
        session = std::make_unique<tolva::orx::core::SingleSession>(profiles);
        auto profile = std::make_shared<tolva::orx::core::Profile>("Ann");
        profiles.add(profile);
        session->set_current_profile(profile);
        // This sets only the best of 7 that the tooltips quote. How often the medal was won is
        // given to each tile by the test.
        profile->property<tolva::orx::core::CampaignPlayer>()->raise_medal_best(3, 7);
    }
    void TearDown() override {
        // The session is released before the base tear-down, in the reverse of the order in which
        // SetUp made them.
        session.reset();
        CampaignButtons::TearDown();
    }
    // The marker tells a missing tooltip, or one of another type, from a tooltip whose text is
    // empty.
    std::wstring tooltip_text(gui::TrophyRoomMedalControl& tile) {
        auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(tile.tooltip());
        return tooltip ? tooltip->text() : L"<none>";
    }

    std::vector<std::string> texts;
    tolva::orx::core::Profiles profiles;
    // Declared after profiles, which it is built on, so it would be destroyed first in any case.
    std::unique_ptr<tolva::orx::core::SingleSession> session;
};

TEST_F(MedalTiles, ATileShowsItsMedalWhenWonAndTheCountFromTwoOn) {
    struct Case {
        int times;
        std::uint32_t colour;
        std::vector<std::string> count;
        const wchar_t* tooltip;
    } cases[] = {
        {0, 0, {}, L"No chain of 7 yet"},
        {1, kRecord, {}, L"Chains of 7"},
        // Where the skin puts the second grade's count, below the tile, clear of its medal: its
        // right end at 12 (one digit is 10 wide), its top at 31 and so its baseline 16 lower.
        {2, kRecord, {"2@2,47"}, L"Chains of 7"},
    };
    for (const Case& c : cases) {
        // The font keeps adding to the same list, so without this a case would also see the
        // strings of the one before.
        texts.clear();
        gui::TrophyRoomMedalControl tile(nullptr, *session, 3, 1, c.times);
        EXPECT_EQ(tile.dimensions(), (tolva::math::Dimensions2<int>{40, 30}));
        EXPECT_EQ(tile.shows_medal(), c.times > 0);
        // The canvas is only as large as the tile, and the count's baseline at 47 lies below its
        // 30 rows. The count is therefore checked through the recorded string and the medal
        // through a pixel.
        Canvas canvas(40, 30);
        Lyra::Graphics graphics(&canvas.image);
        tile.draw(&graphics);
        EXPECT_TRUE(looks_like(canvas.rgb(5, 5), c.colour)) << c.times;
        EXPECT_EQ(texts, c.count) << c.times;
        EXPECT_EQ(tooltip_text(tile), c.tooltip) << c.times;
    }
}

TEST_F(MedalTiles, ARestingMedalsAreaCarriesItsWonTooltip) {
    // Declared before the area, so the parent outlives its child.
    tolva::lyra::Control desktop(nullptr, std::string());
    // The area takes the rectangle it is given, 10 x 12, and not the skin's 40 x 30 tile. No
    // number of wins is passed, so the text is the won one although SetUp recorded no win.
    auto area = gui::make_resting_medal_tooltip_area(&desktop, *session, 3, 1, {100, 20}, {10, 12});
    EXPECT_EQ(area->parent(), &desktop);
    EXPECT_EQ(area->position(), (tolva::math::Point2<int>{100, 20}));
    EXPECT_EQ(area->dimensions(), (tolva::math::Dimensions2<int>{10, 12}));
    auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(area->tooltip());
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->text(), L"Chains of 7");
}

}  // namespace
}  // namespace gui_test
