// The music interface that plays whole decoded tracks: tracker modules rendered by libopenmpt, and
// sample tracks decoded once from Ogg Vorbis into WAVE files under the cache folder, optionally an
// intro followed by a looping part. One master volume scales every track's own volume.
#pragma once

#include <map>
#include <string>

#include "engine/sound/music_interface.hpp"
#include "platform/audio_mixer.hpp"

namespace Lyra {

class DecodedMusicInterface : public MusicInterface {
public:
    // Without a device (null) every track fails to load and nothing plays; a log line says so.
    explicit DecodedMusicInterface(platform::AudioDevice* device);
    ~DecodedMusicInterface() override;
    DecodedMusicInterface(const DecodedMusicInterface&) = delete;
    DecodedMusicInterface& operator=(const DecodedMusicInterface&) = delete;

    // Loads a tracker module.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // A module starts at the order `offset`; a sample track always from its start, looping as
    // it was loaded.
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // An intro played once, then the loop part (repeating when `loop`); both are names without
    // extension of ".ogg" files, decoded through the cache. False when either cannot be had or
    // their rates or channel counts differ.
    virtual bool LoadSampleMusicWithIntro(int songId, const std::string& introName, const std::string& loopName,
                                          bool loop);
    // A sample track from name + ".ogg", decoded through the cache.
    virtual bool LoadSampleMusic(int songId, const std::string& name, bool loop);

    double GetSongVolume(int songId) const;

private:
    struct Track {
        platform::VoiceId mVoice = 0;
        bool mIsModule = false;
        double mVolume = 0.0;
        double mVolumeStep = 0.0;
        double mVolumeCap = 1.0;
        bool mStopWhenFaded = false;
        bool mLoop = false;  // whether it repeats: a sample track's from its load, a module's from its start
        bool mPaused = false;
    };

    Track* Find(int songId);
    void ApplyVolume(const Track& track);
    // The decoded samples of name + ".ogg": a valid cached copy, or a fresh decode written to the
    // cache (a copy that cannot be written leaves the load successful).
    bool LoadCachedSample(const std::string& name, platform::PcmBuffer& pcm);
    bool AddSampleTrack(int songId, platform::PcmBuffer pcm, std::uint64_t loopStartFrame, bool loop);

    platform::AudioMixer* mMixer;
    std::map<int, Track> mSongs;
    double mMasterVolume = 1.0;
};

}  // namespace Lyra
