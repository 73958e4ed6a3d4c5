// The player's five settings of the options screen (full screen, 3D acceleration, image cursors,
// sound and music volume), read from the user configuration. Volumes are heard as soon as they
// are set; the switches take effect and everything is stored only on apply.
#pragma once

namespace tolva::orx {

namespace gui {
class ScreenSystem;
}

class UserOptions {
public:
    // Reads the stored values and applies the two volumes at once.
    explicit UserOptions(gui::ScreenSystem* system);

    bool full_screen() const { return full_screen_; }
    void set_full_screen(bool on) { full_screen_ = on; }
    bool acceleration_3d() const { return acceleration_3d_; }
    void set_acceleration_3d(bool on) { acceleration_3d_ = on; }
    bool custom_cursors() const { return custom_cursors_; }
    void set_custom_cursors(bool on) { custom_cursors_ = on; }

    // Percent; heard at once, stored only by apply.
    int sound_volume() const { return sound_volume_; }
    void set_sound_volume(int percent);
    int music_volume() const { return music_volume_; }
    void set_music_volume(int percent);

    // Switches the screen mode when full screen or 3D differ from what is stored, switches the
    // image cursors, then stores all five values in the user configuration (written at exit).
    void apply();

private:
    gui::ScreenSystem* system_;
    bool full_screen_;
    bool acceleration_3d_;
    bool custom_cursors_;
    int sound_volume_;
    int music_volume_;
};

}  // namespace tolva::orx
