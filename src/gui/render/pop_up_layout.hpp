// Where the desktop's rising texts start. The logic names the spot of a burst or a catch, and a
// spot near the playfield's frame or under the HUD would cut the text or hide it; several events
// at one spot would print their texts over each other. So each text is shifted in until all of its
// rise stays inside the free playfield, and moved off the texts still showing there.
#pragma once

#include <memory>
#include <vector>

#include "base/values/rect.hpp"

namespace tolva::orx::gui {

class TextRenderer;

using RectF = math::Rect<float>;

// The playfield a text may use: the level's background picture below the bottom of the HUD, a few
// pixels in from both.
RectF pop_up_area(const math::Rect<int>& background, const math::Rect<int>& hud);

class PopUpLayout {
public:
    void set_area(const RectF& area) { area_ = area; }
    const RectF& area() const { return area_; }

    // Moves a text that has not risen yet to the start nearest its own from which its lines stay
    // inside the area for their whole rise and clear of every text placed before that still shows.
    // Without such a start it is only shifted inside; without an area it stays where it is. The
    // layout keeps no text alive.
    void place(const std::shared_ptr<TextRenderer>& text);

private:
    RectF area_;
    std::vector<std::weak_ptr<TextRenderer>> shown_;
};

}  // namespace tolva::orx::gui
