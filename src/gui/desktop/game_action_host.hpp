// What the reactions to the logic's game events need of the game desktop: the running game, the
// renderer list, the HUD's bonus-word letters, the medal strip, the sound states the desktop's frame
// step turns into volumes, the portals, the screens and the player. The game desktop implements it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "logic/point.hpp"

namespace tolva::orx::core {
class CampaignPlayer;
class Session;
}  // namespace tolva::orx::core

namespace tolva::orx::logic {
class Game;
}

namespace tolva::orx::gui {

class MedalStrip;
class RendererHost;
class ScreenSystem;

// Fed by every chain-roll event; the desktop's frame step sets the looping roll sound's volume from
// the speeds and silences it once the game time passes `end_time`.
struct RollingSoundState {
    std::vector<float> speeds;
    float end_time = 0.0f;
    bool active = false;
};

// The sound of the level-complete effect; the desktop's frame step fades it out between the two
// times. `sound_id` is the sound-by-name handle (never 0), kNoSound when none plays.
struct CompletionSoundState {
    static constexpr int kNoSound = -1;
    int sound_id = kNoSound;
    float start_time = 0.0f;
    float end_time = 0.0f;
};

class GameActionHost {
public:
    virtual ~GameActionHost() = default;

    // ---- the running game: its elapsed time(), score() and restart_after_life_lost() ----
    virtual tolva::orx::logic::Game& game() = 0;
    // Seconds of game time since the sub-level began; the game's own clock unless the desktop
    // keeps another.
    virtual float elapsed_time();

    // ---- where the effects go (their builders take it) ----
    virtual RendererHost* renderer_host() = 0;

    // ---- the HUD's bonus word ----
    virtual void activate_letter(int index) = 0;
    virtual void clear_letters() = 0;

    // ---- the desktop's own state ----
    virtual MedalStrip& medal_strip() = 0;
    // A caught bonus's name, shown as a pop-up by the desktop's frame step.
    virtual void queue_bonus_name(const std::string& name) = 0;
    virtual RollingSoundState& rolling_sound() = 0;
    virtual CompletionSoundState& completion_sound() = 0;
    // The game time at the previous draw.
    virtual float time_mark() const = 0;
    virtual void set_time_mark(float game_time) = 0;
    // The portal pair of that index plays its teleport; an index without a pair is ignored.
    virtual void play_teleport(int portal) = 0;

    // ---- screens: the game screen's system, whose screen_factory() makes the lose-life notice ----
    virtual ScreenSystem* screen_system() = 0;

    // ---- the player ----
    virtual tolva::orx::core::Session& session() = 0;
    virtual tolva::orx::core::CampaignPlayer& player() = 0;
    // Level and sub-level counted from 1, as the HUD and the results show them.
    virtual tolva::orx::core::Stage stage() const = 0;
    // The mouse in the window's client coordinates.
    virtual tolva::orx::logic::Point cursor_position() = 0;
};

}  // namespace tolva::orx::gui
