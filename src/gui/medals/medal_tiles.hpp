// The trophy room's medal tile (one per medal level, with the times the player won it) and the
// tooltip area over a medal resting in the in-game strip: both show the medal's tooltip text.
#pragma once

#include <memory>
#include <string>

#include "base/values/point2.hpp"
#include "base/values/rect.hpp"
#include "lyra/gui/animation_spot.hpp"
#include "lyra/gui/control.hpp"

namespace tolva::orx::core {
class Session;
}

namespace tolva::orx::gui {

inline constexpr const char* kTrophyTooltipNode = "menu/trophy-room/tooltip";

// The skin node of a medal level's tile: "menu/trophy-room/medals/" + name + "/level" + level.
std::string medal_tile_node(int medal, int level);
// The medal level's picture: the resource "menu/game/medals/" + name + level; null when missing.
Lyra::Image* medal_picture(int medal, int level);

class TrophyRoomMedalControl final : public lyra::Control {
public:
    // A medal never won (times_won 0) shows no picture but keeps its "not won" tooltip.
    TrophyRoomMedalControl(lyra::Control* parent, core::Session& session, int medal, int level, int times_won);
    ~TrophyRoomMedalControl() override;

    // A new tooltip each time it is asked for, so its text follows the player's records.
    std::shared_ptr<lyra::Tooltip> tooltip() override;
    void draw(Lyra::Graphics* graphics) override;

    // The line of a count of wins, in the tile's coordinates: beside its medal, clear of every
    // medal of the room, where the skin places each grade's count; empty without the count's font.
    static math::Rect<int> count_box(int level, const std::wstring& count);

    int medal() const { return medal_; }
    int level() const { return level_; }
    int times_won() const { return times_won_; }
    bool shows_medal() const { return medal_animation_.is_playing(); }

private:
    lyra::AnimationSpot medal_animation_;
    int medal_;
    int level_;
    int times_won_;
    core::Session* session_;
};

// The invisible child of the game desktop over a medal resting in the strip (top left and size
// of its picture) that carries the medal's tooltip, worded as won: one line, as in the trophy
// room, that stands beside the medal in the strip's rows wherever it fits there.
std::shared_ptr<lyra::Control> make_resting_medal_tooltip_area(lyra::Control* desktop, core::Session& session, int medal,
                                                              int level, math::Point2<int> top_left,
                                                              math::Dimensions2<int> size);

}  // namespace tolva::orx::gui
