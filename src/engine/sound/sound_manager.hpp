// The sound-effect interfaces the application object and the resources talk to: a manager of
// sound ids and the playing instances it hands out. DSoundManager (dsound_manager.hpp) is the one
// over the platform's mixer, with sound file loading and the decoded-sound cache.
#pragma once

#include <string>

#include "platform/messages.hpp"

namespace Lyra {

// One playing copy of a loaded sound. Volumes run 0.0 to 1.0; pans are in the mixer's units.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

// The table of sound ids (0..255) with their loaded sounds and the instances playing them.
class SoundManager {
public:
    static constexpr int kMaxSoundIds = 256;

    virtual ~SoundManager() = default;
    virtual bool Initialized() = 0;
    // The id that holds the named sound, loading it into a free id when none does; -1 on failure.
    virtual int LoadSoundByName(const std::string& name) = 0;
    virtual bool LoadSound(int id, const std::string& name) = 0;
    virtual void ReleaseSound(int id) = 0;
    // The sound-effect volume, applied to every playing instance.
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(int id, double volume) = 0;
    virtual bool SetBasePan(int id, int pan) = 0;
    // A new instance of the id's sound, owned by the manager; null when the id holds none.
    virtual SoundInstance* GetSoundInstance(int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void SetCooperativeWindow(platform::WindowId window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
};

}  // namespace Lyra
