// The start of each rising text: inside the free playfield for its whole rise, off the others.
#include "gui/render/pop_up_layout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gui/render/renderer_still.hpp"

namespace tolva::orx::gui {

namespace {

// Between a text and the one it is stacked against, so their letters do not touch.
constexpr float kStackGap = 2.0f;
// Its whole rise and a pixel more: a risen position is cut to whole pixels when drawn, and the game
// time summed step by step may end a hair past the text's lifetime.
constexpr float kReservedRise = TextRenderer::kRise + 1.0f;
// Spots this close are one: a repeated event reports the same point, give or take rounding.
constexpr float kSameSpot = 2.0f;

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

RectF pop_up_area(const math::Rect<int>& background, const math::Rect<int>& hud, float band_top) {
    // Letters flush against the frame or the HUD read as cut, so they keep a little room.
    constexpr int kMargin = 4;
    const int left = background.left() + kMargin;
    const int top = std::max(background.top(), hud.bottom()) + kMargin;
    const int right = std::max(left, background.right() - kMargin);
    const float bottom = std::min(static_cast<float>(background.bottom()), band_top) - static_cast<float>(kMargin);
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), std::max(static_cast<float>(top), bottom)};
}

void PopUpLayout::merge_repeat(TextRenderer& text, PointF spot) {
    // Counting only makes sense of a single word or number; a feat's lines stack as they are.
    if (text.lines().size() != 1) return;
    for (const Shown& shown : shown_) {
        const auto other = shown.text.lock();
        if (!other || other->is_finished() || !text.has_words_of(*other)) continue;
        if (std::abs(shown.spot.x - spot.x) > kSameSpot || std::abs(shown.spot.y - spot.y) > kSameSpot) continue;
        text.set_count(other->count() + 1);
        other->finish();
        return;
    }
}

void PopUpLayout::place(const std::shared_ptr<TextRenderer>& text, const std::vector<RectF>& keep_clear) {
    // Before the desktop has a playfield there is nothing to keep the text inside.
    if (!text || area_.width() <= 0.0f || area_.height() <= 0.0f) return;
    const auto gone = [](const Shown& s) {
        const auto t = s.text.lock();
        return !t || t->is_finished();
    };
    std::erase_if(shown_, gone);
    const PointF spot = text->position();
    merge_repeat(*text, spot);
    std::erase_if(shown_, gone);

    const RectF box = text->extent();
    const float dx = shift_into(box.left(), box.right(), area_.left(), area_.right());
    // The rise carries the top of its lines higher by the end of its life.
    const float lowest_dy = area_.top() - (box.top() - kReservedRise);
    const float highest_dy = area_.bottom() - box.bottom();
    const float inside_dy = shift_into(box.top() - kReservedRise, box.bottom(), area_.top(), area_.bottom());

    // Every text rises alike, so two that start apart stay apart: try the start shifted inside, then
    // just below and just above each box in the way, and take the free one nearest the spot. A box
    // to keep clear is kept clear for the text's whole rise.
    // A start may lie only so far from the spot, unless `any_distance`.
    const auto nearest_free = [&](const std::vector<RectF>& texts, const std::vector<RectF>& fixed,
                                  bool any_distance = false) -> std::optional<float> {
        // Each start with how far it may lie from the spot: below a box kept clear the text also
        // needs the height of its rise.
        std::vector<std::pair<float, float>> candidates{{inside_dy, 0.0f}};
        for (const RectF& other : texts) {
            candidates.emplace_back(other.bottom() + kStackGap - box.top(), kStackReach);
            candidates.emplace_back(other.top() - kStackGap - box.bottom(), kStackReach);
        }
        for (const RectF& other : fixed) {
            candidates.emplace_back(other.bottom() + kStackGap - box.top() + kReservedRise, kStackReach + kReservedRise);
            candidates.emplace_back(other.top() - kStackGap - box.bottom(), kStackReach);
        }
        const auto free = [&](float dy, float reach) {
            if (dy < lowest_dy || dy > highest_dy || (!any_distance && std::abs(dy - inside_dy) > reach)) return false;
            const RectF at = moved(box, dx, dy);
            const RectF risen{at.left(), at.top() - kReservedRise, at.right(), at.bottom()};
            return std::none_of(texts.begin(), texts.end(), [&](const RectF& other) { return overlap(at, other); }) &&
                   std::none_of(fixed.begin(), fixed.end(), [&](const RectF& other) { return overlap(risen, other); });
        };
        std::optional<float> best;
        for (const auto& [dy, reach] : candidates) {
            if (free(dy, reach) && (!best || std::abs(dy - inside_dy) < std::abs(*best - inside_dy))) best = dy;
        }
        return best;
    };
    const auto texts_showing = [&] {
        std::vector<RectF> boxes;
        for (const Shown& shown : shown_)
            if (auto other = shown.text.lock(); other && !other->is_finished()) boxes.push_back(other->extent());
        return boxes;
    };

    std::optional<float> best = nearest_free(texts_showing(), keep_clear);
    // No room near its spot: the oldest text in the way of its own start makes room, one at a time.
    // Once none is in the way that start is free of texts, so this ends.
    while (!best) {
        const RectF own = moved(box, dx, inside_dy);
        const auto oldest = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& shown) {
            const auto other = shown.text.lock();
            return other && !other->is_finished() && overlap(own, other->extent());
        });
        if (oldest == shown_.end()) {
            // A spot among boxes taller than a text's reach (a stage's many medals): the text starts
            // just clear of them, however far that is, as one from the shooter's band does.
            best = nearest_free(texts_showing(), keep_clear, true);
            if (!best) best = nearest_free(texts_showing(), {}).value_or(inside_dy);
            break;
        }
        oldest->text.lock()->finish();
        shown_.erase(oldest);
        best = nearest_free(texts_showing(), keep_clear);
    }
    shown_.push_back({text, spot});
    text->move_to({spot.x + dx, spot.y + *best});
}

}  // namespace tolva::orx::gui
