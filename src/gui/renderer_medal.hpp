// The medal that flies from its appearance point into its cell of the in-game medal strip,
// shrinking on the way and trailing puffs of stars.
#pragma once

#include <functional>

#include "gui/renderer_spot.hpp"

namespace tolva::orx::gui {

class MedalDynamicRenderer : public BasicRenderer {
public:
    static constexpr int kLayer = 6600;
    // Told once, in the frame the medal reaches or passes its target (the strip puts it into its cell).
    using Arrival = std::function<void(int medal, int level)>;

    MedalDynamicRenderer(RendererHost* desktop, Arrival on_arrived, int medal, int level, Lyra::Image* image,
                         PointF target);

    PointF position() const { return position_; }
    float scale() const { return spot_.scale(); }

    bool is_finished() const override { return arrived_; }
    void draw(Lyra::Graphics* graphics) override { spot_.render(graphics); }
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

private:
    Arrival on_arrived_;
    lyra::AnimationSpot spot_;
    bool arrived_ = false;
    int medal_;
    int level_;
    PointF start_;
    PointF target_;
    PointF position_;
    PointF velocity_;
    PointF acceleration_;
    float start_scale_;
    float effect_timer_ = 0.0f;
};

}  // namespace tolva::orx::gui
