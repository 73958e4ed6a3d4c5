// The medal that flies from its appearance point into its cell of the in-game medal strip,
// shrinking on the way and trailing puffs of stars.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/values/rect.hpp"
#include "gui/render/renderer_spot.hpp"

namespace tolva::lyra {
class Control;
}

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

// A medal resting in its cell of the strip, with the number of times it was won when above one.
// The desktop gives it the tooltip area (a child control over the image) of its own.
class MedalStaticRenderer : public BasicRenderer {
public:
    static constexpr int kLayer = 6500;

    // `name` is the medal's name, shown by the debug overlay with the level.
    MedalStaticRenderer(RendererHost* desktop, int medal, int level, Lyra::Image* image,
                        math::Point2<int> cell_centre, std::string name);

    void set_count(int count) { count_ = count; }
    void increment_count() { ++count_; }
    int count() const { return count_; }
    math::Point2<int> top_left() const { return position_; }
    // The picture's size: the area its tooltip covers.
    math::Dimensions2<int> image_size() const;
    // The line the count is written on, as wide as the count: its top on the picture's top, its
    // right end on the picture's right edge. Empty while there is no count to show.
    math::Rect<int> count_box() const;
    // The desktop's child control over the picture that carries the medal's tooltip
    // (make_resting_medal_tooltip_area); it lives as long as the medal rests.
    void set_tooltip_area(std::shared_ptr<tolva::lyra::Control> area) { tooltip_area_ = std::move(area); }
    const std::shared_ptr<tolva::lyra::Control>& tooltip_area() const { return tooltip_area_; }

    bool is_finished() const override { return false; }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }

private:
    int medal_;
    int level_;
    int count_ = 1;
    Lyra::Image* image_;
    math::Point2<int> position_;
    std::string name_;
    std::shared_ptr<tolva::lyra::Control> tooltip_area_;
};

}  // namespace tolva::orx::gui
