// The renderers the factory gives logic objects (balls of several colours, bonuses, the shooter),
// their choice of images and shadows, and a frame of them on both drawing roads.
#include <gtest/gtest.h>

#include <numbers>

#include "gui/render/renderer_factory.hpp"
#include "gui/render/renderer_objects.hpp"
#include "gui/render/renderer_properties.hpp"
#include "gui/render/renderer_scenery.hpp"
#include "logic/ball.hpp"
#include "logic/bonus.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/game.hpp"
#include "logic/lift.hpp"
#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "lyra/config_store.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

namespace logic = tolva::orx::logic;
using tolva::orx::gui::AnimatedObjRenderer;
using tolva::orx::gui::BasicRenderer;
using tolva::orx::gui::create_renderers;
using tolva::orx::gui::find_property;
using tolva::orx::gui::GlowingObjRenderer;
using tolva::orx::gui::ObjectPropertyImage;
using tolva::orx::gui::ObjectPropertyShadow;
using tolva::orx::gui::ObjRenderer;
using tolva::orx::gui::PlatformRenderer;
using tolva::orx::gui::PointF;

// Each picture is a flat colour of its own, or one colour per cel, so a single pixel read back
// from a canvas tells which picture was drawn there and at which cel. Tests that need further
// pictures add them before they call create_renderers.
class ObjectsTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // TearDown sets this back to true; the two calls belong together.
        tune("debug/@draw_bonus_name", false);
        Lyra::MemoryImage* red = resources.add_picture("ball-red", 32, 8, 0);
        // Four cels of 8 x 8 side by side, told apart by their red: (i % 32) / 8 is the cel of a
        // pixel's column, so cel 0 gets 0x40 and cel 1 gets 0x80. The frame test looks for just
        // these two values, one on each drawing road.
        for (int i = 0; i < 32 * 8; ++i)
            red->GetBits()[i] = 0xFF000000u | ((0x40u + 0x40u * ((i % 32) / 8)) << 16);
        red->mCelCols = 4;
        // The pixels were written straight into the bits, so the image has to be told of the
        // change afterwards.
        red->OnPixelsChanged();
        resources.add_picture("ball-green", 8, 8, 0xFF00C000u);
        resources.add_picture("ball_shadow", 8, 8, 0xFF101010u);
        resources.add_picture("ball-bomb", 8, 8, 0xFFC0C000u);
        resources.add_picture("ball_glowing_active", 4, 4, 0xFF000080u);
        resources.add_picture("ball_glowing_passive", 4, 4, 0xFF008080u);
        resources.add_picture("ball-wild", 8, 8, 0xFFC000C0u);
        resources.add_picture("wild_ball_stars", 4, 4, 0xFF404040u);
        resources.add_picture("platform", 40, 10, 0xFF808080u);
        resources.add_picture("platform_shadow", 40, 10, 0xFF101010u);
        // Two cels across 8 pixels make each one 4 x 4. The spark's expected position further down
        // rests on this size.
        resources.add_picture("platform_lightning0", 8, 4, 0xFFFFFFFFu)->mCelCols = 2;
        // The black colour bomb takes the shadow "colorbomb_shadow", without the colour in its
        // name, while the other two have a shadow under their full name. One side of the
        // comparison is made a std::string because comparing two char pointers would compare
        // addresses.
        for (const char* name : {"slowing", "colorbomb-black", "letter_2"}) {
            resources.add_picture(name, 6, 6, 0xFF00A0A0u);
            resources.add_picture(
                std::string(name == std::string("colorbomb-black") ? "colorbomb" : name) + "_shadow", 6, 6,
                0xFF202020u);
        }
    }
    void TearDown() override {
        tune("debug/@draw_bonus_name", true);
        RendererTest::TearDown();
    }
    // The tests calculate with these numbers: a ball's shadow lies (2, 3) and the shooter's (0, 4)
    // away from its picture, and the one spark runs for 0.2 s with a pause of 0.5 to 1 s before
    // the next.
    std::string skin_nodes() const override {
        return "<game><ball_shadow offset=\"2,3\"/><platform_shadow offset=\"0,4\"/>"
               "<platform_lightnings num_lightnings=\"1\" dtime_min=\"0.5\" dtime_max=\"1\">"
               "<lightning0 time=\"0.2\" offset=\"5,0\"/></platform_lightnings></game>";
    }
    // A bonus letter's picture is numbered by its place in this word, counted from 0: 'R' is at 2
    // and so becomes "letter_2".
    std::string skin_texts() const override { return "<bonus_word>ZAR</bonus_word>"; }

    std::shared_ptr<logic::Ball> ball(PointF at, int layer, int type, int color) {
        return std::make_shared<logic::Ball>(at, layer, logic::BallKind{type, color});
    }
    // An object without the property gives an empty string, so a test that expects "" expects no
    // picture. shadow_of works the same way.
    std::string image_of(const logic::Obj& object) {
        const auto image = find_property<ObjectPropertyImage>(object);
        return image ? image->image_name() : "";
    }
    std::string shadow_of(const logic::Obj& object) {
        const auto shadow = find_property<ObjectPropertyShadow>(object);
        return shadow ? shadow->image_name() : "";
    }

    // Google Test builds a new fixture for each test, so objects and bonus effects put into this
    // game do not carry over to the next one.
    logic::Game game;
};

// Colour 0 of the plain type gets no renderer at all, which is why four balls make only three. The
// wild ball has no image property but still a shadow, and the bomb has an image but no shadow.
TEST_F(ObjectsTest, BallsGetTheirImageShadowAndRendererByKindAndColour) {
    auto red = ball({20, 20}, 1000, 0, 1);
    auto bomb = ball({40, 20}, 1000, 1, 0);
    auto wild = ball({60, 20}, 1000, 0, 9);
    auto placeholder = ball({80, 20}, 1000, 0, 0);
    for (const auto& object : {red, bomb, wild, placeholder}) create_renderers(desktop, object);
    const auto& made = desktop.list.renderers();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(image_of(*red), "ball-red");
    EXPECT_EQ(shadow_of(*red), "ball_shadow");
    EXPECT_NE(dynamic_cast<ObjRenderer*>(made[0].get()), nullptr);
    EXPECT_EQ(image_of(*bomb), "ball-bomb");
    EXPECT_EQ(shadow_of(*bomb), "");
    EXPECT_NE(dynamic_cast<GlowingObjRenderer*>(made[1].get()), nullptr);
    EXPECT_EQ(image_of(*wild), "");
    EXPECT_EQ(shadow_of(*wild), "ball_shadow");
    EXPECT_NE(dynamic_cast<AnimatedObjRenderer*>(made[2].get()), nullptr);
    desktop.frame(0.25f, nullptr);
    EXPECT_FLOAT_EQ(bomb->angle(), 0.25f * 2.0f * std::numbers::pi_v<float>);  // bombs turn once a second
    EXPECT_EQ(red->angle(), 0.0f);
    // This drops the last owner: the copies in the loop's list ended with the loop, and the
    // renderer does not keep its object alive. The next frame finds the ball gone and removes its
    // renderer.
    red.reset();
    desktop.frame(0.01f, nullptr);
    EXPECT_EQ(desktop.list.size(), 2u);  // a renderer ends with its object
}

TEST_F(ObjectsTest, BonusesFallWithATailAndTheirOwnOrSharedShadow) {
    logic::BonusManager& bonuses = game.bonuses();
    auto slowing = std::make_shared<logic::BonusSlowing>(&bonuses, PointF{30, 45});
    auto black_bomb = std::make_shared<logic::BonusColorBomb>(&bonuses, PointF{50, 45}, 5);
    auto letter = std::make_shared<logic::BonusLetter>(&bonuses, PointF{70, 45}, 'R');
    // The three bonuses are of different classes, so the list has to name their common base; a
    // bare braced list would have no single element type.
    for (const auto& object : std::vector<std::shared_ptr<logic::Obj>>{slowing, black_bomb, letter}) {
        create_renderers(desktop, object);
    }
    EXPECT_EQ(desktop.list.size(), 6u);  // a tail and an image renderer each
    EXPECT_EQ(image_of(*slowing), "slowing");
    EXPECT_EQ(shadow_of(*slowing), "slowing_shadow");
    EXPECT_EQ(image_of(*black_bomb), "colorbomb-black");
    EXPECT_EQ(shadow_of(*black_bomb), "colorbomb_shadow");
    EXPECT_EQ(image_of(*letter), "letter_2");
    EXPECT_EQ(shadow_of(*letter), "letter_2_shadow");
    // The shadow slides from (1, 1) towards (10, 10) at 10 pixels a second.
    auto renderer = std::dynamic_pointer_cast<ObjRenderer>(desktop.list.renderers()[1]);
    ASSERT_NE(renderer, nullptr);
    // Half a second at 10 pixels a second is 5 pixels along the diagonal, or 5 / sqrt(2) = 3.54 on
    // each axis, which takes x from 1 to about 4.54. Element 1 is the first bonus's image
    // renderer, as its tail was added before it.
    renderer->update(0.5f);
    EXPECT_NEAR(renderer->shadow_offset().x, 1.0f + 5.0f / std::numbers::sqrt2_v<float>, 1e-4f);
    // Ten seconds would carry the shadow 100 pixels, but the whole way is only about 12.7. It has
    // to stop exactly on the second offset and not run past it.
    renderer->update(10.0f);
    EXPECT_EQ(renderer->shadow_offset(), (PointF{10, 10}));
}

// The registered tuning values are what the renderers read: set in the configuration, they reach
// the shadow of a falling bonus.
TEST_F(ObjectsTest, TunedShadowOffsetsAndSpeedReachAFallingBonus) {
    // Every value differs from the (1, 1), (10, 10) and 10 that the test above finds untuned, so a
    // key that is not read shows up as a failure.
    const struct {
        const char* key;
        float value;
    } tuned[] = {
        {"render/@bonusfall_shadow_offset0_x", 2.0f},  {"render/@bonusfall_shadow_offset0_y", 3.0f},
        {"render/@bonusfall_shadow_offset1_x", 20.0f}, {"render/@bonusfall_shadow_offset1_y", 30.0f},
        {"render/@bonusfall_shadow_speed", 5.0f},
    };
    // The values have to be in place before create_renderers, which attaches the shadow property
    // that the checks read.
    for (const auto& t : tuned) tune(t.key, t.value);
    auto slowing = std::make_shared<logic::BonusSlowing>(&game.bonuses(), PointF{30, 45});
    create_renderers(desktop, slowing);
    const auto shadow = find_property<ObjectPropertyShadow>(*slowing);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->first_offset(), (PointF{2, 3}));
    EXPECT_EQ(shadow->second_offset(), (PointF{20, 30}));
    EXPECT_FLOAT_EQ(shadow->speed(), 5.0f);
}

TEST_F(ObjectsTest, ALetterOutsideTheWordOrOutsideAsciiOnlyFallsWithItsTail) {
    logic::BonusManager& bonuses = game.bonuses();
    // 0xC4 is negative where char is signed, so this also covers a letter that would be a bad
    // index if it were used unconverted. It is not in the word either, so only the tail is made.
    auto foreign = std::make_shared<logic::BonusLetter>(&bonuses, PointF{30, 45}, static_cast<char>(0xC4));
    EXPECT_NO_THROW(create_renderers(desktop, foreign));
    EXPECT_EQ(desktop.list.size(), 1u);
    EXPECT_EQ(image_of(*foreign), "");
    EXPECT_NO_THROW(desktop.frame(0.1f, nullptr));
}

TEST_F(ObjectsTest, CelsFollowTheAngleAndDoorsShowTheirOpening) {
    // With 16 cels one cel spans 2 pi / 16 = 0.393. An angle of -1 wraps to 5.283, which is 13.45
    // cels and gives 13; 7 wraps to 0.717, which is 1.83 cels and gives 1. The result is rounded
    // down, not to the nearest.
    EXPECT_EQ(tolva::orx::gui::cel_of_angle(-1.0f, 16), 13);
    EXPECT_EQ(tolva::orx::gui::cel_of_angle(0.0f, 16), 0);
    EXPECT_EQ(tolva::orx::gui::cel_of_angle(7.0f, 16), 1);
    using tolva::orx::gui::DoorRenderer;
    // The cels run backwards against the opening: a closed door shows the last of the eight and an
    // open one the first.
    EXPECT_EQ(DoorRenderer::cel_of_opening(0.0f, 8), 7);
    EXPECT_EQ(DoorRenderer::cel_of_opening(0.5f, 8), 4);
    EXPECT_EQ(DoorRenderer::cel_of_opening(1.0f, 8), 0);
}

TEST_F(ObjectsTest, ADoorShowsTheCelOfItsOpeningAndAnIdleLiftNothing) {
    Lyra::MemoryImage* door_image = resources.add_picture("door", 32, 4, 0);
    // Eight cels of 4 x 4, cel n having a blue of 16 n. The half-open door's cel 4 is therefore
    // 0x40, the value checked below.
    for (int i = 0; i < 32 * 4; ++i)
        door_image->GetBits()[i] = 0xFF000000u | static_cast<unsigned>(((i % 32) / 4) * 16);
    door_image->mCelCols = 8;
    door_image->OnPixelsChanged();
    resources.add_picture("lift", 10, 4, 0xFF00FF00u);
    auto door = std::make_shared<logic::Door>();
    door->set_position({10, 10});
    door->assign_loaded(0.5f, logic::Door::kOpening, {});
    auto lift = std::make_shared<logic::Lift>();
    lift->set_position({30, 10});
    create_renderers(desktop, door);
    create_renderers(desktop, lift);
    Canvas canvas(40, 20);
    Lyra::Graphics graphics(&canvas.image);
    // No time passes in this frame, so the opening stays at the 0.5 set above and the cel is
    // known.
    desktop.frame(0.0f, &graphics, true);       // still drawn while paused
    EXPECT_TRUE(canvas.near(9, 9, 0x000040u));  // cel 4 at (10 - 2, 10 - 2)
    EXPECT_EQ(canvas.rgb(30, 11), 0u);          // the lift is idle
}

TEST_F(ObjectsTest, TheCreaturesTailTurnsItsCelsAndSitsBehindItsRegion) {
    Lyra::MemoryImage* tail_image = resources.add_picture("zarvok_tail", 24, 6, 0);
    // Four cels of 6 x 6 with greens of 0x30, 0x60, 0x90 and 0xC0. A quarter of the cycle leads to
    // cel 1, hence the 0x60 expected below.
    for (int i = 0; i < 24 * 6; ++i)
        tail_image->GetBits()[i] = 0xFF000000u | (((i % 24) / 6 + 1) * 0x30u) << 8;
    tail_image->mCelCols = 4;
    tail_image->OnPixelsChanged();
    resources.add_picture("zarvok_head", 6, 6, 0xFFFFFFFFu);
    auto tail = std::make_shared<logic::ZarvokRegion>(logic::ZarvokRegion::kTail, nullptr);
    tail->set_position({30, 30});
    tail->set_layer(1500);
    create_renderers(desktop, tail);
    ASSERT_EQ(desktop.list.size(), 1u);
    // The renderer has no layer of its own when it is made; it takes the region's 1500 during the
    // first frame.
    EXPECT_EQ(desktop.list.renderers()[0]->layer(), BasicRenderer::kLayerUnset);
    Canvas canvas(60, 60);
    Lyra::Graphics graphics(&canvas.image);
    desktop.frame(0.25f, &graphics);  // a quarter of the one-second cycle
    EXPECT_EQ(desktop.list.renderers()[0]->layer(), 1500);
    EXPECT_FLOAT_EQ(tail->angle(), std::numbers::pi_v<float> / 2.0f);
    // Direction 0 puts the tail picture 20 pixels above the region (offset -20 along (sin, cos)).
    EXPECT_TRUE(canvas.near(30, 10, 0x006000u)) << std::hex << canvas.rgb(30, 10);
    // The 6 x 6 picture lies about (30, 10), so nothing may be drawn at the region's own place.
    EXPECT_EQ(canvas.rgb(30, 30), 0u);
}

TEST_F(ObjectsTest, SparksStartAtOnceWhileTheIntensifierRunsAndItsEndClearsTheSchedule) {
    for (const char* name : {"red", "green", "blue", "yellow", "black", "grey", "purple", "wild", "white",
                             "bomb", "lightning", "aiming_hit"}) {
        resources.add_picture(std::string("platform_ball_") + name, 4, 4, 0xFF0000FFu);
    }
    // The applier is given only the game, so the shooter has to be the game's own for the effect
    // to reach it.
    auto shooter = game.platform();
    game.add_object(shooter);
    shooter->set_position({50, 70});
    game.bonuses().add_effect(std::make_shared<logic::BonusIntensifierApplier>(&game));
    ASSERT_TRUE(shooter->is_intensifier_active());
    create_renderers(desktop, shooter);
    auto renderer = std::dynamic_pointer_cast<PlatformRenderer>(desktop.list.renderers().at(0));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sparks().size(), 1u);
    const auto& spark = *renderer->sparks()[0];
    EXPECT_FALSE(spark.is_playing());
    desktop.frame(0.01f, nullptr);
    EXPECT_TRUE(spark.is_playing());
    // Centred on the shooter's top-left (30, 65) plus the spark's offset (5, 0).
    EXPECT_EQ(spark.position_float(), (PointF{33, 63}));
    // These 0.4 s lie past the spark's 0.2 s run and short of the shortest pause of 0.5 s, so the
    // outcome does not depend on the pause chosen.
    for (int i = 0; i < 4; ++i) desktop.frame(0.1f, nullptr);
    EXPECT_FALSE(spark.is_playing());  // ended after 0.2 s; the next waits at least 0.5 s
    game.bonuses().cancel_intensifier();
    // This frame lets the renderer update while the intensifier is off, which is when it clears
    // its schedule. Even with the two short frames, less than the 0.5 s pause has passed since the
    // spark started, so playing again can only come from the clearing.
    desktop.frame(0.01f, nullptr);
    game.bonuses().add_effect(std::make_shared<logic::BonusIntensifierApplier>(&game));
    desktop.frame(0.01f, nullptr);
    EXPECT_TRUE(spark.is_playing());  // the schedule was cleared: shown at once
}

TEST_F(ObjectsTest, TheShootersTopIsItsPictureOrTheBallItHoldsWhicheverStandsHigher) {
    resources.add_picture("tall_platform", 40, 90, 0xFF808080u);
    auto shooter = game.platform();
    shooter->set_position({50, 70});
    EXPECT_EQ(tolva::orx::gui::shooter_top(*shooter), std::nullopt) << "not in play";
    game.add_object(shooter);
    create_renderers(desktop, shooter);
    // The ball it holds stands with its middle 20 above the shooter's, and a ball's radius is 12.5.
    EXPECT_EQ(tolva::orx::gui::shooter_top(*shooter), 37.5f) << "over a picture 10 high";
    // The new property takes the place of the "platform" picture attached by create_renderers.
    // With the middle at y 70, a height of 90 reaches up to 70 - 45 = 25, above the ball's 50 -
    // 12.5 = 37.5; the picture 10 high only reached 65.
    tolva::orx::gui::attach_property(*shooter, std::make_shared<ObjectPropertyImage>("tall_platform", 0));
    EXPECT_EQ(tolva::orx::gui::shooter_top(*shooter), 25.0f) << "a picture 90 high reaches higher";
}

TEST_F(ObjectsTest, ALookChangeReplacesTheObjectsRenderersOnly) {
    auto red = ball({20, 20}, 1000, 0, 1);
    auto green = ball({40, 20}, 1000, 0, 2);
    create_renderers(desktop, red);
    create_renderers(desktop, green);
    // Holding the pointer itself lets the test show that the green ball keeps the very same
    // renderer, not an equal new one.
    const auto old_green = desktop.list.renderers()[1];
    red->set_kind({1, 0});  // turned into a bomb
    // The red ball's renderer is taken out and the new one goes to the end of the list, so the
    // green one moves from place 1 to place 0.
    tolva::orx::gui::recreate_renderers(desktop, desktop.list, red.get());
    ASSERT_EQ(desktop.list.size(), 2u);
    EXPECT_EQ(desktop.list.renderers()[0], old_green);
    EXPECT_NE(dynamic_cast<GlowingObjRenderer*>(desktop.list.renderers()[1].get()), nullptr);
    EXPECT_EQ(image_of(*red), "ball-bomb");
    // No object matches a null pointer, so nothing is removed or added.
    tolva::orx::gui::recreate_renderers(desktop, desktop.list, nullptr);
    EXPECT_EQ(desktop.list.size(), 2u);
}

TEST_F(ObjectsTest, AFrameOfBallsABonusAndTheShooterMatchesItsStoredPictureOnBothRoads) {
    auto red = ball({20, 20}, 1000, 0, 1);
    red->set_angle(1.7f);  // the second of four cels on the turning road
    auto green = ball({40, 20}, 1000, 0, 2);
    auto bomb = ball({60, 20}, logic::Platform::kBallLayer, 1, 0);
    auto slowing = std::make_shared<logic::BonusSlowing>(&game.bonuses(), PointF{30, 45});
    auto shooter = std::make_shared<logic::Platform>();
    shooter->set_position({50, 70});
    for (const auto& object : std::vector<std::shared_ptr<logic::Obj>>{red, green, bomb, slowing, shooter}) {
        create_renderers(desktop, object);
    }
    // Each road gets a fresh canvas, and a frame of 0 s moves nothing, so both roads draw the same
    // scene and differ only in how they draw it.
    auto draw_frame = [&]() {
        Canvas canvas(100, 90);
        Lyra::Graphics graphics(&canvas.image);
        desktop.frame(0.0f, &graphics);
        return canvas;
    };
    Canvas software = draw_frame();
    EXPECT_TRUE(software.near(16, 16, 0x400000u));  // the first cel, upright, at (20 - 4, 20 - 4)
    EXPECT_TRUE(software.near(32, 67, 0x808080u))
        << std::hex << software.rgb(32, 67);  // inside the shooter from (30, 65)
    // Its shadow, the shooter's own size, lies under it moved (0, 4): it shows below the shooter
    // only, and nowhere to its right.
    EXPECT_TRUE(software.near(50, 77, 0x101010u)) << std::hex << software.rgb(50, 77);
    // The shooter is 40 wide from x 30 and ends at 69, so a shadow drawn wider than the shooter
    // would show here.
    EXPECT_EQ(software.rgb(80, 80), 0u) << std::hex << software.rgb(80, 80);
    EXPECT_EQ(software.rgb(22, 24), 0u);      // ball shadows only on the turning road
    // The hash compares the frame as a whole, so a deliberate change to the drawing needs a new
    // number. The single pixels above help to tell which part has changed.
    EXPECT_EQ(software.hash(), 1409858255u);

    desktop.accelerated = true;
    Canvas turning = draw_frame();
    // The point is less than 3 pixels from the ball's middle, inside the 8 x 8 picture whatever
    // its angle, so only the choice of cel decides the colour.
    EXPECT_TRUE(turning.near(18, 18, 0x800000u))
        << std::hex << turning.rgb(18, 18);  // cel 1 of 4 at angle 1.7, inside the turned picture
    EXPECT_TRUE(turning.near(22, 25, 0x101010u))
        << std::hex << turning.rgb(22, 25);  // the ball's shadow, moved (+2, +3), below the ball
    EXPECT_EQ(turning.hash(), 3034083833u);
}

}  // namespace
}  // namespace gui_test
