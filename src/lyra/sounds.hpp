// Sound effects played by file name and kept under small handles, the effect and music volumes as
// percentages, and the music helpers the playlist uses; everything goes through the engine's
// application object (its sound manager, music interface and volume operations).
#pragma once

#include <string>

namespace tolva::lyra {

// Starts the sound named by its file name (extension ignored, "/" or "\" between folders); the
// handle it plays under, never 0, or 0 when nothing was started. A sound that cannot be loaded
// stays silent and is logged once per name.
int play_sound(const std::string& name, bool loop = false);
// Stops and forgets a live handle; false for an unknown one.
bool stop_sound(int handle);
void set_sound_instance_volume(int handle, int percent);
void set_sound_instance_volume(int handle, double fraction);

void set_sound_volume(int percent);
void set_music_volume(int percent);

// The music id the file was loaded under (ids count up from 0, failed loads included, so a track
// that cannot play is still told apart); -1 without an application or music interface. `loaded`,
// when given, tells whether the music interface took the file.
int load_music(const std::string& file, bool* loaded = nullptr);
void unload_music(int id);
bool is_music_playing(int id);
// From the start, without looping, the volume rising by `speed` each music update.
void fade_in_music(int id, double speed);
// Fades out and stops once silent.
void fade_out_music(int id, double speed);

// Releases every live sound; the application does so before its sound manager goes away.
void release_all_sounds();

}  // namespace tolva::lyra
