// The do-nothing music interface: loads nothing, plays nothing, reports nothing playing.
#include "engine/sound/music_interface.hpp"

namespace Lyra {

// Gives each method an empty body or a false result and keeps no state, so calls have no effect in
// any order and with any song id, and a derived class that leaves a method alone inherits that
// silence.
bool MusicInterface::LoadMusic(int, const std::string&) { return false; }
void MusicInterface::PlayMusic(int, int, bool) {}
void MusicInterface::StopMusic(int) {}
void MusicInterface::PauseMusic(int) {}
void MusicInterface::ResumeMusic(int) {}
void MusicInterface::StopAllMusic() {}
void MusicInterface::UnloadMusic(int) {}
void MusicInterface::UnloadAllMusic() {}
void MusicInterface::PauseAllMusic() {}
void MusicInterface::ResumeAllMusic() {}
void MusicInterface::FadeIn(int, int, double, bool) {}
void MusicInterface::FadeOut(int, bool, double) {}
void MusicInterface::FadeOutAll(bool, double) {}
void MusicInterface::SetSongVolume(int, double) {}
void MusicInterface::SetSongMaxVolume(int, double) {}
// Stays false even right after PlayMusic, so a caller must not wait here for a track to start.
bool MusicInterface::IsPlaying(int) { return false; }
void MusicInterface::SetVolume(double) {}
void MusicInterface::SetMusicAmplify(int, double) {}
void MusicInterface::Update() {}

}  // namespace Lyra
