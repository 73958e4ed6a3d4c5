// The player's own files (profiles, saved games, statistics, best results, user settings) as a
// demo sees them: read through the application's whole-file read, so that a recording keeps each
// answer and a playback is given the recorded one instead of what this folder holds; and left
// unwritten while a demo plays, so that a replayed run never replaces the player's progress.
#pragma once

#include <string>

namespace tolva::lyra {

// The file's bytes. False when it cannot be read, or, in a playback, when it could not be read
// while the demo was recorded.
bool read_player_file(const std::string& path, std::string& bytes);
// The file's bytes as the disk holds them now, whatever a demo recorded or plays back.
bool read_file_as_it_is(const std::string& path, std::string& bytes);

// Whether the file is there; in a playback, whether it was there when the demo was recorded.
bool player_file_exists(const std::string& path);

// True while a demo plays back. The replayed run's saves were made when it was recorded; its
// writers then write nothing, since the recording's progress would replace the player's own.
bool demo_plays_back();

}  // namespace tolva::lyra
