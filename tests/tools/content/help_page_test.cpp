// How to Play over the generated folder, read through the program's own skins: every text fits its
// box whole (no word broken, no line cut, tails kept) and lies on nothing else the page shows;
// every bonus a player can catch is there by the picture the game draws it with, beside its words;
// and the aimed shot shows the ball it loads and the pointer it turns into.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "base/files/text_convert.hpp"
#include "core/levels.hpp"
#include "gui/render/renderer_basic.hpp"
#include "gui/render/renderer_factory.hpp"
#include "gui/render/renderer_properties.hpp"
#include "gui/support/skin_values.hpp"
#include "help_page.hpp"
#include "logic/ball.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/platform.hpp"
#include "lyra/gui/text_spot.hpp"
#include "platform/crt_random.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;

// Takes the renderers the game makes for an object and keeps them; nothing is drawn.
class KeptRenderers : public gui::RendererHost {
public:
    void add_renderer(std::shared_ptr<gui::BasicRenderer> renderer) override { kept.push_back(std::move(renderer)); }
    bool is_3d_accelerated() const override { return false; }
    float game_time() const override { return 0.0f; }
    platform::CrtRandom& effect_random() override { return random; }

    std::vector<std::shared_ptr<gui::BasicRenderer>> kept;
    platform::CrtRandom random{1};
};

class HelpPageTest : public InProgramSkins {
protected:
    void SetUp() override {
        InProgramSkins::SetUp();
        ASSERT_TRUE(skin->load_resources("Init"));
        ASSERT_TRUE(skin->load_resources("Common"));
        pictures = help_pictures(*skin);
        labels = help_labels(*skin);
    }

    // The page's texts that start just right of the picture, on its row.
    std::vector<const HelpLabel*> words_beside(const HelpPicture& picture) const {
        constexpr int kReach = 40;
        std::vector<const HelpLabel*> beside;
        for (const HelpLabel& label : labels) {
            const bool on_row = label.box.y < picture.box.bottom() && picture.box.y < label.box.bottom();
            if (on_row && label.box.x >= picture.box.right() && label.box.x <= picture.box.right() + kReach)
                beside.push_back(&label);
        }
        return beside;
    }

    std::vector<HelpPicture> pictures;
    std::vector<HelpLabel> labels;
};

TEST_F(HelpPageTest, EveryTextFitsItsBoxWithWholeWordsAndLines) {
    ASSERT_FALSE(labels.empty());
    for (const HelpLabel& label : labels) {
        SCOPED_TRACE(label.node);
        ASSERT_FALSE(label.words.empty()) << "no words in the language file";
        ASSERT_NE(label.font, nullptr);
        tolva::lyra::TextSpot spot;
        spot.set_font(label.font);
        spot.set_text(label.words);
        spot.set_dimensions({label.box.w, label.box.h});
        const int lines = spot.line_count();
        ASSERT_GT(lines, 0);
        // Laid out as the page draws it: as wide and as tall as its box at most, the last line's
        // tails (g, j, p, y) inside too; what the box does not hold is cut off.
        EXPECT_LE(spot.text_size().width, label.box.w) << tolva::narrow(label.words);
        EXPECT_LE(spot.text_size().height, label.box.h) << tolva::narrow(label.words);
        const int pitch = label.font->GetHeight() + label.font->GetLineSpacingOffset();
        EXPECT_LE((lines - 1) * pitch + label.font->GetAscent() + label.font->GetDescent(), label.box.h)
            << tolva::narrow(label.words);
        // Lines break between words only: put together again they give the words as written.
        std::wstring joined;
        for (int i = 0; i < lines; ++i) joined += (i > 0 ? L" " : L"") + spot.line(i);
        std::wstring written = tolva::lyra::TextSpot::unescape(label.words);
        std::replace(written.begin(), written.end(), L'\n', L' ');
        EXPECT_EQ(tolva::narrow(joined), tolva::narrow(written)) << "a word is broken across lines";
    }
}

// WCAG's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(std::uint32_t rgb) {
    const auto linear = [](std::uint32_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// Each text reads against every pixel of the page's picture under its box, as body text must
// (a contrast of 4.5 or more): it stands on its panel or the sky, clear of a panel's rim. The
// title's font carries a dark outline of its own and is left out.
TEST_F(HelpPageTest, EveryTextStandsOutFromThePageUnderItsBox) {
    constexpr double kContrast = 4.5;
    auto* page = dynamic_cast<Lyra::MemoryImage*>(skin->image("menu/help/background"));
    ASSERT_NE(page, nullptr);
    int checked = 0;
    for (const HelpLabel& label : labels) {
        if (skin->get_string(label.node + "/font", "id") == "font/title") continue;
        ++checked;
        const Lyra::Color ink = skin->color(label.node);
        const double text = luminance(static_cast<std::uint32_t>(ink.mRed << 16 | ink.mGreen << 8 | ink.mBlue));
        double worst = 21.0;
        PageBox at{};
        for (int y = label.box.y; y < label.box.bottom(); ++y)
            for (int x = label.box.x; x < label.box.right(); ++x) {
                const double under = luminance(page->GetBits()[y * page->GetWidth() + x]);
                const double contrast = (std::max(text, under) + 0.05) / (std::min(text, under) + 0.05);
                if (contrast < worst) {
                    worst = contrast;
                    at = {x, y, 1, 1};
                }
            }
        EXPECT_GE(worst, kContrast) << label.node << " " << label.box << " at " << at << ": \"" << tolva::narrow(label.words) << "\"";
    }
    EXPECT_GT(checked, 0);
}

// Pictures may stand on pictures (a ball in the shooter's cup, the pointer over a ball); a text
// lies on none of them, nor on another text, a button, the check box or where the effects play.
TEST_F(HelpPageTest, NoTextLiesOnAnotherTextAPictureAButtonOrAnEffect) {
    std::vector<std::pair<std::string, PageBox>> others;
    for (const HelpPicture& picture : pictures) others.emplace_back(picture.node, picture.box);
    const auto ok_style = "menu/buttons/" + skin->get_string("menu/help/ok", "type");
    const auto ok_at = skin->position("menu/help/ok");
    const auto ok_size = skin->dimensions(ok_style);
    others.emplace_back("menu/help/ok", PageBox{ok_at.x, ok_at.y, ok_size.width, ok_size.height});
    others.emplace_back("menu/help/show-again", node_box(*skin, "menu/help/show-again"));
    for (int i = 0; i < skin->get_int("menu/help", "static_effects_size"); ++i) {
        const std::string node = "menu/help/static_effect" + std::to_string(i);
        const Lyra::Image* cel = skin->image(node);
        const auto at = skin->position(node);
        others.emplace_back(node, PageBox{at.x, at.y, cel->GetCellWidth(), cel->GetCellHeight()});
    }
    // A particle is born within the dispersion of its point and drifts for at most its play time
    // and half a second more.
    for (int i = 0; i < skin->get_int("menu/help", "movable_effects_size"); ++i) {
        const std::string node = "menu/help/movable_effect" + std::to_string(i);
        const Lyra::Image* cel = skin->image(node);
        const auto centre = skin->position(node);
        const int spread = skin->get_int(node, "random_dispersion");
        const float drift = skin->get_float(node, "speed_y") * (skin->get_float(node, "play_time") + 0.5f);
        const int half_w = cel->GetCellWidth() / 2 + 1, half_h = cel->GetCellHeight() / 2 + 1;
        const int top = centre.y - spread - half_h + std::min(0, static_cast<int>(std::floor(drift)));
        const int bottom = centre.y + spread + half_h + std::max(0, static_cast<int>(std::ceil(drift)));
        others.emplace_back(node, PageBox{centre.x - spread - half_w, top, 2 * (spread + half_w), bottom - top});
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].box.overlaps(labels[j].box))
                << labels[i].node << " " << labels[i].box << " lies on " << labels[j].node << " " << labels[j].box;
        for (const auto& [node, box] : others)
            EXPECT_FALSE(labels[i].box.overlaps(box)) << labels[i].node << " " << labels[i].box << " lies on " << node << " " << box;
    }
}

// Each kind the sub-levels give a chance, dropped by the game's own bonus part and dressed by its
// own renderers, shows on the page by one of the pictures it falls as, with words beside it.
TEST_F(HelpPageTest, EveryBonusAPlayerCanCatchShowsByItsOwnPictureWithItsWords) {
    tolva::orx::core::Levels levels("data/levels-xml");
    ASSERT_GT(levels.size(), 0u);
    std::set<int> given_a_chance;
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s)
            for (const auto& [kind, chance] : levels.get(l).get(s).settings().bonus_probabilities())
                if (chance > 0.0f) given_a_chance.insert(kind);
    ASSERT_FALSE(given_a_chance.empty());

    tolva::orx::logic::Game game(gui::logic_skin_texts());
    build_game(game, levels.get(0).get(0));
    KeptRenderers host;
    int caught_kinds = 0;
    for (const int kind : given_a_chance) {
        // Colour bombs, jewels and letters fall as one of several pictures: enough drops to meet each.
        std::set<std::string> falls_as;
        for (int drop = 0; drop < 60; ++drop) {
            game.set_bonus_probabilities({{kind, 1.0f}});
            const std::size_t before = game.bonuses().falling().size();
            game.bonuses().spawn_bonus({400, 300});
            if (game.bonuses().falling().size() == before) break;  // a kind the game never drops
            const std::shared_ptr<tolva::orx::logic::BonusFall> bonus = game.bonuses().falling().back();
            gui::create_renderers(host, bonus);
            const auto image = gui::find_property<gui::ObjectPropertyImage>(*bonus);
            ASSERT_NE(image, nullptr) << "kind " << kind;
            falls_as.insert(image->image_name());
        }
        if (falls_as.empty()) continue;
        ++caught_kinds;
        std::vector<HelpPicture> shown;
        for (const std::string& id : falls_as)
            for (const HelpPicture& picture : help_pictures_of(*skin, id)) shown.push_back(picture);
        std::ostringstream names;
        for (const std::string& id : falls_as) names << id << " ";
        ASSERT_FALSE(shown.empty()) << "kind " << kind << " (" << names.str() << ") is not on the page";
        const bool explained = std::any_of(shown.begin(), shown.end(), [&](const HelpPicture& p) {
            return !words_beside(p).empty();
        });
        EXPECT_TRUE(explained) << "kind " << kind << " has no words beside its picture";
    }
    EXPECT_GE(caught_kinds, 14) << "fewer kinds fall than the page was made for";
}

// The aimed shot is the one bonus that changes how a click plays: the page shows the ball it loads
// and the pointer it turns into, as the game draws them, with the words that say where to click.
TEST_F(HelpPageTest, TheAimedShotShowsItsBallAndPointerWithWordsBeside) {
    const tolva::orx::logic::BallAimingHit aimed(tolva::orx::logic::Platform::kBallLayer);
    const std::string ball = gui::ball_look(aimed).image_name;
    for (const std::string& id : {ball, std::string("cursor/aiming")}) {
        const std::vector<HelpPicture> shown = help_pictures_of(*skin, id);
        ASSERT_FALSE(shown.empty()) << id << " is not on the page";
        EXPECT_FALSE(words_beside(shown.front()).empty()) << id << " has no words beside it";
    }
}

}  // namespace
}  // namespace content_test
