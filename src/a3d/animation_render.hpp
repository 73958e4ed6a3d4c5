// What a screen control holds to show an ".a3d" animation: a shared animation with its own playing
// time, position, scale, horizontal mirror and an optional attachment to a named node of another
// handle's animation. Several handles may share one animation, each at its own time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "a3d/animation.hpp"

namespace tolva::lyra::a3d {

class AnimationRender {
public:
    AnimationRender() = default;

    void set_animation(std::shared_ptr<Animation> animation) { animation_ = std::move(animation); }
    bool has_animation() const { return animation_ != nullptr; }
    const std::shared_ptr<Animation>& animation() const { return animation_; }

    void set_position(float x, float y) {
        x_ = x;
        y_ = y;
    }
    void set_position(math::Point2<float> p) { set_position(p.x, p.y); }
    math::Point2<float> position() const { return {x_, y_}; }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    void set_mirrored(bool mirrored) { mirrored_ = mirrored; }
    bool mirrored() const { return mirrored_; }
    void set_time(float t) { time_ = t; }
    float time() const { return time_; }
    void advance(float dt) { time_ += dt; }
    // Draws relative to the parent's node; the parent's scale and mirror are not applied.
    void attach(const AnimationRender* parent, const std::string& node_name) {
        parent_ = parent;
        node_name_ = node_name;
    }

    // Scaled (mirrored in x when set), placed at the position and drawn at the handle's time.
    void draw(Lyra::Graphics& g);
    void render(Lyra::Graphics* g) {
        if (g != nullptr) draw(*g);
    }
    // The colour drawn at a point relative to the handle's position (x negated when mirrored);
    // position, scale and parent are not applied. 0 without an animation.
    std::uint32_t get_pixel(math::Point2<int> p);
    std::uint32_t pixel_at(math::Point2<int> p) { return get_pixel(p); }
    // The animation's bounds at the handle's time moved by the position.
    Bounds bounds();
    // Where a draw at time `to` shows something other than one at `from` (Animation::changed_bounds),
    // placed as draw() places the picture; an attached handle takes its parent's node where it is
    // now for both. nullopt where nothing differs.
    std::optional<Bounds> changed_bounds(float from, float to);
    bool is_finished() const;

private:
    // Scale, mirror, position and the parent's node, as draw() applies them.
    math::Matrix4 placement() const;

    float time_ = 0.0f;
    float x_ = 0.0f;
    float y_ = 0.0f;
    float scale_ = 1.0f;
    bool mirrored_ = false;
    std::shared_ptr<Animation> animation_;
    const AnimationRender* parent_ = nullptr;
    std::string node_name_;
};

}  // namespace tolva::lyra::a3d
