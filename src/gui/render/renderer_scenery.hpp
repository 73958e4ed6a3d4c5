// Renderers of the logic's fixed pieces: the shooter platform (its next ball and sparks), doors,
// lifts and the creature's head and tail.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gui/render/renderer_spot.hpp"

namespace Lyra {
class Image;
}

namespace tolva::orx::logic {
class Door;
class Lift;
class Platform;
class ZarvokRegion;
}  // namespace tolva::orx::logic

namespace tolva::orx::gui {

class ZarvokRegionRenderer : public BasicRenderer {
public:
    ZarvokRegionRenderer(RendererHost* desktop, std::weak_ptr<logic::ZarvokRegion> region);

    bool is_finished() const override;
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    std::weak_ptr<logic::Obj> object() const override;
    bool visible_while_paused() const override { return false; }

private:
    Lyra::Image* image_;
    float animation_speed_ = 0.0f;
    float offset_ = 0.0f;
    std::weak_ptr<logic::ZarvokRegion> region_;
};

// A still piece of the way (door, lift) drawn from one skin image while its object lives; it stays
// on screen while the game is paused.
class PieceRenderer : public BasicRenderer {
public:
    PieceRenderer(RendererHost* desktop, const char* image_name, std::weak_ptr<logic::Obj> piece);

    bool is_finished() const override { return piece_.expired(); }
    void draw_under(Lyra::Graphics*) override {}
    void update(float) override {}
    std::weak_ptr<logic::Obj> object() const override { return piece_; }
    bool visible_while_paused() const override { return true; }

protected:
    Lyra::Image* image() const { return image_; }

private:
    Lyra::Image* image_;
    std::weak_ptr<logic::Obj> piece_;
};

class DoorRenderer : public PieceRenderer {
public:
    DoorRenderer(RendererHost* desktop, const std::weak_ptr<logic::Door>& door);

    // The cel shown for an opening among `cels`: open shows the first, closed the last.
    static int cel_of_opening(float opening, int cels);

    void draw(Lyra::Graphics* graphics) override;
};

class LiftRenderer : public PieceRenderer {
public:
    LiftRenderer(RendererHost* desktop, const std::weak_ptr<logic::Lift>& lift);

    void draw(Lyra::Graphics* graphics) override;
};

// The highest row the shooter draws in where it stands, whatever it holds: its picture (the balls in
// its cups stand inside it) or the ball it holds up to shoot. None when it is not in play.
std::optional<float> shooter_top(const logic::Platform& platform);

class PlatformRenderer : public BasicRenderer {
public:
    PlatformRenderer(RendererHost* desktop, std::weak_ptr<logic::Platform> platform);

    int shown_ball_kind() const { return ball_kind_; }
    const std::vector<std::shared_ptr<MovableAnimationSpot>>& sparks() const { return sparks_; }

    bool is_finished() const override;
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics* graphics) override;
    void update(float dt) override;
    std::weak_ptr<logic::Obj> object() const override;
    bool visible_while_paused() const override { return false; }

private:
    PointF top_left(const logic::Platform& platform) const;

    Lyra::Image* image_ = nullptr;
    std::vector<std::shared_ptr<MovableAnimationSpot>> sparks_;
    std::vector<PointF> spark_offsets_;
    float next_spark_time_;
    Lyra::Image* ball_image_ = nullptr;
    int ball_kind_ = -1;
    int ball_color_ = 0;
    Lyra::Image* shadow_image_ = nullptr;
    PointF shadow_offset_;
    std::weak_ptr<logic::Platform> platform_;
};

}  // namespace tolva::orx::gui
