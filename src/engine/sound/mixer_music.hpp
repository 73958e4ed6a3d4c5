// What both music interfaces over the platform mixer share: one stream voice per loaded track,
// the track's volume under its cap stepped by a fade once per update, and the stop-when-faded,
// loop and pause choices the mixer does not keep. How a track starts, resumes and maps its volume
// onto the mixer is each interface's own.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/sound/music_interface.hpp"
#include "engine/sound/music_streams.hpp"
#include "platform/audio_mixer.hpp"

namespace Lyra {

class MixerMusic : public MusicInterface {
public:
    // Track files are read whole into memory; anything larger is no music of ours.
    static constexpr std::size_t kMaxTrackFileBytes = 256u << 20;

    // Without a device (null) every track fails to load and nothing plays; a log line says so.
    explicit MixerMusic(platform::AudioDevice* device);
    // The voices own the decoders and the file bytes; destroying them frees both.
    ~MixerMusic() override;
    MixerMusic(const MixerMusic&) = delete;
    MixerMusic& operator=(const MixerMusic&) = delete;

    void PauseMusic(int songId) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    // Steps every running fade; a fade out that passes 0 stops the track when it was asked to.
    void Update() override;

    // A loaded track's current volume, 0.0 for an unknown id.
    double GetSongVolume(int songId) const;

protected:
    struct Track {
        platform::VoiceId mVoice = 0;
        MusicKind mKind = MusicKind::kModule;
        int mFrameBytes = 4;  // of the decoded samples a stream offset counts in
        double mVolume = 0.0;
        double mVolumeStep = 0.0;  // 0 when no fade runs
        double mVolumeCap = 1.0;
        bool mStopWhenFaded = false;
        bool mLoop = false;
        bool mPaused = false;
    };

    static void LogMusic(const std::string& what);
    Track* Find(int songId);
    // Keeps `track` (with its voice) under the id; an id that has a track keeps it, and the new
    // voice is destroyed rather than left playing nowhere.
    void AddTrack(int songId, const Track& track);
    // Stops the track's voice and clears its pause.
    void Stop(Track& track);
    virtual void ApplyVolume(const Track& track) = 0;

    platform::AudioMixer* mMixer;
    std::map<int, Track> mSongs;
};

}  // namespace Lyra
