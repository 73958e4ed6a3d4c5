// The music interface the application owns: tracks under caller-chosen song ids, played, faded
// and stopped, with fades stepped once per engine update. This base class is the do-nothing
// interface used when the application asks for no music; StreamingMusicInterface and
// DecodedMusicInterface play through the platform's mixer.
#pragma once

#include <string>

namespace Lyra {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int songId, const std::string& fileName);
    virtual void PlayMusic(int songId, int offset, bool noLoop);
    virtual void StopMusic(int songId);
    virtual void PauseMusic(int songId);
    virtual void ResumeMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int songId, int offset, double speed, bool noLoop);
    virtual void FadeOut(int songId, bool stopWhenFaded, double speed);
    virtual void FadeOutAll(bool stopWhenFaded, double speed);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongMaxVolume(int songId, double maxVolume);
    virtual bool IsPlaying(int songId);
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(int songId, double amplification);
    // Advances the fades; the application calls it once per update.
    virtual void Update();
};

}  // namespace Lyra
