// Where the desktop's rising texts start. The logic names the spot of a burst or a catch, and a
// spot near the playfield's frame or under the HUD would cut the text or hide it; several events
// at one spot would print their texts over each other. So each text is shifted in until all of its
// rise stays inside the free playfield, and moved off the texts still showing there and off what
// the player must still see under them; repeats merge into one text with a count.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "base/values/rect.hpp"
#include "base/values/point2.hpp"

namespace tolva::orx::gui {

class TextRenderer;

using RectF = math::Rect<float>;
using PointF = math::Point2<float>;

// The playfield a text may use: the level's background picture below the bottom of the HUD and
// above the band from `band_top` down, a few pixels in from all three. The band is where the player
// aims: a text over it would hide the shooter and the track under it.
RectF pop_up_area(const math::Rect<int>& background, const math::Rect<int>& hud,
                  float band_top = std::numeric_limits<float>::infinity());

class PopUpLayout {
public:
    // How far from its spot a text may be stacked: further off it reads as another spot's. Below a
    // box kept clear it may also go as far again as it rises.
    static constexpr float kStackReach = 80.0f;

    void set_area(const RectF& area) { area_ = area; }
    const RectF& area() const { return area_; }

    // Moves a text that has not risen yet to the start nearest its own, within kStackReach of it,
    // from which its lines stay inside the area for their whole rise and clear of every text placed
    // before that still shows and of the boxes to keep clear. A one-line text that repeats one still
    // showing from the same spot takes its place with the count of both. Where no such start is
    // free, the oldest texts in its way end, one at a time, until one is; the boxes to keep clear
    // give way last. Without an area it stays where it is. The layout keeps no text alive.
    void place(const std::shared_ptr<TextRenderer>& text, const std::vector<RectF>& keep_clear = {});

private:
    struct Shown {
        std::weak_ptr<TextRenderer> text;
        // Where it was asked to start, before the layout moved it.
        PointF spot;
    };
    void merge_repeat(TextRenderer& text, PointF spot);

    RectF area_;
    std::vector<Shown> shown_;
};

}  // namespace tolva::orx::gui
