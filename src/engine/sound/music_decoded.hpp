// The music interface that plays whole decoded tracks: tracker modules rendered by libopenmpt, and
// sample tracks decoded once from Ogg Vorbis into WAVE files under the cache folder, optionally an
// intro followed by a looping part. One master volume scales every track's own volume.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sound/mixer_music.hpp"

namespace Lyra {

class DecodedMusicInterface : public MixerMusic {
public:
    using MixerMusic::MixerMusic;

    // Loads a tracker module.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // A module starts at the order `offset`; a sample track always from its start, looping as
    // it was loaded.
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void SetVolume(double volume) override;

    // An intro played once, then the loop part (repeating when `loop`); both are names without
    // extension of ".ogg" files, decoded through the cache. False when either cannot be had or
    // their rates or channel counts differ.
    virtual bool LoadSampleMusicWithIntro(int songId, const std::string& introName, const std::string& loopName,
                                          bool loop);
    // A sample track from name + ".ogg", decoded through the cache.
    virtual bool LoadSampleMusic(int songId, const std::string& name, bool loop);

private:
    void ApplyVolume(const Track& track) override;
    // The decoded samples of name + ".ogg": a valid cached copy, or a fresh decode written to the
    // cache (a copy that cannot be written leaves the load successful).
    bool LoadCachedSample(const std::string& name, platform::PcmBuffer& pcm);
    bool AddSampleTrack(int songId, platform::PcmBuffer pcm, std::uint64_t loopStartFrame, bool loop);

    double mMasterVolume = 1.0;
};

}  // namespace Lyra
