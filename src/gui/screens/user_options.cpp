// The user options: the stored settings, the volumes applied as they change, and apply.
#include "gui/screens/user_options.hpp"

#include "gui/flow/screen_system.hpp"
#include "gui/support/game_settings.hpp"
#include "lyra/sounds.hpp"

namespace tolva::orx {

// Holds a working copy of five settings between the stored configuration and the screen. Changes
// go to the copy, and apply() writes it back; the volume setters also pass their value straight to
// the sound library. Dropping the object without apply() leaves the configuration untouched, but a
// changed volume stays audible.
UserOptions::UserOptions(gui::ScreenSystem* system)
    : system_(system),
      full_screen_(g_full_screen.get()),
      acceleration_3d_(g_acceleration_3d.get()),
      custom_cursors_(g_custom_cursors.get()),
      sound_volume_(g_sound_volume.get()),
      music_volume_(g_music_volume.get()) {
    lyra::set_sound_volume(sound_volume_);
    lyra::set_music_volume(music_volume_);
}

void UserOptions::set_sound_volume(int percent) {
    sound_volume_ = percent;
    lyra::set_sound_volume(percent);
}

void UserOptions::set_music_volume(int percent) {
    music_volume_ = percent;
    lyra::set_music_volume(percent);
}

void UserOptions::apply() {
    // Must run before the values are stored: afterwards both sides would be equal and the mode
    // would never switch.
    if (full_screen_ != g_full_screen.get() || acceleration_3d_ != g_acceleration_3d.get()) {
        system_->switch_screen_mode(!full_screen_, acceleration_3d_);
    }
    system_->set_custom_cursors(custom_cursors_);
    g_full_screen.set(full_screen_);
    g_acceleration_3d.set(acceleration_3d_);
    g_custom_cursors.set(custom_cursors_);
    g_sound_volume.set(sound_volume_);
    g_music_volume.set(music_volume_);
}

}  // namespace tolva::orx
