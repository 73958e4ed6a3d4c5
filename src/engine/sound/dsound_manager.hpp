// The sound manager over the platform's mixer: 256 sound ids, each holding one decoded sound with
// its name, base volume and base pan, and up to 32 playing instances, each a mixer voice over the
// id's shared PCM with its own volume, pan and pitch. Without an audio device every call still
// answers and nothing plays. Loading and the decoded-sound cache are in dsound_loading.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sound/sound_files.hpp"
#include "engine/sound/sound_manager.hpp"
#include "platform/audio_mixer.hpp"

namespace Lyra {

class DSoundManager;

class DSoundInstance final : public SoundInstance {
public:
    // A new voice over `source` (null: an instance that accepts every call and plays nothing).
    DSoundInstance(DSoundManager* manager, std::shared_ptr<const platform::PcmBuffer> source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    // Sets the frequency to the sound's own times 2^(semitones / 12), from the sound's own each
    // time, clamped to 100..100000 Hz.
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override { return mVolume; }

    // The volume from base volume x volume x the manager's volume, given to the voice.
    void ApplyVolume();
    platform::VoiceId GetVoice() const { return mVoice; }

private:
    void ApplyPan();

    DSoundManager* mManager;
    platform::AudioMixer* mMixer = nullptr;
    platform::VoiceId mVoice = 0;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    int mPan = 0;
    double mBaseVolume = 1.0;
    double mVolume = 1.0;
    int mBaseFrequency = 44100;

    // StopAllSounds keeps the auto-release mark that Stop clears.
    friend class DSoundManager;
};

class DSoundManager final : public SoundManager {
public:
    static constexpr int kMaxInstances = 32;
    // Finished instances are swept at most this often.
    static constexpr std::uint32_t kSweepIntervalMs = 1000;

    // `device` may be null (no audio device): then sounds are silent, as the log says once. The
    // flag lets ".mp3" sound effects be decoded.
    DSoundManager(platform::AudioDevice* device, bool useMp3Decoder);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override { return mMixer != nullptr; }
    int LoadSoundByName(const std::string& name) override;
    bool LoadSound(int id, const std::string& name) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int id, double volume) override;
    bool SetBasePan(int id, int pan) override;
    SoundInstance* GetSoundInstance(int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    // The mixer's master gain, 0.0..1.0.
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    // Our mixer plays whatever window has the focus, so there is nothing to bind.
    void SetCooperativeWindow(platform::WindowId window, bool windowed) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // Attenuation in hundredths of a decibel of a volume 0.0..1.0, on a curve that sounds even:
    // 1.0 is 0, 0.5 is -605, and below about 0.0434 it is -10000 (silence).
    static int VolumeToDB(double volume);

    // The loaders; each fills the id's sound, records its data size and says whether it worked.
    bool LoadWaveFile(int id, const std::string& path);
    bool LoadMp3File(int id, const std::string& path);
    bool LoadOggFile(int id, const std::string& path);
    bool LoadAuFile(int id, const std::string& path);
    // Writes the id's PCM as the cached copy of `sourcePath`; the copy replaces any old one whole.
    bool WriteCachedSound(int id, const std::string& cachePath, const std::string& sourcePath);

    double GetVolume() const { return mVolume; }
    platform::AudioMixer* GetMixer() const { return mMixer; }
    // Where cached copies go: the per-user cache folder unless set (with a trailing '/').
    void SetCacheFolder(const std::string& folder) { mCacheFolder = folder; }
    const std::string& GetCacheFolder() const { return mCacheFolder; }
    std::string GetSoundName(int id) const;
    int GetDataSize(int id) const;
    std::shared_ptr<const platform::PcmBuffer> GetSoundBuffer(int id) const;

private:
    struct Sound {
        std::shared_ptr<const platform::PcmBuffer> mBuffer;
        std::string mName;
        int mDataSize = 0;
        double mBaseVolume = 1.0;
        int mBasePan = 0;
        // The key of the file the buffer was decoded from, for the cache writer.
        SoundSourceKey mSourceKey;
    };

    static bool IsValidId(int id) { return id >= 0 && id < kMaxSoundIds; }
    int FindFreePlace();
    void SweepReleasedInstances();
    // Reads and decodes a source file into the id; false when it is missing or fails to decode.
    bool LoadDecoded(int id, const std::string& path, SoundDecodeResult (*decode)(const std::uint8_t*, std::size_t));
    // The cached copy, only when it names one of the name's sources and that source is unchanged.
    bool LoadCachedSound(int id, const std::string& cachePath, const std::string& name);

    platform::AudioMixer* mMixer;
    bool mUseMp3Decoder;
    std::array<Sound, kMaxSoundIds> mSounds;
    std::array<std::unique_ptr<DSoundInstance>, kMaxInstances> mInstances;
    double mVolume = 1.0;
    double mMasterVolume = 1.0;  // kept when there is no mixer
    std::uint32_t mLastSweepTime = 0;
    std::string mCacheFolder;

    friend class DSoundInstance;
};

}  // namespace Lyra
