// The in-game HUD against itself and the ways of every sub-level: each HUD element, measured as
// the HUD places it (texts with the font they are drawn with, pictures at their own size, the menu
// button at its style's size), keeps off the others and clear of every ball on every visible way, and a points
// pop-up rising from a burst anywhere on a way must stay off the HUD while it is still bright.
// A pop-up from a way's outermost point on each side, placed as the desktop places it, stays whole
// inside the playfield below the HUD for all of its rise.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "core/stage.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/image.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/pop_up_layout.hpp"
#include "gui/render/renderer_still.hpp"
#include "gui/support/tuning.hpp"
#include "skin_fixture.hpp"
#include "lyra/gui/string_spot.hpp"

namespace content_test {
namespace {

constexpr float kBallRadius = 12.5f;
// A points pop-up rises 15 px a second and fades out over 3 s; until half way it is brighter than
// half, and it holds two lines (points and chain) as often as one.
constexpr float kPopUpRiseWhileBright = 22.5f;

struct Box {
    std::string name;
    float left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    // Whether a ball centred at (x, y) would cover any of the box.
    bool touched_by_ball(float x, float y) const {
        const float dx = std::max({left - x, 0.0f, x - right});
        const float dy = std::max({top - y, 0.0f, y - bottom});
        return dx * dx + dy * dy < kBallRadius * kBallRadius;
    }
};

std::string describe(const Box& b) {
    std::ostringstream s;
    s << b.name << " (" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
    return s.str();
}

class HudClearanceTest : public InGeneratedSkin {
protected:
    static constexpr const char* kHud = "menu/game/interface";

    // A text spot of the HUD as the HUD lays it out: its box on screen, with the blank margins the
    // spot keeps beside its text or, inked only, without them.
    Box text_box(const std::string& child, const std::wstring& text, bool centred, tolva::math::Point2<int> origin,
                 bool inked_only = false) {
        tolva::lyra::StringSpot spot;
        spot.set_font(skin->font_by_id(std::string(kHud) + child + "/font"));
        spot.set_text(text);
        const auto size = spot.text_size();
        const auto at = skin->position(std::string(kHud) + child);
        float left = static_cast<float>(origin.x + at.x) - (centred ? static_cast<float>(size.width / 2) : 0.0f);
        float right = left + static_cast<float>(size.width);
        if (inked_only) {
            const float margin = static_cast<float>(size.width - spot.font()->StringWidth(text)) / 2.0f;
            left += margin;
            right -= margin;
        }
        const float top = static_cast<float>(origin.y + at.y);
        return {child, left, top, right, top + static_cast<float>(size.height)};
    }
    Box image_box(const std::string& child, tolva::math::Point2<int> origin) {
        const Lyra::Image* image = skin->image(std::string(kHud) + child);
        EXPECT_NE(image, nullptr) << child;
        const auto at = skin->position(std::string(kHud) + child);
        const float left = static_cast<float>(origin.x + at.x), top = static_cast<float>(origin.y + at.y);
        return {child, left, top, left + static_cast<float>(image ? image->GetWidth() : 0),
                top + static_cast<float>(image ? image->GetHeight() : 0)};
    }

    // Where the desktop lets a pop-up or a medal show on this sub-level: its background picture
    // below the HUD.
    tolva::orx::gui::RectF playfield_below_hud(const core::Levels& levels, unsigned l, unsigned s) {
        namespace gui = tolva::orx::gui;
        const auto background =
            skin->get_image(std::string(gui::tuning::kBackgroundsFolder) + levels.get(l).get(s).graphics().background_image(), true);
        EXPECT_NE(background, nullptr) << l << "-" << s;
        if (background == nullptr) return {};
        const tolva::math::Rect<int> hud(skin->position(kHud), skin->dimensions(kHud));
        return gui::pop_up_area({gui::tuning::kBackgroundCorner, {background->GetWidth(), background->GetHeight()}}, hud);
    }

    // Every box the HUD draws in, for the widest texts it shows in this campaign.
    std::vector<Box> hud_boxes(const core::Levels& levels, bool inked_only = false) {
        const auto desktop = skin->position("menu/game");
        const auto hud = skin->position(kHud);
        const tolva::math::Point2<int> origin(desktop.x + hud.x, desktop.y + hud.y);
        std::vector<Box> boxes;
        for (unsigned l = 0; l < levels.size(); ++l)
            for (unsigned s = 0; s < levels.get(l).size(); ++s) {
                const std::string digits = core::stage_to_string(core::Stage(l + 1, s + 1));
                boxes.push_back(text_box("/stage", skin->text(std::string(kHud) + "/stage", {{L"%stage%", std::wstring(digits.begin(), digits.end())}}),
                                         true, origin, inked_only));
            }
        boxes.push_back(text_box("/score", L"999999", true, origin, inked_only));
        boxes.push_back(text_box("/lives", L"99", true, origin, inked_only));
        boxes.push_back(text_box("/coins", L"99", false, origin, inked_only));
        for (const char* picture : {"/life-image", "/coin-image", "/level-progress"}) boxes.push_back(image_box(picture, origin));
        const auto menu_at = skin->position(std::string(kHud) + "/menu");
        const auto menu_size = skin->dimensions("menu/buttons/" + skin->get_string(std::string(kHud) + "/menu", "type"));
        EXPECT_GT(menu_size.width, 0);
        boxes.push_back({"/menu", static_cast<float>(origin.x + menu_at.x), static_cast<float>(origin.y + menu_at.y),
                         static_cast<float>(origin.x + menu_at.x + menu_size.width),
                         static_cast<float>(origin.y + menu_at.y + menu_size.height)});
        // The bonus word is drawn letter by letter from its baseline.
        Lyra::Font* word_font = skin->font_by_id(std::string(kHud) + "/word/font");
        EXPECT_NE(word_font, nullptr);
        if (word_font != nullptr) {
            const auto at = skin->position(std::string(kHud) + "/word");
            const float x = static_cast<float>(origin.x + at.x), baseline = static_cast<float>(origin.y + at.y);
            boxes.push_back({"/word", x, baseline - static_cast<float>(word_font->GetAscent()),
                             x + static_cast<float>(word_font->StringWidth(skin->text("menu/bonus_word"))),
                             baseline + static_cast<float>(word_font->GetDescent())});
        }
        return boxes;
    }
};

// The HUD's pieces side by side: the progress bar, the bonus word, the pictures, the texts at their
// widest and the menu button each in a place of its own.
TEST_F(HudClearanceTest, NoTwoHudElementsLieOnEachOther) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    const std::vector<Box> hud = hud_boxes(core::Levels("data/levels-xml"), true);
    for (std::size_t i = 0; i < hud.size(); ++i)
        for (std::size_t j = i + 1; j < hud.size(); ++j) {
            // The stage texts of the several stages take turns in one place.
            if (hud[i].name == hud[j].name) continue;
            EXPECT_FALSE(hud[i].overlaps(hud[j])) << describe(hud[i]) << " lies on " << describe(hud[j]);
        }
}

// Every point of every way on screen where a ball can be seen: the feeder ways whole, the store
// track where it is drawn (points of layer -1 are hidden).
std::vector<std::pair<std::string, logic::WayDesc>> visible_ways(const core::Levels& levels) {
    std::vector<std::pair<std::string, logic::WayDesc>> ways;
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const core::SubLevelGraphics& g = levels.get(l).get(s).graphics();
            const std::string name = std::to_string(l + 1) + "-" + std::to_string(s + 1);
            for (const logic::WayDesc& d : read_way_file("data/" + g.way_file(), true)) ways.emplace_back(name, on_screen(d));
            logic::WayDesc contour = on_screen(read_way_file("data/" + g.contour_file(), false).at(0));
            std::erase_if(contour.points, [](const logic::WayPoint& p) { return p.layer < 0; });
            ways.emplace_back(name + " store track", contour);
        }
    return ways;
}

// Where a ball's centre passes along a way, no more than 2 pixels apart: between the points too,
// since a straight run may pass a corner of a box.
std::vector<std::pair<float, float>> ball_spots(const logic::WayDesc& way) {
    std::vector<std::pair<float, float>> spots;
    for (std::size_t i = 0; i + 1 < way.points.size(); ++i) {
        const auto& a = way.points[i];
        const auto& b = way.points[i + 1];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 2.0f)));
        for (int k = 0; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            spots.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
    }
    return spots;
}

TEST_F(HudClearanceTest, NoHudElementCoversABallOnAnyWayNorSitsUnderARisingPointsPopUp) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    core::Levels levels("data/levels-xml");
    const std::vector<Box> hud = hud_boxes(levels);
    Lyra::Font* points = skin->font("Points");
    ASSERT_NE(points, nullptr);
    const float popup_width = static_cast<float>(std::max(points->StringWidth(L"99999"),
                                                          points->StringWidth(skin->text("menu/points/chain") + L" x99")));
    // The first place on a way where a ball or its pop-up meets the HUD, or an empty text.
    auto first_fault = [&](const logic::WayDesc& way) -> std::string {
        for (const auto& [x, y] : ball_spots(way)) {
            const float baseline = y - kPopUpRiseWhileBright;
            const Box popup{"pop-up", x - popup_width / 2, baseline - static_cast<float>(points->GetHeight() + points->GetAscent()),
                            x + popup_width / 2, baseline + static_cast<float>(points->GetDescent())};
            std::ostringstream at;
            at << "(" << x << "," << y << ")";
            for (const Box& box : hud) {
                if (box.touched_by_ball(x, y)) return "a ball at " + at.str() + " covers " + describe(box);
                if (box.overlaps(popup)) return "a points pop-up from " + at.str() + " covers " + describe(box);
            }
        }
        return {};
    };
    for (const auto& [name, way] : visible_ways(levels)) {
        const std::string fault = first_fault(way);
        EXPECT_TRUE(fault.empty()) << "sub-level " << name << ": " << fault;
    }
}

TEST_F(HudClearanceTest, APointsPopUpAtEachEdgeOfEverySubLevelStaysWholeInsideThePlayfieldBelowTheHud) {
    namespace gui = tolva::orx::gui;
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    core::Levels levels("data/levels-xml");
    const std::vector<Box> hud = hud_boxes(levels);
    Lyra::Font* points = skin->font("Points");
    ASSERT_NE(points, nullptr);
    // The fullest pop-up a burst can give: its points and every line of a feat.
    const auto line = [&](const char* word, const std::string& suffix) {
        const std::wstring text = skin->text(std::string("menu/points/") + word);
        return std::string(text.begin(), text.end()) + suffix;
    };
    const std::vector<std::string> fullest{"99999", line("chain", " x99"), line("combo", " x99"), line("indirect", " x99"),
                                           line("sniper_shot", ""), line("high-speed", " +20")};
    std::map<std::string, std::vector<logic::WayPoint>> edges;
    for (const auto& [name, way] : visible_ways(levels)) {
        const std::string sub_level = name.substr(0, name.find(' '));
        for (const logic::WayPoint& p : way.points) {
            auto& e = edges[sub_level];
            if (e.empty()) e.assign(4, p);
            if (p.x < e[0].x) e[0] = p;
            if (p.x > e[1].x) e[1] = p;
            if (p.y < e[2].y) e[2] = p;
            if (p.y > e[3].y) e[3] = p;
        }
    }
    ASSERT_EQ(edges.size(), 12u);
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const std::string name = std::to_string(l + 1) + "-" + std::to_string(s + 1);
            gui::PopUpLayout layout;
            layout.set_area(playfield_below_hud(levels, l, s));
            const char* sides[] = {"left", "right", "top", "bottom"};
            for (int side = 0; side < 4; ++side) {
                const logic::WayPoint& at = edges[name][static_cast<std::size_t>(side)];
                auto text = std::make_shared<gui::TextRenderer>(nullptr, fullest, gui::PointF{at.x, at.y}, points, Lyra::Color(255, 255, 255));
                layout.place(text);
                while (!text->is_finished()) {
                    const tolva::math::Rect<float> box = text->extent();
                    const Box drawn{"pop-up", box.left(), box.top(), box.right(), box.bottom()};
                    const auto& area = layout.area();
                    EXPECT_TRUE(box.left() >= area.left() && box.right() <= area.right() && box.top() >= area.top() &&
                                box.bottom() <= area.bottom())
                        << "sub-level " << name << ", a pop-up from the " << sides[side] << " edge at (" << at.x << "," << at.y
                        << ") is drawn at " << describe(drawn) << " after " << text->age() << " s";
                    for (const Box& b : hud) EXPECT_FALSE(b.overlaps(drawn)) << name << " " << sides[side] << ": " << describe(b);
                    text->update(0.25f);
                }
            }
        }
}

// Every medal the strip can hold, as it rests: its picture centred on its cell.
std::vector<Box> medal_boxes(tolva::lyra::Skin& skin, const Lyra::Image& medal) {
    std::vector<Box> boxes;
    for (int cell = 0; cell < tolva::orx::gui::MedalStrip::kCells; ++cell) {
        const auto centre = tolva::orx::gui::medal_cell_centre(skin, cell);
        const float left = static_cast<float>(centre.x - medal.GetCellWidth() / 2);
        const float top = static_cast<float>(centre.y - medal.GetCellHeight() / 2);
        boxes.push_back({"medal " + std::to_string(cell), left, top, left + static_cast<float>(medal.GetWidth()),
                         top + static_cast<float>(medal.GetHeight())});
    }
    return boxes;
}

TEST_F(HudClearanceTest, EveryEarnedMedalRestsWholeInsideThePlayfieldBelowTheHud) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    core::Levels levels("data/levels-xml");
    const std::vector<Box> hud = hud_boxes(levels);
    const Lyra::Image* medal = skin->image("menu/game/medals/chain2");
    ASSERT_NE(medal, nullptr);
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const tolva::orx::gui::RectF area = playfield_below_hud(levels, l, s);
            for (const Box& box : medal_boxes(*skin, *medal)) {
                EXPECT_TRUE(box.left >= area.left() && box.right <= area.right() && box.top >= area.top() && box.bottom <= area.bottom())
                    << l + 1 << "-" << s + 1 << ": " << describe(box);
                for (const Box& b : hud) EXPECT_FALSE(b.overlaps(box)) << describe(box) << " on " << describe(b);
            }
        }
}

TEST_F(HudClearanceTest, NoEarnedMedalCoversABallOnAnyWay) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    core::Levels levels("data/levels-xml");
    const Lyra::Image* medal = skin->image("menu/game/medals/chain2");
    ASSERT_NE(medal, nullptr);
    const std::vector<Box> medals = medal_boxes(*skin, *medal);
    for (const auto& [name, way] : visible_ways(levels)) {
        const auto spots = ball_spots(way);
        for (const Box& box : medals) {
            const auto on = std::find_if(spots.begin(), spots.end(), [&](const auto& at) { return box.touched_by_ball(at.first, at.second); });
            EXPECT_TRUE(on == spots.end()) << "sub-level " << name << ": " << describe(box) << " covers a ball at ("
                                           << on->first << "," << on->second << ")";
            if (on != spots.end()) break;  // one medal is enough to show the way
        }
    }
}

}  // namespace
}  // namespace content_test
