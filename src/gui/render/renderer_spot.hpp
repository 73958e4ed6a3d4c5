// Animation spots placed by their centre: the movable spot that object renderers and animated
// sprites use, and the spot renderer that moves one for a limited time (every star of the effects).
#pragma once

#include "base/values/point2.hpp"
#include "gui/render/renderer_basic.hpp"
#include "lyra/gui/animation_spot.hpp"

namespace tolva::orx::gui {

using PointF = math::Point2<float>;

class MovableAnimationSpot : public lyra::AnimationSpot {
public:
    MovableAnimationSpot(Lyra::Image* image, PointF centre, float play_time, bool loop, bool additive,
                         bool start);

    void set_centre(PointF centre);
    PointF half_size() const { return half_size_; }

    PointF velocity{};
    PointF acceleration{};

protected:
    bool update(float seconds) override;

private:
    PointF half_size_;
};

class SpotRenderer : public BasicRenderer {
public:
    SpotRenderer(RendererHost* desktop, Lyra::Image* image, PointF centre, float angle, PointF velocity,
                 PointF acceleration, float start_time, float play_time, bool additive, int layer, bool loop,
                 bool draw_without_3d);

    void set_centre(PointF centre);
    PointF centre() const { return position_; }
    float remaining() const { return remaining_; }
    const lyra::AnimationSpot& spot() const { return spot_; }

    bool is_finished() const override { return remaining_ <= 0.0f; }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

private:
    void place_spot();

    lyra::AnimationSpot spot_;
    PointF position_;
    PointF half_size_;
    PointF velocity_;
    PointF acceleration_;
    float remaining_;
    bool draw_without_3d_;
};

}  // namespace tolva::orx::gui
