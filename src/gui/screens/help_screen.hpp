// The help page: its background from the skin, the pictures and texts the skin lays over it,
// looping static effects and movable effects that keep a number of short-lived particles alive
// around a point, an OK button and a check button for not showing the page again before the next
// campaign start. The opener pops it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/rect.hpp"
#include "gui/flow/screen_bases.hpp"
#include "platform/crt_random.hpp"

namespace tolva::lyra {
class AnimationSpot;
class ImageCheckButton;
class ImageTextPushButton;
class StaticImage;
class StaticText;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class MovableAnimationSpot;

class HelpScreen final : public BasicModalScreen {
public:
    using Particles = std::vector<std::shared_ptr<MovableAnimationSpot>>;

    explicit HelpScreen(ScreenSystem* system);
    ~HelpScreen() override;

    void set_result_callback(std::function<void()> callback) { close_ = std::move(callback); }

    void update() override;
    // The player's show-help flag becomes the opposite of the check, then the opener is told.
    void on_enter() override;
    // Closes without touching the flag.
    void on_escape() override;
    void draw(Lyra::Graphics* graphics) override;
    // The page stands still but for its effects, which mark where they move, and its controls.
    bool draws_only_when_marked() const override { return true; }

    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageCheckButton* show_again_check() const { return show_again_.get(); }
    // In index order: "menu/help/picture<i>" and "menu/help/label<i>".
    const std::vector<std::unique_ptr<lyra::StaticImage>>& pictures() const { return pictures_; }
    const std::vector<std::unique_ptr<lyra::StaticText>>& labels() const { return labels_; }
    const std::vector<std::shared_ptr<lyra::AnimationSpot>>& static_effects() const { return static_effects_; }
    // Keyed by the effect's skin node, so index 10 comes before index 2.
    const std::map<std::string, Particles>& movable_effects() const { return movable_effects_; }

private:
    void spawn(const std::string& effect_node);
    // Where the effects draw as they stand now, in the page's coordinates.
    Lyra::Rect effects_reach() const;

    std::function<void()> close_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageCheckButton> show_again_;
    std::vector<std::unique_ptr<lyra::StaticImage>> pictures_;
    std::vector<std::unique_ptr<lyra::StaticText>> labels_;
    std::vector<std::shared_ptr<lyra::AnimationSpot>> static_effects_;
    std::map<std::string, Particles> movable_effects_;
    platform::CrtRandom random_;
    static constexpr float kEffectsStepSeconds = 1.0f / 30.0f;
    // Seconds the effects have not yet moved on by; whether they ever moved.
    float effects_due_ = 0.0f;
    bool effects_moved_ = false;
};

extern const char* const kHelpNode;  // "menu/help"

}  // namespace tolva::orx::gui
