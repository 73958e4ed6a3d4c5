// What the game creator and the autosave need of the game desktop. The desktop implements this:
// it knows the current player and stage, receives the logic's callbacks, owns the renderers that
// draw the level's background, sprites and portals, and loads autosaved games.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "core/sub_level_graphics.hpp"
#include "logic/game.hpp"

namespace tolva::orx::core {
class CampaignPlayer;
class SubLevelDescriptor;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

// A still sprite to draw: its image file, drawing layer and top-left corner. Keyed sprites show the
// background through their opaque white pixels.
struct SpritePlacement {
    std::string image_path;
    int layer = 0;
    int x = 0;
    int y = 0;
    bool keyed = false;
};

class GameDesktopHost {
public:
    virtual ~GameDesktopHost() = default;

    // ---- the stage being played ----
    virtual tolva::orx::core::CampaignPlayer& player() = 0;
    // The sub-level of the player's current stage.
    virtual const tolva::orx::core::SubLevelDescriptor& current_sub_level() = 0;
    // A file of the data folder named by level data.
    virtual std::string data_path(const std::string& relative) = 0;

    // ---- the autosave ----
    virtual bool saved_game_exists() = 0;
    virtual void remove_saved_game() = 0;
    // True when the player's autosave was loaded into the desktop's game.
    virtual bool load_game() = 0;
    // Whether the level catalogue holds the stage, and the stage of a sub-level id (false when
    // the catalogue has no such sub-level); the autosave checks what it reads against them.
    virtual bool is_valid_stage(const tolva::orx::core::Stage& stage) = 0;
    virtual bool stage_of_sub_level(const std::string& id, tolva::orx::core::Stage& stage) = 0;
    // A continued game: the renderers of the previous game go, the game clock restarts from the
    // loaded time, and the game waits behind the pause screen.
    virtual void clear_renderers() = 0;
    virtual void set_time_mark(float game_time) = 0;
    virtual void pause_continued_game() = 0;

    // ---- callbacks of the logic game ----
    virtual void on_object_added(const std::shared_ptr<tolva::orx::logic::Obj>& object) = 0;
    virtual void on_object_changed(tolva::orx::logic::Obj* object) = 0;
    virtual void on_object_removed(const std::weak_ptr<tolva::orx::logic::Obj>&) {}
    virtual void on_game_action(const std::shared_ptr<tolva::orx::logic::GameAction>& action) = 0;
    // The mouse in the window's client coordinates.
    virtual tolva::orx::logic::Point cursor_position() = 0;

    // ---- renderer sink: the level's pictures, already shifted ----
    virtual void set_background(const std::string& image_path) = 0;
    virtual void add_sprite(const SpritePlacement& sprite) = 0;
    virtual void add_animated_sprite(const tolva::orx::core::SubLevelAnimatedSpriteDescriptor& sprite) = 0;
    virtual void set_portals(std::vector<tolva::orx::core::SubLevelPortalDescriptor> portals) = 0;
};

}  // namespace tolva::orx::gui
