// The in-game HUD (stage, lives, score, coins, mission progress, the letters of the bonus word and
// the menu button), laid out from the skin node "menu/game/interface", and the invisible control
// with which the pause screen waits for a click or Space.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "lyra/gui/control.hpp"

namespace tolva::orx::gui {

class Interface : public tolva::lyra::Control {
public:
    explicit Interface(tolva::lyra::Control* parent);
    ~Interface() override;

    void set_score(int score);
    void set_coins(int coins);
    void set_lives(int lives);
    // Percent 0..100: the bar shows that share of its image's width.
    void set_progress(int percent);
    // The desktop's 1-based stage.
    void set_stage(const tolva::orx::core::Stage& stage);
    // A new bonus word: every letter uncollected.
    void set_word(const std::string& word);
    void activate_letter(int index);
    void clear_letters();
    void set_menu_callback(std::function<void()> callback);

    const std::string& word() const;
    const std::vector<bool>& collected_letters() const;
    // What the HUD shows now.
    int progress_width() const;
    const std::wstring& score_text() const;
    const std::wstring& stage_text() const;
    const std::wstring& lives_text() const;
    const std::wstring& coins_text() const;

    // Control: the HUD takes no input of its own (its menu button does).
    tolva::lyra::EventFilterResult wants_event(tolva::lyra::events::Event& event) override;
    tolva::lyra::EventResult on_event(tolva::lyra::events::Event& event) override;
    void draw(Lyra::Graphics* graphics) override;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

// Closes on a left click or Space and on nothing else.
class DummyAnyKeyScreenControl : public tolva::lyra::Control {
public:
    explicit DummyAnyKeyScreenControl(tolva::lyra::Control* parent);
    ~DummyAnyKeyScreenControl() override;

    void set_close_callback(std::function<void()> callback) { close_ = std::move(callback); }

    tolva::lyra::EventFilterResult wants_event(tolva::lyra::events::Event& event) override;
    tolva::lyra::EventResult on_event(tolva::lyra::events::Event& event) override;

private:
    std::function<void()> close_;
};

}  // namespace tolva::orx::gui
