// The spot of a frame animation: an image whose frames the skin describes (a grid of cels or an
// "_anim.dat" frame list), played over a play time, looped or stopped at its end, forward or
// backward, drawn with additive blending, a tint and alpha, mirroring, and (with 3D acceleration)
// rotation, scale and sub-pixel positions.
#pragma once

#include <memory>

#include "engine/graphics/color.hpp"
#include "engine/support/rect.hpp"
#include "engine/support/transform2d.hpp"
#include "lyra/gui/basic_spot.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra {

class AnimationData;

class AnimationSpot : public BasicSpot {
public:
    AnimationSpot();
    ~AnimationSpot() override;

    // A new spot with this one's settings (not its time, mirror flag or visibility).
    virtual std::unique_ptr<AnimationSpot> clone() const;

    // Sets the skin's frame data of the image and takes its frame size; timing stays.
    void set_animation(Lyra::Image* image);
    Lyra::Image* animation() const;
    bool has_animation() const;
    // Position, image, play time, loop and additive of a skin node.
    void load_from_skin(const std::string& node);

    // A play time longer than whole milliseconds can count (infinity among them) plays for ever.
    void set_play_time(float seconds);
    // Infinity while the spot plays for ever.
    float play_time() const;
    // Plays for ever: the pass never ends and the first frame stays, whatever the time.
    void set_endless();
    bool is_endless() const;
    void set_current_time(float seconds);
    float current_time() const;
    void set_loop(bool looped);
    bool is_looped() const;
    // There is no way back.
    void set_additive();
    bool is_additive() const;
    void set_mirrored(bool mirrored);
    bool is_mirrored() const;
    void set_hide_when_stopped(bool hide);
    // 0 forward, 1 backward.
    void set_direction(int direction);
    int direction() const;
    void set_rotation(float radians);
    float rotation() const;
    void set_scale(float scale);
    float scale() const;
    void set_color(const Lyra::Color& color);
    Lyra::Color color() const;
    void set_alpha(float alpha);
    float alpha() const;
    void set_position_float(math::Point2<float> position);
    math::Point2<float> position_float() const;

    void play();
    void stop();
    void pause();
    void resume();
    bool is_playing() const;

    int frame_count() const;
    int current_frame() const;
    const std::shared_ptr<AnimationData>& frame_data() const;
    Lyra::Rect source_rect() const;
    math::Point2<int> frame_position() const;
    math::Point2<float> frame_position_float() const;
    // The drawn area of the transformed frame.
    math::Rect<float> bounds() const;
    // The pixels a draw of the spot as it stands may touch, rounded out with a pixel to spare for
    // filtering; empty when it draws nothing. A screen that marks only what changes marks this
    // before and after the spot moves on.
    Lyra::Rect reach() const;

protected:
    void draw(Lyra::Graphics* graphics) override;
    bool update(float seconds) override;
    void on_moved() override;
    void on_resized() override;

private:
    struct Impl;
    bool refresh_frame();
    Lyra::Transform2D transform() const;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
