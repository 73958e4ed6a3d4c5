// A sound manager without an audio device: it remembers names and volumes so callers see
// consistent answers, but holds no sound, so GetSoundInstance is always null and nothing plays.
// It is what the application gets until the mixer-backed manager exists, and what that manager
// will fall back to when no device opens.
#pragma once

#include <array>
#include <string>

#include "engine/sound/sound_manager.hpp"

namespace Lyra {

class SilentSoundManager final : public SoundManager {
public:
    bool Initialized() override { return false; }
    int LoadSoundByName(const std::string& name) override;
    // Without a device nothing is loaded; the name is kept and the load counts as done, as the
    // manager does when no device exists.
    bool LoadSound(int id, const std::string& name) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override { mVolume = volume; }
    bool SetBaseVolume(int id, double volume) override;
    bool SetBasePan(int id, int pan) override;
    SoundInstance* GetSoundInstance(int) override { return nullptr; }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return mMasterVolume; }
    void SetMasterVolume(double volume) override { mMasterVolume = volume; }
    void SetCooperativeWindow(platform::WindowId, bool) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }

    double GetVolume() const { return mVolume; }

private:
    struct Slot {
        std::string mName;
        double mBaseVolume = 1.0;
        int mBasePan = 0;
    };
    std::array<Slot, kMaxSoundIds> mSlots;
    double mVolume = 1.0;
    double mMasterVolume = 1.0;
};

}  // namespace Lyra
