// The level and sub-level buttons of the campaign map. They decide nothing about the player's
// progress: the campaign screen sets their states (lit, available, record, shining) and they draw
// those states with their shine and hover animations.
#pragma once

#include <string>

#include "base/values/point2.hpp"
#include "engine/support/rect.hpp"
#include "lyra/gui/animation_spot.hpp"
#include "lyra/gui/basic_button.hpp"

namespace Lyra {
class Graphics;
class Image;
}  // namespace Lyra

namespace tolva::orx::gui {

// The picture a skin node names: its "path" through the skin's image cache, else the resource of
// the node's own id. Null (reported once) when there is neither.
Lyra::Image* skin_node_picture(const std::string& node);

// The map is drawn by the screen in its own coordinates after its background, so the buttons'
// pictures are painted by the screen (`draw_on_map`) and their animations advanced by it
// (`update_on_map`), not by the widget tree's per-control draw and update.
class LevelButton final : public lyra::BasicButton {
public:
    // game_mode: 0 campaign, 1 single game.
    LevelButton(lyra::Control* parent, const std::string& node, int game_mode);
    ~LevelButton() override;

    void start_shine();
    void stop_shine();
    void set_light_on(bool lit);
    void set_available(bool available);
    void draw_on_map(Lyra::Graphics* graphics);
    void update_on_map(float dt);

    bool is_lit() const { return lit_; }
    bool is_available() const { return available_; }
    bool is_shining() const { return shining_; }
    const lyra::AnimationSpot& shine() const { return shine_; }

    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // Where its pictures lie on the map, in the map's coordinates.
    Lyra::Rect map_reach() const;

private:
    void mark_on_map();

    Lyra::Image* light_image_;
    Lyra::Image* static_shine_image_;
    lyra::AnimationSpot shine_;
    math::Point2<int> image_position_;
    Lyra::Rect marked_;
    bool lit_ = true;
    bool available_ = false;
    bool shining_ = false;
    int game_mode_;
};

class SubLevelButton final : public lyra::BasicButton {
public:
    SubLevelButton(lyra::Control* parent, const std::string& node, int game_mode);
    ~SubLevelButton() override;

    void start_shine();
    void stop_shine();
    void set_available(bool available);
    void set_record(bool record);
    void draw_on_map(Lyra::Graphics* graphics);
    void update_on_map(float dt);

    bool is_available() const { return available_; }
    bool is_shining() const { return shining_; }
    bool shows_record() const { return record_; }
    const lyra::AnimationSpot& shine() const { return shine_; }
    const lyra::AnimationSpot& hover() const { return hover_; }

    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // Where its pictures lie on the map, in the map's coordinates.
    Lyra::Rect map_reach() const;

private:
    void mark_on_map();

    Lyra::Image* current_image_;
    Lyra::Image* plain_image_;
    Lyra::Image* record_image_;
    Lyra::Image* static_shine_image_;
    lyra::AnimationSpot shine_;
    lyra::AnimationSpot hover_;
    math::Point2<int> image_position_;
    Lyra::Rect marked_;
    bool available_ = false;
    bool shining_ = false;
    bool record_ = false;
    int game_mode_;
};

}  // namespace tolva::orx::gui
