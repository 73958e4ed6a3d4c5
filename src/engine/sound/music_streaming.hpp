// The music interface that plays tracks as streams through the platform's mixer: tracker modules
// rendered by libopenmpt, and WAVE, Ogg Vorbis and MP3 files decoded as they play. Each track keeps
// a volume under its cap, stepped by a fade once per update; one music volume scales every track.
#pragma once

#include <string>

#include "engine/sound/mixer_music.hpp"

namespace Lyra {

class StreamingMusicInterface : public MixerMusic {
public:
    using MixerMusic::MixerMusic;

    bool LoadMusic(int songId, const std::string& fileName) override;
    // The offset of a module is an order (its low 16 bits); of a stream, a byte position in its
    // decoded 16-bit samples, -1 meaning "carry on from where it is".
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplification) override;

private:
    void ApplyVolume(const Track& track) override;
    // Places the track as the offset says and starts it (module or stream rules).
    void Start(Track& track, int offset, bool fromFadeIn);

    double mMusicVolume = 1.0;
};

}  // namespace Lyra
