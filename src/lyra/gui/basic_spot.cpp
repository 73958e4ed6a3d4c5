// The spot base: its rectangle, its visible flag and the hooks that tell kinds of a move or resize.
#include "lyra/gui/basic_spot.hpp"

namespace tolva::lyra {

// The spot's whole state: geometry starts at the origin with no size, and a new spot is visible.
// The setters compare against these values to decide which hooks run.
struct BasicSpot::Impl {
    math::Rect<int> rect{0, 0, 0, 0};
    bool visible = true;
};

BasicSpot::BasicSpot() : m(std::make_unique<Impl>()) {}
BasicSpot::~BasicSpot() = default;

void BasicSpot::set_visible(bool visible) {
    if (m->visible != visible) m->visible = visible;
}

bool BasicSpot::is_visible() const {
    return m->visible;
}

void BasicSpot::set_position(math::Point2<int> position) {
    if (!(position == m->rect.position())) m->rect.set_position(position);
    // Stands outside the check on purpose of the contract: a subclass that lays itself out from
    // the position is refreshed even by the same point, whereas set_rect reports only a real move.
    on_moved();
}

math::Point2<int> BasicSpot::position() const {
    return m->rect.position();
}

void BasicSpot::set_dimensions(math::Dimensions2<int> size) {
    if (size == m->rect.dimensions()) return;
    m->rect.set_dimensions(size);
    on_resized();
}

math::Dimensions2<int> BasicSpot::dimensions() const {
    return m->rect.dimensions();
}

void BasicSpot::set_rect(const math::Rect<int>& rect) {
    if (rect == m->rect) return;
    // Both answers are taken before the rectangle is overwritten. Going from (0, 0) to (5, 0) at
    // the same size runs on_moved alone; when both differ, on_moved runs first and already sees
    // the new size.
    const bool moved = !(rect.position() == m->rect.position());
    const bool resized = !(rect.dimensions() == m->rect.dimensions());
    m->rect = rect;
    if (moved) on_moved();
    if (resized) on_resized();
}

math::Rect<int> BasicSpot::rect() const {
    return m->rect;
}

void BasicSpot::render(Lyra::Graphics* graphics) {
    if (m->visible) draw(graphics);
}

bool BasicSpot::advance(float seconds) {
    return update(seconds);
}

void BasicSpot::draw(Lyra::Graphics*) {}
bool BasicSpot::update(float) {
    return false;
}
void BasicSpot::on_moved() {}
void BasicSpot::on_resized() {}

}  // namespace tolva::lyra
