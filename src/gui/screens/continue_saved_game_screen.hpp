// The offer to go on with the player's game (the saved game, or the current campaign stage) or to
// start anew, showing the score and the stage it would go on with. It reports the pressed button
// to its opener, which pops it; Escape reports cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/stage.hpp"
#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class ContinueSavedGameScreen final : public ModalScreenWithText {
public:
    enum ButtonId { cancel = 0, load_saved_game = 1, start_new_game = 2 };

    explicit ContinueSavedGameScreen(ScreenSystem* system);
    ~ContinueSavedGameScreen() override;

    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }
    // "<score text> <score>", centred across the dialog.
    void set_score(std::int32_t score);
    // "<stage text> <level>-<sub-level>", the numbers as given, centred across the dialog.
    void set_stage(const core::Stage& stage);

    void on_escape() override;
    void draw(Lyra::Graphics* graphics) override;

    const lyra::StringSpot& score_line() const { return score_; }
    const lyra::StringSpot& stage_line() const { return stage_; }
    lyra::ImageTextPushButton* load_button() const { return load_.get(); }
    lyra::ImageTextPushButton* new_game_button() const { return new_game_.get(); }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }

private:
    void report(ButtonId button);
    void place_line(lyra::StringSpot& line, const std::string& text_key, const std::string& value,
                    const std::string& layout_node);

    std::function<void(ButtonId)> result_;
    std::unique_ptr<lyra::ImageTextPushButton> load_;
    std::unique_ptr<lyra::ImageTextPushButton> new_game_;
    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
    lyra::StringSpot score_;
    lyra::StringSpot stage_;
};

extern const char* const kContinueSavedGameNode;  // "menu/continue-saved-game"

}  // namespace tolva::orx::gui
