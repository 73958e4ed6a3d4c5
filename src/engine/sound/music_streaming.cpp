// Streamed music over the platform mixer: each loaded track is one stream voice that owns its
// decoder. Play state lives in the mixer (playing or not); the interface keeps what the mixer does
// not: volume, fade step, cap, the stop-when-faded and loop choices, and whether a pause holds it.
#include "engine/sound/music_streaming.hpp"

#include <algorithm>
#include <cmath>

#include "engine/sound/sound_cache.hpp"

namespace Lyra {

namespace {

// Volumes reach the mixer as whole percents, as the volume slots define them.
double TruncatedPercent(double volume) {
    if (!(volume > 0.0)) return 0.0;
    return static_cast<int>(std::min(volume, 1.0) * 100.0) / 100.0;
}

}  // namespace

bool StreamingMusicInterface::LoadMusic(int songId, const std::string& fileName) {
    if (mMixer == nullptr) return false;
    const MusicKind kind = MusicKindOfName(fileName);
    std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxTrackFileBytes);
    if (!bytes) {
        LogMusic(fileName + ": cannot be read");
        return false;
    }
    MusicStreamResult opened = OpenMusicStream(kind, std::move(*bytes), mMixer->output_rate_hz());
    if (opened.stream == nullptr) {
        LogMusic(fileName + ": " + opened.error);
        return false;
    }
    const int frameBytes = opened.stream->channels() * 2;
    const platform::VoiceId voice =
        mMixer->create_stream_voice(platform::make_output_stream(std::move(opened.stream), mMixer->output_rate_hz()));
    if (voice == 0) {
        LogMusic(fileName + ": no mixer voice for the track");
        return false;
    }
    Track track;
    track.mVoice = voice;
    track.mKind = kind;
    track.mFrameBytes = frameBytes;
    AddTrack(songId, track);
    return true;
}

void StreamingMusicInterface::ApplyVolume(const Track& track) {
    mMixer->set_volume(track.mVoice, MusicVolumeToHundredthsDb(TruncatedPercent(track.mVolume) * mMusicVolume));
}

void StreamingMusicInterface::Start(Track& track, int offset, bool fromFadeIn) {
    Stop(track);
    if (track.mKind == MusicKind::kModule) {
        mMixer->set_position(track.mVoice, 0);
        // A fade-in at -1 starts the module over from its beginning, with the loop choice it had.
        if (!fromFadeIn || offset != -1) {
            const int order = offset & 0xFFFF;
            mMixer->with_stream(track.mVoice, [order](platform::PcmStream& stream) { SeekModuleOrder(stream, order); });
        }
    } else {
        if (offset != -1) mMixer->set_position(track.mVoice, 0);
        if (offset > 0) mMixer->set_position(track.mVoice, static_cast<std::size_t>(offset / track.mFrameBytes));
    }
    mMixer->play(track.mVoice, track.mLoop);
}

void StreamingMusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolume = track->mVolumeCap;
    track->mVolumeStep = 0.0;
    track->mStopWhenFaded = noLoop;
    track->mLoop = !noLoop;
    ApplyVolume(*track);
    Start(*track, offset, false);
}

void StreamingMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolumeStep = speed;
    track->mStopWhenFaded = noLoop;
    if (!(track->mKind == MusicKind::kModule && offset == -1)) track->mLoop = !noLoop;
    ApplyVolume(*track);
    Start(*track, offset, true);
}

void StreamingMusicInterface::StopMusic(int songId) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolume = 0.0;
    Stop(*track);
}

void StreamingMusicInterface::StopAllMusic() {
    for (auto& [id, track] : mSongs) {
        track.mVolume = 0.0;
        Stop(track);
    }
}

void StreamingMusicInterface::ResumeMusic(int songId) {
    // Resuming carries on from where the track is, stopped or paused.
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mPaused = false;
    mMixer->play(track->mVoice, track->mLoop);
}

void StreamingMusicInterface::PauseAllMusic() {
    for (auto& [id, track] : mSongs) PauseMusic(id);
}

void StreamingMusicInterface::ResumeAllMusic() {
    for (auto& [id, track] : mSongs) {
        if (track.mPaused) ResumeMusic(id);
    }
}

void StreamingMusicInterface::UnloadMusic(int songId) {
    StopMusic(songId);
    const auto found = mSongs.find(songId);
    if (found == mSongs.end()) return;
    mMixer->destroy_voice(found->second.mVoice);
    mSongs.erase(found);
}

void StreamingMusicInterface::UnloadAllMusic() {
    StopAllMusic();
    for (auto& [id, track] : mSongs) mMixer->destroy_voice(track.mVoice);
    mSongs.clear();
}

void StreamingMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    // A silent track has nothing to fade, but the stop choice is still recorded.
    if (track->mVolume != 0.0) track->mVolumeStep = -speed;
    track->mStopWhenFaded = stopWhenFaded;
}

void StreamingMusicInterface::SetSongMaxVolume(int songId, double maxVolume) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolumeCap = maxVolume;
    track->mVolume = std::min(track->mVolume, maxVolume);
    ApplyVolume(*track);
}

void StreamingMusicInterface::SetVolume(double volume) {
    // One music volume over every track, modules and streams alike.
    mMusicVolume = TruncatedPercent(volume);
    for (auto& [id, track] : mSongs) ApplyVolume(track);
}

void StreamingMusicInterface::SetMusicAmplify(int songId, double amplification) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    const int percent = static_cast<int>(amplification * 100.0);
    mMixer->with_stream(track->mVoice, [percent](platform::PcmStream& stream) { SetModuleAmplify(stream, percent); });
}

}  // namespace Lyra
