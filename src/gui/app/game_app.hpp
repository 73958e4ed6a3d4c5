// The game application: the product's identity on the shell, the profiles store, the game screen
// system, the music playlist and the statistics file, the start-up of configuration, skins,
// resources, cursors, volumes and music, and the decisions about closing and finishing.
#pragma once

#include <memory>
#include <string>

#include "core/profiles.hpp"
#include "lyra/playlist.hpp"
#include "lyra/shell/app.hpp"

namespace tolva::orx {

namespace core {
class Session;
}
namespace gui {
class ScreenSystem;
}

class GameApp : public lyra::App {
public:
    GameApp();
    // Saves the statistics first, then lets the playlist, the screens and the profiles (which
    // save themselves) go; the shell writes the user configuration last.
    ~GameApp() override;

    void Init() override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    bool RunUntilUpdated() override;
    // The options and the stored setting follow the mode the player switched to.
    void OnScreenModeChosen(bool windowed) override;

    bool exit_requested() override;
    lyra::ShellScreenSystem* create_screen_system() override;
    bool can_close() override;

    // An error ended the start: neither the statistics nor the profiles are written.
    void AbandonStart() override;

    void confirm_exit() { exit_confirmed_ = true; }
    void set_cursors();
    void load_statistics();
    bool save_statistics();
    static std::string statistics_file_path();
    void load_property_files();

    core::Profiles& profiles() { return profiles_; }
    gui::ScreenSystem* game_screen_system() const { return screen_system_.get(); }
    lyra::Playlist& playlist() { return playlist_; }

private:
    // The current controller's session, or null before the screen system has one.
    core::Session* session() const;

    bool exit_confirmed_ = false;
    bool is_start_abandoned_ = false;
    core::Profiles profiles_;
    std::unique_ptr<gui::ScreenSystem> screen_system_;
    lyra::Playlist playlist_;
};

}  // namespace tolva::orx
