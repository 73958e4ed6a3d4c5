// A medal resting in the playfield's strip, hovered as the game's router shows its tooltip, with the
// generated skin and texts: every text the strip can show, with the widest numbers the game keeps,
// stays on one line inside the screen, and stands beside its medal in the strip's row (where no way
// runs) whenever a place beside it there is wide enough, not over the ways below the row.
#include <memory>
#include <vector>

#include "base/files/text_convert.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/graphics/image.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/medals/medals.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/gui/tooltip_placement.hpp"
#include "platform/messages.hpp"
#include "skin_fixture.hpp"
#include "widest_records.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;
namespace core = tolva::orx::core;
using Rect = tolva::math::Rect<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGap = tolva::lyra::kTooltipGap;

int point_lparam(int x, int y) {
    return static_cast<int>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

class RestingMedalTooltipLayout : public InProgramSkins {
protected:
    void SetUp() override {
        InProgramSkins::SetUp();
        ASSERT_TRUE(skin->load_resources("Init"));
        ASSERT_TRUE(skin->load_resources("Common"));
        app->mWidth = kWidth;
        app->mHeight = kHeight;
        widgets = std::make_unique<Lyra::WidgetManager>(app.get());
        widgets->SetLogicalArea(Lyra::Rect(0, 0, kWidth, kHeight), Lyra::Rect(0, 0, kWidth, kHeight));
        system = std::make_unique<tolva::lyra::ScreenSystem>(widgets.get(), nullptr);
        // The game screen as the game builds it: the desktop fills it, the HUD along its top.
        auto root = std::make_unique<tolva::lyra::Control>(nullptr, std::string());
        root->set_dimensions({kWidth, kHeight});
        screen = std::make_unique<tolva::lyra::BasicScreen>(system.get(), std::string(), std::move(root));
        desktop = std::make_unique<tolva::lyra::Control>(screen->control(), std::string());
        desktop->set_dimensions({kWidth, kHeight});
        hud = std::make_unique<gui::Interface>(desktop.get());
        system->push_screen(screen.get());
        system->update();
    }
    void TearDown() override {
        if (system) system->hide_tooltip();
        hud.reset();
        desktop.reset();
        screen.reset();
        if (widgets) widgets->RemoveAllWidgets(false, false);
        system.reset();
        widgets.reset();
        InProgramSkins::TearDown();
    }

    core::Profiles profiles;
    core::SingleSession session{profiles};
    std::unique_ptr<Lyra::WidgetManager> widgets;
    std::unique_ptr<tolva::lyra::ScreenSystem> system;
    std::unique_ptr<tolva::lyra::BasicScreen> screen;
    std::unique_ptr<tolva::lyra::Control> desktop;
    std::unique_ptr<gui::Interface> hud;
};

// Each grade's text (worded as won, as the strip words it) on the medal in each place of the row,
// the newest there and with the row full: one line; inside the screen; never on its own medal; and
// where a place beside the medal inside the row's band is wide enough for it, inside that band.
TEST_F(RestingMedalTooltipLayout, EveryTextStaysOneLineBesideItsMedalInTheStripsRow) {
    ASSERT_TRUE(keep_widest_records(profiles, session));
    const Rect row = gui::medal_rows_area(*skin, gui::MedalStrip::kCells);
    // The strip's one row lies below the HUD, and its medals take the whole of its band.
    ASSERT_GE(row.top(), hud->position().y + hud->dimensions().height);
    int places = 0;
    while (places < gui::MedalStrip::kCells &&
           (places == 0 || gui::medal_cell_centre(*skin, places) != gui::medal_cell_centre(*skin, places - 1)))
        ++places;
    ASSERT_GT(places, 1);

    tolva::lyra::TextTooltip one_line(gui::kTrophyTooltipNode, L"W");
    one_line.set_max_width(skin->get_int(gui::kTrophyTooltipNode, "max_width", 0));
    const int line_height = one_line.dimensions().height;
    ASSERT_GT(line_height, 0);

    for (int medal = 0; medal < gui::kMedalCount; ++medal) {
        const bool whole_game = medal >= gui::medal_index::game_complete && medal <= gui::medal_index::game_complete_without_lost_life;
        for (int grade = 0; grade < (whole_game ? 1 : gui::kMedalLevels); ++grade) {
            Lyra::Image* picture = gui::medal_picture(medal, grade);
            ASSERT_NE(picture, nullptr) << gui::medal_name(medal) << grade;
            const tolva::math::Dimensions2<int> size{picture->GetWidth(), picture->GetHeight()};
            for (int place = 0; place < places; ++place) {
                for (const int filled : {place + 1, places}) {
                    const auto top_left = [&](int cell) {
                        return gui::medal_cell_centre(*skin, cell) - tolva::math::Point2<int>{size.width / 2, size.height / 2};
                    };
                    // The other medals at rest: only where they lie counts.
                    std::vector<std::unique_ptr<tolva::lyra::Control>> others;
                    for (int cell = 0; cell < filled; ++cell) {
                        if (cell == place) continue;
                        others.push_back(std::make_unique<tolva::lyra::Control>(desktop.get(), std::string()));
                        others.back()->set_position(top_left(cell));
                        others.back()->set_dimensions(size);
                    }
                    const auto area = gui::make_resting_medal_tooltip_area(desktop.get(), session, medal, grade, top_left(place), size);
                    const Rect own(area->position(), area->dimensions());
                    system->handle_input_message(platform::wm::kMouseHover, 0,
                                                 point_lparam(own.left() + size.width / 2, own.top() + size.height / 2));
                    const auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(system->current_tooltip());
                    ASSERT_NE(tooltip, nullptr) << gui::medal_name(medal) << grade;
                    const Rect at(tooltip->position(), tooltip->dimensions());
                    const std::string what = gui::medal_name(medal) + std::to_string(grade) + " in place " +
                                             std::to_string(place) + " of " + std::to_string(filled) + ": \"" +
                                             tolva::narrow(tooltip->text()) + "\" at (" + std::to_string(at.left()) + "," +
                                             std::to_string(at.top()) + ") " + std::to_string(at.width()) + "x" +
                                             std::to_string(at.height());
                    EXPECT_EQ(at.height(), line_height) << what << " takes more than one line";
                    EXPECT_TRUE(at.left() >= 0 && at.top() >= 0 && at.right() <= kWidth && at.bottom() <= kHeight)
                        << what << " stands off the screen";
                    EXPECT_FALSE(overlaps(at, own)) << what << " lies on its own medal";
                    const bool fits_beside = at.height() <= row.height() - 2 * kGap &&
                                             (own.right() + kGap + at.width() <= row.right() - kGap ||
                                              own.left() - kGap - at.width() >= row.left() + kGap);
                    // The newest medal of a row has the row's empty places beside it.
                    if (filled == place + 1 && place == 0) {
                        EXPECT_TRUE(fits_beside) << what << ": no room beside the first medal";
                    }
                    if (fits_beside) {
                        EXPECT_TRUE(at.left() >= row.left() && at.top() >= row.top() && at.right() <= row.right() &&
                                    at.bottom() <= row.bottom())
                            << what << " leaves the strip's row " << row.left() << "," << row.top() << "-" << row.right()
                            << "," << row.bottom() << " though a place beside its medal there fits it";
                    }
                    system->hide_tooltip();
                }
            }
        }
    }
}

}  // namespace
}  // namespace content_test
