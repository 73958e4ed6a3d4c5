// The start of each rising text: inside the free playfield for its whole rise, off the others.
#include "gui/render/pop_up_layout.hpp"

#include <algorithm>
#include <cmath>

#include "gui/render/renderer_still.hpp"

namespace tolva::orx::gui {

namespace {

// Between a text and the one it is stacked against, so their letters do not touch.
constexpr float kStackGap = 2.0f;
// Its whole rise and a pixel more: a risen position is cut to whole pixels when drawn, and the game
// time summed step by step may end a hair past the text's lifetime.
constexpr float kReservedRise = TextRenderer::kRise + 1.0f;

RectF moved(const RectF& box, float dx, float dy) { return {box.left() + dx, box.top() + dy, box.right() + dx, box.bottom() + dy}; }

bool overlap(const RectF& a, const RectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// The shift that brings [low, high) inside [from, to); a span wider than the room keeps its start in.
float shift_into(float low, float high, float from, float to) {
    if (high > to) return std::max(to - high, from - low);
    if (low < from) return from - low;
    return 0.0f;
}

}  // namespace

RectF pop_up_area(const math::Rect<int>& background, const math::Rect<int>& hud) {
    // Letters flush against the frame or the HUD read as cut, so they keep a little room.
    constexpr int kMargin = 4;
    const int left = background.left() + kMargin;
    const int top = std::max(background.top(), hud.bottom()) + kMargin;
    const int right = std::max(left, background.right() - kMargin);
    const int bottom = std::max(top, background.bottom() - kMargin);
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom)};
}

void PopUpLayout::place(const std::shared_ptr<TextRenderer>& text) {
    // Before the desktop has a playfield there is nothing to keep the text inside.
    if (!text || area_.width() <= 0.0f || area_.height() <= 0.0f) return;
    std::erase_if(shown_, [](const std::weak_ptr<TextRenderer>& t) { return t.expired(); });
    std::vector<RectF> others;
    for (const auto& weak : shown_)
        if (auto other = weak.lock()) others.push_back(other->extent());
    shown_.push_back(text);

    const RectF box = text->extent();
    const float dx = shift_into(box.left(), box.right(), area_.left(), area_.right());
    // The rise carries the top of its lines higher by the end of its life.
    const float lowest_dy = area_.top() - (box.top() - kReservedRise);
    const float highest_dy = area_.bottom() - box.bottom();
    const float inside_dy = shift_into(box.top() - kReservedRise, box.bottom(), area_.top(), area_.bottom());

    // Every text rises alike, so two that start apart stay apart: try the start shifted inside, then
    // just below and just above each text still showing, and take the one nearest the spot.
    std::vector<float> candidates{inside_dy};
    for (const RectF& other : others) {
        candidates.push_back(other.bottom() + kStackGap - box.top());
        candidates.push_back(other.top() - kStackGap - box.bottom());
    }
    const auto free = [&](float dy) {
        if (dy < lowest_dy || dy > highest_dy) return false;
        const RectF at = moved(box, dx, dy);
        return std::none_of(others.begin(), others.end(), [&](const RectF& other) { return overlap(at, other); });
    };
    float best = inside_dy;
    bool found = false;
    for (float dy : candidates) {
        if (!free(dy)) continue;
        if (!found || std::abs(dy - inside_dy) < std::abs(best - inside_dy)) best = dy;
        found = true;
    }
    const PointF start = text->position();
    text->move_to({start.x + dx, start.y + best});
}

}  // namespace tolva::orx::gui
