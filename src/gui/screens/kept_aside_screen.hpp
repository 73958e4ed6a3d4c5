// The word to the player that a file of theirs (the saved game, or the players' file) could not be
// read and was kept aside: one OK button; Enter and Escape answer like it, and each only pops it.
#pragma once

#include <memory>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

enum class KeptAsideFile { saved_game, players };

class KeptAsideScreen final : public ModalScreenWithText {
public:
    KeptAsideScreen(ScreenSystem* system, KeptAsideFile file);
    ~KeptAsideScreen() override;

    void on_enter() override;
    void on_escape() override { on_enter(); }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }

private:
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
};

extern const char* const kSavedGameKeptAsideNode;  // "menu/saved-game-kept-aside"
extern const char* const kPlayersKeptAsideNode;    // "menu/players-kept-aside"

}  // namespace tolva::orx::gui
