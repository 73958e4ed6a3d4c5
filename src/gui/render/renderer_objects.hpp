// The renderers bound to one logic object: a skin image turned with the object (with its shadow and
// an animation under it), balls with their glow, and objects shown by an animation (the wild ball).
#pragma once

#include <memory>
#include <string>

#include "gui/render/renderer_spot.hpp"

namespace Lyra {
class Image;
}

namespace tolva::orx::gui {

// The cel of a phase angle among `cels` cels of one full turn.
int cel_of_angle(float radians, int cels);

class BasicObjRenderer : public BasicRenderer {
public:
    BasicObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object);

    bool is_finished() const override { return object_.expired(); }
    void draw_under(Lyra::Graphics* graphics) override;
    void update(float dt) override;
    std::weak_ptr<logic::Obj> object() const override { return object_; }
    bool visible_while_paused() const override { return false; }

    PointF shadow_offset() const { return shadow_offset_; }
    int shadow_cel() const { return shadow_cel_; }

protected:
    Lyra::Image* shadow_image() const { return shadow_image_; }
    void set_shadow_cel(int cel) { shadow_cel_ = cel; }
    // A looping animation centred on the object, drawn in the under pass.
    void make_under_animation(Lyra::Image* image, bool additive, float play_time);

private:
    Lyra::Image* shadow_image_ = nullptr;
    int shadow_cel_ = 0;
    PointF shadow_offset_;
    PointF shadow_target_;
    float shadow_speed_ = 0.0f;
    std::shared_ptr<MovableAnimationSpot> under_animation_;
    std::weak_ptr<logic::Obj> object_;
};

class ObjRenderer : public BasicObjRenderer {
public:
    ObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object, bool additive, float spin_speed);

    void set_under_animation(Lyra::Image* image, bool additive, float play_time) {
        make_under_animation(image, additive, play_time);
    }
    int cel() const { return cel_; }
    const std::string& name() const { return name_; }
    bool has_image() const { return image_ != nullptr; }

    void draw(Lyra::Graphics* graphics) override;
    void update(float dt) override;

private:
    bool cels_by_angle_ = false;
    Lyra::Image* image_ = nullptr;
    int cel_ = 0;
    std::string name_;
    float spin_speed_;
    bool additive_;
};

// Balls: the ball image and a glow, held (on the shooter or in flight) or loose (in a chain).
class GlowingObjRenderer : public ObjRenderer {
public:
    GlowingObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object, float spin_speed,
                       Lyra::Image* held_glow, Lyra::Image* loose_glow, float glow_play_time, bool additive);

    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics* graphics) override;
    void update(float dt) override;

private:
    MovableAnimationSpot held_glow_;
    MovableAnimationSpot loose_glow_;
};

class AnimatedObjRenderer : public BasicObjRenderer {
public:
    AnimatedObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object, Lyra::Image* image,
                        bool additive, float play_time);

    void set_over_animation(Lyra::Image* image, bool additive, float play_time);

    void draw(Lyra::Graphics* graphics) override;
    void update(float dt) override;

private:
    MovableAnimationSpot animation_;
    std::shared_ptr<MovableAnimationSpot> over_animation_;
};

}  // namespace tolva::orx::gui
