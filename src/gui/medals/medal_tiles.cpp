// The medal tiles of the trophy room and the tooltip area of a resting in-game medal.
#include "gui/medals/medal_tiles.hpp"

#include "engine/graphics/color.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/control_frame.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

const std::string kNumNode = std::string(tuning::kTrophyMedalsPrefix) + "num";
constexpr const char* kCountFontNode = "menu/trophy-room/medals/num/font";

// The room and the strip show a medal's text alike: on one line where the skin gives a wider one
// than the third of the window a text tooltip wraps at, so that it fits the band beside a row of
// medals, between two rows of tiles or in the strip's own row, and hides none of them.
std::shared_ptr<lyra::TextTooltip> medal_tooltip(core::Session& session, int medal, int level, bool won) {
    auto made = std::make_shared<lyra::TextTooltip>(kTrophyTooltipNode, std::wstring());
    const int max_width = lyra::skin().get_int(kTrophyTooltipNode, "max_width", 0);
    if (max_width > 0) made->set_max_width(max_width);
    made->set_text(medal_tooltip_text(session, medal, level, won));
    return made;
}

}  // namespace

std::string medal_tile_node(int medal, int level) {
    return std::string(tuning::kTrophyMedalsPrefix) + medal_name(medal) + "/level" + std::to_string(level);
}

Lyra::Image* medal_picture(int medal, int level) {
    const std::string id = "menu/game/medals/" + medal_name(medal) + std::to_string(level);
    Lyra::Image* image = lyra::skin().find_image(id);
    if (image == nullptr) lyra::skin_access::report_missing_once("Image", id, medal_tile_node(medal, level));
    return image;
}

TrophyRoomMedalControl::TrophyRoomMedalControl(lyra::Control* parent, core::Session& session, int medal, int level,
                                               int times_won)
    : lyra::Control(parent, medal_tile_node(medal, level)),
      medal_(medal),
      level_(level),
      times_won_(times_won),
      session_(&session) {
    // The count stands beside the medal, outside the tile: inside it, it would cover the medal.
    impl()->mClip = false;
    if (times_won_ > 0) {
        // Shown still: the room does not advance it.
        medal_animation_.set_animation(medal_picture(medal, level));
        medal_animation_.set_position({0, 0});
        medal_animation_.play();
    }
}

TrophyRoomMedalControl::~TrophyRoomMedalControl() = default;

std::shared_ptr<lyra::Tooltip> TrophyRoomMedalControl::tooltip() {
    return medal_tooltip(*session_, medal_, level_, times_won_ != 0);
}

math::Rect<int> TrophyRoomMedalControl::count_box(int level, const std::wstring& count) {
    Lyra::Font* font = lyra::skin().find_font(kCountFontNode);
    if (font == nullptr) return {};
    // Each grade's count has a place of its own: the tiles of one medal stand close together, and
    // only beside their feet is there room for a number. The offset is the top of the line at its
    // left end, or at its right end where it is aligned to the right.
    const std::string place = kNumNode + "/level" + std::to_string(level);
    const math::Point2<int> at = lyra::skin().offset(place);
    const int width = font->StringWidth(count);
    const int left = lyra::skin().get_string(place, "align") == "right" ? at.x - width : at.x;
    return {{left, at.y}, {width, font->GetAscent() + font->GetDescent()}};
}

void TrophyRoomMedalControl::draw(Lyra::Graphics* graphics) {
    medal_animation_.render(graphics);
    const math::Dimensions2<int> size = dimensions();
    if (times_won_ > 1) {
        if (Lyra::Font* font = lyra::skin().find_font(kCountFontNode)) {
            const std::wstring count = std::to_wstring(times_won_);
            const math::Rect<int> box = count_box(level_, count);
            graphics->SetFont(font);
            graphics->SetColor(lyra::skin().color(kNumNode));
            graphics->DrawString(count, box.left(), box.top() + font->GetAscent());
        }
    }
    if (tuning::draw_control_rect) draw_control_frame(graphics, 0, 0, size.width, size.height);
}

std::shared_ptr<lyra::Control> make_resting_medal_tooltip_area(lyra::Control* desktop, core::Session& session, int medal,
                                                              int level, math::Point2<int> top_left,
                                                              math::Dimensions2<int> size) {
    auto area = std::make_shared<lyra::Control>(desktop, std::string());
    area->set_position(top_left);
    area->set_dimensions(size);
    auto tooltip = medal_tooltip(session, medal, level, true);
    // Beside its medal in the strip's rows, where no way runs: below them the topmost ways begin.
    tooltip->set_preferred_area(medal_rows_area(lyra::skin(), MedalStrip::kCells));
    area->set_tooltip(std::move(tooltip));
    return area;
}

}  // namespace tolva::orx::gui
