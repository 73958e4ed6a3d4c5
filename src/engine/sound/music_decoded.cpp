// Whole-track music over the platform mixer. A sample track is its decoded buffer played as a
// stream voice (so an intro can play once before the loop part); a module is rendered as it plays.
// Decoded tracks go through the music cache, checked against their source on every load.
#include "engine/sound/music_decoded.hpp"

#include <utility>

#include "engine/support/paths.hpp"
#include "engine/sound/music_cache.hpp"
#include "engine/sound/music_streams.hpp"
#include "engine/sound/sound_cache.hpp"
#include "platform/atomic_file.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// The copy holds the samples and a header with the source's path.
constexpr std::size_t kMaxCachedFileBytes = kMaxMusicFrames * 4 + 4096;

}  // namespace

// Loads music into stream voices of the mixer and drives them by song id. Modules are opened here
// and rendered while they play; sample tracks go through LoadCachedSample, which yields a whole
// buffer, and AddSampleTrack, which wraps it in a voice. Both end in AddTrack, and the playback
// methods then look the track up with Find and ignore an unknown id. The track kind decides how
// offset and noLoop are treated, and audible level comes from ApplyVolume, which combines the
// master volume with the track's own.
bool DecodedMusicInterface::LoadMusic(int songId, const std::string& fileName) {
    if (mMixer == nullptr) return false;
    std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxTrackFileBytes);
    if (!bytes) {
        LogMusic(fileName + ": cannot be read");
        return false;
    }
    MusicStreamResult opened = OpenMusicStream(MusicKind::kModule, std::move(*bytes), mMixer->output_rate_hz());
    if (opened.stream == nullptr) {
        LogMusic(fileName + ": " + opened.error);
        return false;
    }
    // The module was opened at the mixer's output rate, so it needs no make_output_stream around
    // it as sample tracks do.
    const platform::VoiceId voice = mMixer->create_stream_voice(std::move(opened.stream));
    if (voice == 0) return false;
    Track track;
    track.mVoice = voice;
    track.mKind = MusicKind::kModule;
    AddTrack(songId, track);
    return true;
}

// The source is read and keyed even when a cached copy exists, because the copy counts only if its
// key matches the source as it is now. What a rejected copy left in pcm does no harm:
// DecodeWholeStream sets the format and clears the bytes before it decodes.
bool DecodedMusicInterface::LoadCachedSample(const std::string& name, platform::PcmBuffer& pcm) {
    const std::string sourcePath = name + ".ogg";
    std::optional<std::string> source = ReadWholeFile(sourcePath, kMaxTrackFileBytes);
    if (!source) {
        LogMusic(sourcePath + ": cannot be read");
        return false;
    }
    const SoundSourceKey sourceKey = KeyOfSource(sourcePath, *source);
    const std::string cachePath = CachedMusicPath(platform::cache_folder(), name);

    if (!cachePath.empty()) {
        if (std::optional<std::string> cached = ReadWholeFile(cachePath, kMaxCachedFileBytes)) {
            SoundSourceKey cachedKey;
            std::string why;
            if (!ReadCachedMusic(*cached, pcm, cachedKey, &why)) {
                LogMusic(cachePath + ": damaged cached copy (" + why + "); decoding the source again");
            } else {
                // ReadCachedMusic has already matched the samples to their hash, so that hash is
                // copied over and the comparison is decided by the fields describing the source.
                SoundSourceKey now = sourceKey;
                now.mPcmHash = cachedKey.mPcmHash;
                if (now == cachedKey) return true;
                LogMusic(cachePath + ": the cached copy is of another source; decoding the source again");
            }
        }
    }

    // The rate argument matters only to modules. Vorbis samples keep the file's own rate, so a
    // cached copy stays usable when the output rate changes. The source bytes are moved away here,
    // which is why the key was taken earlier.
    MusicStreamResult opened = OpenMusicStream(MusicKind::kVorbis, std::move(*source), mMixer->output_rate_hz());
    std::string error = opened.error;
    if (opened.stream == nullptr || !DecodeWholeStream(*opened.stream, pcm, &error)) {
        LogMusic(sourcePath + ": " + error);
        return false;
    }
    // A failed write is only logged, since pcm already holds the decoded track. The folder has to
    // exist before the file is put in it.
    if (!cachePath.empty()) {
        std::string why;
        if (!platform::create_folders(GetFileDir(cachePath, false), &why) ||
            !platform::replace_file(cachePath, BuildCachedMusic(pcm, sourceKey), &why)) {
            LogMusic(cachePath + ": the cached copy cannot be written: " + why);
        }
    }
    return true;
}

// Callers have checked mMixer. Frames before loopStartFrame are the part played once; 0 makes the
// whole buffer the loop.
bool DecodedMusicInterface::AddSampleTrack(int songId, platform::PcmBuffer pcm, std::uint64_t loopStartFrame,
                                           bool loop) {
    auto shared = std::make_shared<const platform::PcmBuffer>(std::move(pcm));
    const platform::VoiceId voice = mMixer->create_stream_voice(platform::make_output_stream(
        platform::PcmBufferStream::make(std::move(shared), loopStartFrame), mMixer->output_rate_hz()));
    if (voice == 0) return false;
    Track track;
    track.mVoice = voice;
    // Samples read from a cached WAVE are marked this way too; the playback methods only ask
    // whether a track is a module.
    track.mKind = MusicKind::kVorbis;
    track.mLoop = loop;
    AddTrack(songId, track);
    return true;
}

bool DecodedMusicInterface::LoadSampleMusic(int songId, const std::string& name, bool loop) {
    if (mMixer == nullptr) return false;
    platform::PcmBuffer pcm;
    if (!LoadCachedSample(name, pcm)) return false;
    return AddSampleTrack(songId, std::move(pcm), 0, loop);
}

bool DecodedMusicInterface::LoadSampleMusicWithIntro(int songId, const std::string& introName,
                                                     const std::string& loopName, bool loop) {
    if (mMixer == nullptr) return false;
    platform::PcmBuffer intro;
    platform::PcmBuffer part;
    if (!LoadCachedSample(introName, intro) || !LoadCachedSample(loopName, part)) return false;
    // Both parts end up in one buffer, which has a single format for all its frames.
    if (!(intro.format == part.format)) {
        LogMusic(introName + ", " + loopName + ": the intro and the loop part differ in rate or channels");
        return false;
    }
    // Counted before the append, while the buffer holds the intro alone. An intro of 2 seconds at
    // 44100 Hz gives 88200, the frame the loop returns to.
    const std::uint64_t introFrames = intro.frames();
    intro.bytes.insert(intro.bytes.end(), part.bytes.begin(), part.bytes.end());
    return AddSampleTrack(songId, std::move(intro), introFrames, loop);
}

// The product is cut to a whole percent on conversion: master 0.5 and track 0.75 give 0.375, taken
// as 37 percent, about -8.64 dB.
void DecodedMusicInterface::ApplyVolume(const Track& track) {
    mMixer->set_volume(track.mVoice, MusicVolumeToHundredthsDb(mMasterVolume * track.mVolume));
}

// Restarts the track at its volume cap and cancels a running fade, whatever state it was in.
void DecodedMusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolume = track->mVolumeCap;
    track->mVolumeStep = 0.0;
    track->mPaused = false;
    mMixer->stop(track->mVoice);
    mMixer->set_position(track->mVoice, 0);
    if (track->mKind == MusicKind::kModule) {
        ApplyVolume(*track);
        // SeekModuleOrder refuses an order outside the song, such as -1, and the module then
        // starts from the position 0 set above.
        mMixer->with_stream(track->mVoice, [offset](platform::PcmStream& stream) { SeekModuleOrder(stream, offset); });
        track->mLoop = !noLoop;
        mMixer->play(track->mVoice, track->mLoop);
    } else {
        mMixer->play(track->mVoice, track->mLoop);
        ApplyVolume(*track);
    }
}

// The volume is not reset, so the fade rises from the current level, which is 0 after StopMusic. A
// track already playing is not rewound, though a module still jumps to offset unless it is -1.
// Sample tracks ignore offset and noLoop.
void DecodedMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolumeStep = speed;
    const bool idle = !mMixer->status(track->mVoice).playing;
    if (idle) track->mPaused = false;
    if (track->mKind == MusicKind::kModule) {
        ApplyVolume(*track);
        if (idle) mMixer->set_position(track->mVoice, 0);
        if (offset != -1) {
            mMixer->with_stream(track->mVoice, [offset](platform::PcmStream& stream) { SeekModuleOrder(stream, offset); });
        }
        track->mLoop = !noLoop;
        mMixer->play(track->mVoice, track->mLoop);  // also sets the loop choice of a playing module
    } else {
        if (idle) {
            mMixer->set_position(track->mVoice, 0);
            mMixer->play(track->mVoice, track->mLoop);
        }
        ApplyVolume(*track);
    }
}

void DecodedMusicInterface::StopMusic(int songId) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    // Leaves a later FadeIn to begin from silence; PlayMusic puts the volume back to the cap.
    track->mVolume = 0.0;
    Stop(*track);
}

void DecodedMusicInterface::StopAllMusic() {
    for (auto& [id, track] : mSongs) StopMusic(id);
}

void DecodedMusicInterface::ResumeMusic(int songId) {
    // Only a paused track resumes; unpausing a stopped one does not start it.
    Track* track = Find(songId);
    if (track == nullptr || !track->mPaused) return;
    track->mPaused = false;
    mMixer->play(track->mVoice, track->mLoop);
}

// Only records the step and the stop choice; nothing is silenced or stopped in this call. Speed is
// passed as a positive number and negated here.
void DecodedMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed) {
    Track* track = Find(songId);
    if (track == nullptr) return;
    track->mVolumeStep = -speed;
    track->mStopWhenFaded = stopWhenFaded;
}

// The value is kept as given, and the limit of 1.0 falls on the product: master 2.0 with a track
// at 0.5 plays at full level.
void DecodedMusicInterface::SetVolume(double volume) {
    mMasterVolume = volume;
    for (auto& [id, track] : mSongs) ApplyVolume(track);
}

}  // namespace Lyra
