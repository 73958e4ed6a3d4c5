// The bases of the game's screens: full screens and screens pushed modally over others, both with
// the game screen system and the screen factory (the current session controller) at hand.
#pragma once

#include <string>

#include "lyra/gui/basic_screen.hpp"

namespace tolva::orx::core {
class Session;
}

namespace tolva::orx::gui {

class ScreenSystem;
class SessionControllerBase;

class BasicScreen : public lyra::BasicScreen {
public:
    BasicScreen(ScreenSystem* system, const std::string& name);
    ~BasicScreen() override;

    ScreenSystem* screen_system() const { return game_system_; }
    SessionControllerBase* screen_factory() const;
    core::Session& session() const;

private:
    ScreenSystem* game_system_;
};

class BasicModalScreen : public BasicScreen {
public:
    using BasicScreen::BasicScreen;
};

}  // namespace tolva::orx::gui
