// The desktop's renderers that follow no logic object: still images (background, sprites), rising
// and fading texts, and the two animated ends of a portal with their teleport flash.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/values/rect.hpp"
#include "engine/graphics/color.hpp"
#include "gui/render/renderer_spot.hpp"

namespace Lyra {
class Font;
class Image;
}  // namespace Lyra

namespace tolva::orx::core {
struct SubLevelAnimatedSpriteDescriptor;
}

namespace tolva::orx::gui {

class ImageRenderer : public BasicRenderer {
public:
    ImageRenderer(RendererHost* desktop, std::shared_ptr<Lyra::Image> image, int layer,
                  math::Point2<int> top_left);

    const std::shared_ptr<Lyra::Image>& image() const { return image_; }
    math::Point2<int> top_left() const { return position_; }

    bool is_finished() const override { return false; }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }

private:
    std::shared_ptr<Lyra::Image> image_;
    math::Point2<int> position_;
};

// Lines centred on one x, the last one drawn at the given y, rising 15 pixels a second and fading
// out over their 3 seconds.
class TextRenderer : public BasicRenderer {
public:
    // Above the medals, resting (6500) or flying in (6600): no medal may hide a pop-up's points.
    static constexpr int kLayer = 6700;
    static constexpr float kLifetime = 3.0f;
    static constexpr float kRiseSpeed = 15.0f;
    // How far it rises over its life.
    static constexpr float kRise = kRiseSpeed * kLifetime;

    TextRenderer(RendererHost* desktop, std::vector<std::string> lines, PointF position, Lyra::Font* font,
                 const Lyra::Color& color);

    float age() const { return kLifetime - remaining_; }
    float alpha() const { return alpha_; }
    PointF position() const { return position_; }
    const std::vector<std::wstring>& lines() const { return lines_; }
    const Lyra::Color& color() const { return color_; }
    Lyra::Font* font() const { return font_; }
    // The pixels its lines cover when drawn now, from the first line's ascent to the last line's
    // descent; an empty box at its position without a font.
    math::Rect<float> extent() const;
    // Where it starts; the desktop's pop-up layout moves it before its first frame.
    void move_to(PointF position) { position_ = position; }
    // How many like texts it stands for: above one, its last line ends in " x<count>".
    int count() const { return count_; }
    void set_count(int count);
    // Whether it says what the other says, counts aside.
    bool has_words_of(const TextRenderer& other) const;
    // Ends it at once: another text took its place.
    void finish() { remaining_ = 0.0f; }

    bool is_finished() const override { return remaining_ <= 0.0f; }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

private:
    // Each line with the spot it is drawn at, the last line first.
    template <class Visit>
    void for_each_line(Visit visit) const;

    std::vector<std::wstring> lines_;
    // The last line as it was given, before any count was added to it.
    std::wstring last_words_;
    int count_ = 1;
    PointF position_;
    float remaining_ = kLifetime;
    Lyra::Color color_;
    Lyra::Font* font_;
    float alpha_ = 255.0f;
    float alpha_rate_ = -85.0f;
};

class PortalRenderer : public BasicRenderer {
public:
    PortalRenderer(RendererHost* desktop, const core::SubLevelAnimatedSpriteDescriptor& descriptor);

    // From the first frame, unless a flash is still playing.
    void play_teleport();
    const lyra::AnimationSpot& spot() const { return spot_; }

    bool is_finished() const override { return false; }
    void draw(Lyra::Graphics* graphics) override { spot_.render(graphics); }
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override { spot_.advance(dt); }
    bool visible_while_paused() const override { return false; }

private:
    lyra::AnimationSpot spot_;
};

// Both ends of one portal; the desktop keeps it and adds its two renderers to its list.
class PortalRenderManager {
public:
    PortalRenderManager(RendererHost* desktop, const core::SubLevelAnimatedSpriteDescriptor& entry,
                        const core::SubLevelAnimatedSpriteDescriptor& exit);

    void play_teleport();
    const std::shared_ptr<PortalRenderer>& entry() const { return entry_; }
    const std::shared_ptr<PortalRenderer>& exit() const { return exit_; }

private:
    std::shared_ptr<PortalRenderer> entry_;
    std::shared_ptr<PortalRenderer> exit_;
};

}  // namespace tolva::orx::gui
