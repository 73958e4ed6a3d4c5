// The music interface that plays tracks as streams through the platform's mixer: tracker modules
// rendered by libopenmpt, and WAVE, Ogg Vorbis and MP3 files decoded as they play. Each track keeps
// a volume under its cap, stepped by a fade once per update; one music volume scales every track.
#pragma once

#include <map>
#include <string>

#include "engine/sound/music_interface.hpp"
#include "engine/sound/music_streams.hpp"
#include "platform/audio_mixer.hpp"

namespace Lyra {

class StreamingMusicInterface : public MusicInterface {
public:
    // Without a device (null) every track fails to load and nothing plays; a log line says so.
    explicit StreamingMusicInterface(platform::AudioDevice* device);
    ~StreamingMusicInterface() override;
    StreamingMusicInterface(const StreamingMusicInterface&) = delete;
    StreamingMusicInterface& operator=(const StreamingMusicInterface&) = delete;

    bool LoadMusic(int songId, const std::string& fileName) override;
    // The offset of a module is an order (its low 16 bits); of a stream, a byte position in its
    // decoded 16-bit samples, -1 meaning "carry on from where it is".
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplification) override;
    void Update() override;

    // A loaded track's current volume, 0.0 for an unknown id.
    double GetSongVolume(int songId) const;

private:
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

    Track* Find(int songId);
    void ApplyVolume(const Track& track);
    void Stop(Track& track);
    // Places the track as the offset says and starts it (module or stream rules).
    void Start(Track& track, int offset, bool fromFadeIn);

    platform::AudioMixer* mMixer;
    std::map<int, Track> mSongs;
    double mMusicVolume = 1.0;
};

}  // namespace Lyra
