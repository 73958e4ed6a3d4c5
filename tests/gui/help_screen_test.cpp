// The help page over the menu: the pictures and texts of its node, its effects play (a static
// effect advancing from its start time, each movable effect keeping its number of particles alive,
// born around their point), and the player's show-help flag set by OK from the check button and
// left alone by Escape.
#include "gui/screens/help_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/files/text_convert.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "gui/render/renderer_spot.hpp"
#include "lyra/gui/animation_spot.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/statics.hpp"
#include "menu_screens_fixture.hpp"
#include "whole_frame.hpp"

namespace {

using namespace game_test;
using tolva::orx::gui::HelpScreen;

class HelpTest : public MenuScreensTest {
protected:
    void SetUp() override { start_at_main_menu(); }
    // Opened as the main menu opens it: the close callback pops it.
    HelpScreen* open() {
        HelpScreen* help = factory().create_help_screen();
        help->set_result_callback([this] {
            ++closed;
            screens().pop_screen();
        });
        screens().push_modal_screen(help);
        return help;
    }
    const HelpScreen::Particles& particles(HelpScreen* help, int index) {
        return help->movable_effects().at("menu/help/movable_effect" + std::to_string(index));
    }
    int closed = 0;
};

TEST_F(HelpTest, EffectsPlayAndEachMovableEffectKeepsItsQuantity) {
    HelpScreen* help = open();
    ASSERT_EQ(help->static_effects().size(), 1u);
    ASSERT_EQ(help->movable_effects().size(), 2u);
    EXPECT_TRUE(particles(help, 0).empty()) << "no particle before the first update";
    const float start = help->static_effects()[0]->current_time();
    EXPECT_FLOAT_EQ(start, 0.6f);
    EXPECT_EQ(help->static_effects()[0]->position(), (tolva::math::Point2<int>(10, 20)));

    step();
    EXPECT_EQ(particles(help, 0).size(), 5u);
    EXPECT_EQ(particles(help, 1).size(), 3u);
    EXPECT_GT(help->static_effects()[0]->current_time(), start) << "the static effect advances";
    for (const auto& particle : particles(help, 0)) {
        // No dispersion: born exactly on the point, drifting only vertically.
        EXPECT_FLOAT_EQ(particle->position_float().x + particle->half_size().x, 400.0f);
        EXPECT_LT(particle->position_float().y + particle->half_size().y, 300.0f) << "rising at speed_y -60";
        EXPECT_TRUE(particle->is_playing());
        EXPECT_TRUE(particle->is_additive());
    }
    for (const auto& particle : particles(help, 1)) {
        const float x = particle->position_float().x + particle->half_size().x;
        const float y = particle->position_float().y + particle->half_size().y;
        EXPECT_LE(std::abs(x - 100.0f), 40.0f);
        EXPECT_LE(std::abs(y - 100.0f), 40.0f);
    }

    // Lives of 0.7 s give or take half a second: after 1.5 s every first particle has died and
    // been replaced, and the count never dropped below the quantity after an update.
    // The first particles are held here, so a newcomer can never take the place of one in memory.
    const HelpScreen::Particles first = particles(help, 0);
    const int steps = static_cast<int>(1500 / app->step_ms()) + 1;
    for (int i = 0; i < steps; ++i) {
        step();
        ASSERT_EQ(particles(help, 0).size(), 5u);
        ASSERT_EQ(particles(help, 1).size(), 3u);
    }
    for (const auto& particle : particles(help, 0)) {
        EXPECT_EQ(std::find(first.begin(), first.end(), particle), first.end()) << "a first particle still lives";
    }
}

// The effects move on a thirtieth of a second at a time, not at every update, and the page is drawn
// again only where they were and are: the frame is then what a whole drawing of every screen
// makes, and the page is not drawn whole.
TEST_F(HelpTest, OnlyWhereTheEffectsMoveIsThePageDrawnAgain) {
    HelpScreen* help = open();
    // Past the page's way in and the fade of the menu under it.
    for (int update = 0; update < 100; ++update) step();
    Lyra::WidgetManager& manager = *app->mWidgetManager;
    Lyra::MemoryImage canvas;
    draw_whole(manager, canvas, 800, 600);
    const CanvasAsScreen on_canvas(manager, canvas);
    const Lyra::Rect page = help->control()->impl()->GetRect();
    int drawn = 0;
    int moves = 0;
    for (int update = 0; update < 40; ++update) {
        const float effect_time = help->static_effects()[0]->current_time();
        screens().update();
        if (help->static_effects()[0]->current_time() != effect_time) ++moves;
        if (!draw_marked_frame(manager)) continue;
        ++drawn;
        SCOPED_TRACE("update " + std::to_string(update));
        EXPECT_LT(manager.mDrawnArea.mWidth * manager.mDrawnArea.mHeight, page.mWidth * page.mHeight / 2)
            << "the page drawn nearly whole";
        Lyra::MemoryImage whole;
        draw_whole(manager, whole, 800, 600);
        EXPECT_EQ(pixels_unlike(canvas, whole), 0) << "pixels unlike a whole drawing";
    }
    EXPECT_GE(drawn, moves);
    EXPECT_GT(moves, 0);
    // Thirty a second over the updates' time, give or take the one a step's edge may add.
    EXPECT_LE(moves * 1000, 30 * 40 * static_cast<int>(app->step_ms()) + 1000)
        << "more than thirty moves a second";
}

TEST_F(HelpTest, OkStoresTheFlagAsTheOppositeOfTheCheck) {
    ASSERT_TRUE(player().show_help());
    HelpScreen* help = open();
    step();
    EXPECT_FALSE(help->show_again_check()->is_checked()) << "the flag is set: the box starts clear";
    click(help->show_again_check());
    ASSERT_TRUE(help->show_again_check()->is_checked());
    click(help->ok_button());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(top<HelpScreen>(), nullptr);
    EXPECT_FALSE(player().show_help()) << "checked: not shown again";

    help = open();
    step();
    EXPECT_TRUE(help->show_again_check()->is_checked());
    click(help->show_again_check());
    key(13);
    EXPECT_EQ(closed, 2) << "Enter is OK";
    EXPECT_TRUE(player().show_help());
}

TEST_F(HelpTest, EscapeClosesWithoutTouchingTheFlag) {
    HelpScreen* help = open();
    step();
    click(help->show_again_check());
    key(27);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(top<HelpScreen>(), nullptr);
    EXPECT_TRUE(player().show_help());
}

}  // namespace

namespace {

using namespace game_test;
using tolva::orx::gui::HelpScreen;

// The help node's effect counts replaced before the game starts.
class HelpCounts : public HelpTest {
protected:
    void with_counts(const std::string& attributes) {
        replace_in_skin("static_effects_size=\"1\" movable_effects_size=\"2\"", attributes);
    }
    void replace_in_skin(const std::string& from, const std::string& to) { replace_in(folder / "data" / "Skin.xml", from, to); }
    void replace_in(const std::filesystem::path& file, const std::string& from, const std::string& to) {
        std::string text = test_support::read_file(file);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        test_support::write_file(file, text);
    }
    void SetUp() override {}
};

TEST_F(HelpCounts, NoEffectsShowNone) {
    with_counts("static_effects_size=\"0\" movable_effects_size=\"0\"");
    start_at_main_menu();
    HelpScreen* help = open();
    step();
    EXPECT_TRUE(help->static_effects().empty());
    EXPECT_TRUE(help->movable_effects().empty());
    EXPECT_TRUE(help->pictures().empty()) << "a node without pictures shows none";
    EXPECT_TRUE(help->labels().empty()) << "a node without texts shows none";
}

// The page's pictures and words come from its node: a picture cut to its node's size (the first
// cel of a strip), each text from the language file in its box, left or centred on its line.
TEST_F(HelpCounts, ThePicturesAndTextsOfItsNodeShowOverThePage) {
    with_counts("static_effects_size=\"0\" movable_effects_size=\"0\" pictures_size=\"1\" labels_size=\"2\"");
    replace_in_skin("<ok position=\"350,500\"",
                    "<picture0 position=\"40,50\" dimensions=\"8,8\"/>"
                    "<label0 position=\"100,60\" dimensions=\"300,40\" color=\"220,20,20\"><font id=\"font_dialog\"/></label0>"
                    "<label1 position=\"100,120\" dimensions=\"300,40\" color=\"20,220,20\" align=\"centre\">"
                    "<font id=\"font_dialog\"/></label1><ok position=\"350,500\"");
    replace_in(folder / "data" / "resources.xml", "<Image path=\"data/gui/cels.png\"",
               "<Image path=\"data/gui/cels.png\" cols=\"4\" id=\"menu/help/picture0\"/><Image path=\"data/gui/cels.png\"");
    replace_in(folder / "Data" / "en.xml", "</menu>", "<help><label0>Click a ball</label0><label1>In the middle</label1></help></menu>");
    start_at_main_menu();
    HelpScreen* help = open();
    for (int update = 0; update < 100; ++update) step();

    ASSERT_EQ(help->pictures().size(), 1u);
    ASSERT_EQ(help->labels().size(), 2u);
    EXPECT_NE(help->pictures()[0]->image(), nullptr);
    EXPECT_EQ(help->labels()[0]->text(), L"Click a ball");
    EXPECT_EQ(help->labels()[1]->text(), L"In the middle");

    Lyra::MemoryImage canvas;
    draw_whole(*app->mWidgetManager, canvas, 800, 600);
    const auto rgb = [&](int x, int y) { return canvas.GetBits()[y * canvas.GetWidth() + x] & 0xFFFFFFu; };
    // The picture's first cel, and nothing of the next one beside it.
    EXPECT_EQ(rgb(40, 50), 0x336699u);
    EXPECT_EQ(rgb(47, 57), 0x336699u);
    EXPECT_NE(rgb(48, 50), 0x336699u) << "the strip is drawn past its first cel";
    // Each text in its box, its font and colour, on the left or centred.
    const struct {
        tolva::math::Point2<int> at;
        Lyra::Color color;
        int alignment;
    } expected[] = {{{100, 60}, Lyra::Color(220, 20, 20), 0}, {{100, 120}, Lyra::Color(20, 220, 20), 1}};
    for (std::size_t i = 0; i < 2; ++i) {
        tolva::lyra::StaticText& label = *help->labels()[i];
        SCOPED_TRACE(tolva::narrow(label.text()));
        EXPECT_EQ(label.position(), expected[i].at);
        EXPECT_EQ(label.dimensions(), (tolva::math::Dimensions2<int>(300, 40)));
        EXPECT_NE(label.spot().font(), nullptr);
        EXPECT_EQ(label.spot().color().ToInt(), expected[i].color.ToInt());
        EXPECT_EQ(label.spot().line_alignment(), expected[i].alignment);
    }
}

TEST_F(HelpCounts, EffectsOfAnEndlessPlayTimePlayForEverOnTheirFirstFrame) {
    replace_in_skin("play_time=\"1.2\"", "play_time=\"1e30\"");
    replace_in_skin("play_time=\"0.7\"", "play_time=\"1e30\"");
    start_at_main_menu();
    HelpScreen* help = open();
    step();
    step();
    ASSERT_EQ(help->static_effects().size(), 1u);
    EXPECT_TRUE(help->static_effects()[0]->is_endless());
    EXPECT_TRUE(help->static_effects()[0]->is_playing());
    EXPECT_EQ(help->static_effects()[0]->current_frame(), 0);
    ASSERT_EQ(particles(help, 0).size(), 5u);
    for (const auto& particle : particles(help, 0)) {
        EXPECT_TRUE(particle->is_endless());
        EXPECT_TRUE(particle->is_playing());
    }
}

TEST_F(HelpCounts, AMissingOrMalformedCountFailsWhileTheScreenIsBuilt) {
    for (const char* counts : {"movable_effects_size=\"0\"", "static_effects_size=\"two\" movable_effects_size=\"0\""}) {
        SCOPED_TRACE(counts);
        with_counts(counts);
        start_at_main_menu();
        try {
            factory().create_help_screen();
            ADD_FAILURE() << "built without its count";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("static_effects_size"), std::string::npos) << error.what();
        }
        EXPECT_EQ(factory().screen_in_slot(tolva::orx::gui::ScreenKind::help), nullptr) << "the slot keeps what it had";
        bottom.reset();
        app.reset();
        tolva::lyra::destroy_skins();
        tolva::lyra::user_config().clear();
        tolva::lyra::app_config().clear();
        write_menu_screens_data(folder);
    }
}

}  // namespace
