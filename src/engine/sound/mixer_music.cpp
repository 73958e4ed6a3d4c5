/*
 * Keeps a map from song id to track and drives each track's mixer voice through it. Fades are only
 * recorded when asked for; Update, called repeatedly, moves the volumes and hands them to the
 * voices through the derived class's ApplyVolume. Once a track is found the mixer is used without
 * a null check, so the map must stay empty when there is no device.
 */
#include "engine/sound/mixer_music.hpp"

#include <mutex>
#include <set>

#include "engine/support/debug_trace.hpp"
#include "platform/codepage.hpp"

namespace Lyra {

MixerMusic::MixerMusic(platform::AudioDevice* device) : mMixer(device != nullptr ? &device->mixer() : nullptr) {
    if (mMixer == nullptr) LogMusic("no audio device; music is silent");
}

// The device must outlive this object, because the voices are destroyed through its mixer here.
MixerMusic::~MixerMusic() {
    if (mMixer != nullptr) {
        for (auto& [id, track] : mSongs) mMixer->destroy_voice(track.mVoice);
    }
}

void MixerMusic::LogMusic(const std::string& what) {
    // A track that cannot be read is tried at every round of the playlist: the log hears of it once.
    static std::mutex guard;
    static std::set<std::string> said;
    {
        // The set is shared by all instances, hence the lock; it is released before the line is
        // written out.
        const std::lock_guard<std::mutex> hold(guard);
        if (!said.insert(what).second) return;
    }
    OutputDebugFormat(L"Music: %ls\n", platform::utf8_to_wide(what).c_str());
}

MixerMusic::Track* MixerMusic::Find(int songId) {
    const auto found = mSongs.find(songId);
    return found != mSongs.end() ? &found->second : nullptr;
}

void MixerMusic::AddTrack(int songId, const Track& track) {
    if (Find(songId) != nullptr) {
        mMixer->destroy_voice(track.mVoice);
        return;
    }
    mSongs.emplace(songId, track);
}

void MixerMusic::Stop(Track& track) {
    mMixer->stop(track.mVoice);
    track.mPaused = false;
}

void MixerMusic::PauseMusic(int songId) {
    Track* track = Find(songId);
    if (track == nullptr || !mMixer->status(track->mVoice).playing) return;
    mMixer->stop(track->mVoice);
    track->mPaused = true;
}

void MixerMusic::FadeOutAll(bool stopWhenFaded, double speed) {
    for (auto& [id, track] : mSongs) {
        // Replaces any fade under way. A speed of 0 ends it, since -0.0 compares equal to 0.0 in
        // Update.
        track.mVolumeStep = -speed;
        track.mStopWhenFaded = stopWhenFaded;
    }
}

void MixerMusic::SetSongVolume(int songId, double volume) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    // A running fade is not cancelled; it goes on from this volume.
    track->mVolume = volume;
    ApplyVolume(*track);
}

bool MixerMusic::IsPlaying(int songId) {
    Track* track = Find(songId);
    return track != nullptr && mMixer->status(track->mVoice).playing;
}

void MixerMusic::Update() {
    for (auto& [id, track] : mSongs) {
        if (track.mVolumeStep == 0.0) continue;
        // The step is per call, not per second: from 0.5 at speed 0.25 the volume goes 0.25, 0.0,
        // and the third call stops the track.
        track.mVolume += track.mVolumeStep;
        if (track.mVolume > track.mVolumeCap) {
            track.mVolume = track.mVolumeCap;
            track.mVolumeStep = 0.0;
        } else if (track.mVolume < 0.0) {
            // A fade that lands exactly on 0.0 ends one update later, here.
            track.mVolume = 0.0;
            track.mVolumeStep = 0.0;
            if (track.mStopWhenFaded) Stop(track);
        }
        ApplyVolume(track);
    }
}

double MixerMusic::GetSongVolume(int songId) const {
    const auto found = mSongs.find(songId);
    return found != mSongs.end() ? found->second.mVolume : 0.0;
}

}  // namespace Lyra
