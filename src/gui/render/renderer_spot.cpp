// Centred animation spots and the timed spot renderer.
#include "gui/render/renderer_spot.hpp"

#include <limits>

#include "base/values/int_bounds.hpp"
#include "engine/graphics/image.hpp"

namespace tolva::orx::gui {

namespace {

// Keeps animations centred on a point although the spots themselves are placed by their top-left
// corner; half a cel is the shift between the two, and zero for a null image. MovableAnimationSpot
// is placed and advanced by whoever holds it, while SpotRenderer moves its own spot and counts
// down its remaining life.
PointF half_cel(const Lyra::Image* image) {
    if (image == nullptr) return {};
    return {static_cast<float>(image->GetCellWidth()) / 2.0f,
            static_cast<float>(image->GetCellHeight()) / 2.0f};
}

}  // namespace

MovableAnimationSpot::MovableAnimationSpot(Lyra::Image* image, PointF centre, float play_time, bool loop,
                                           bool additive, bool start) {
    set_animation(image);
    set_loop(loop);
    set_play_time(play_time);
    if (additive) set_additive();
    if (start) play();
    // Must come before set_centre, which subtracts it.
    half_size_ = half_cel(image);
    set_centre(centre);
}

void MovableAnimationSpot::set_centre(PointF centre) {
    set_position_float(centre - half_size_);
}

bool MovableAnimationSpot::update(float seconds) {
    const bool changed = AnimationSpot::update(seconds);
    if (velocity == PointF{} && acceleration == PointF{}) return changed;
    // Velocity changes first and the new value moves the spot: from rest, acceleration 100 over
    // 0.1 seconds gives velocity 10 and a step of 1.
    velocity += acceleration * seconds;
    set_position_float(position_float() + velocity * seconds);
    return true;
}

SpotRenderer::SpotRenderer(RendererHost* desktop, Lyra::Image* image, PointF centre, float angle,
                           PointF velocity, PointF acceleration, float start_time, float play_time,
                           bool additive, int layer, bool loop, bool draw_without_3d)
    : BasicRenderer(desktop, layer),
      position_(centre),
      velocity_(velocity),
      acceleration_(acceleration),
      remaining_(play_time - start_time),
      draw_without_3d_(draw_without_3d) {
    spot_.set_animation(image);
    spot_.set_loop(false);
    spot_.set_play_time(play_time);
    spot_.set_current_time(start_time);
    spot_.set_rotation(angle);
    if (loop) {
        spot_.set_loop(true);
        // Subtracting dt from infinity leaves infinity, so the countdown in update never ends a
        // looping spot.
        remaining_ = std::numeric_limits<float>::infinity();
    }
    if (additive) spot_.set_additive();
    // Playing starts again at time 0: the start time only shortens the renderer's life.
    spot_.play();
    half_size_ = half_cel(image);
    place_spot();
}

void SpotRenderer::set_centre(PointF centre) {
    position_ = centre;
    place_spot();
}

void SpotRenderer::place_spot() {
    const PointF corner = position_ - half_size_;
    // A spot thrown by a skin's speeds may fly arbitrarily far: its corner is held within reach.
    spot_.set_position({tolva::math::coordinate_of(corner.x), tolva::math::coordinate_of(corner.y)});
}

void SpotRenderer::update(float dt) {
    remaining_ -= dt;
    velocity_ += acceleration_ * dt;
    // The centre is kept unbounded; only the corner derived from it is limited, so the limit never
    // feeds back into the motion.
    position_ += velocity_ * dt;
    place_spot();
    spot_.advance(dt);
}

void SpotRenderer::draw(Lyra::Graphics* graphics) {
    // Only drawing is skipped without 3D; update still runs the motion and the remaining time.
    if (draw_without_3d_ || desktop()->is_3d_accelerated()) spot_.render(graphics);
}

}  // namespace tolva::orx::gui
