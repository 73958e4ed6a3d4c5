// The sound ids, the 32 instance places with their once-a-second sweep, volumes and pitch. A
// voice is made per instance over the id's PCM, which the voices share, so playing never copies
// samples and a sound released while an instance still plays stays alive until that voice goes.
#include "engine/sound/dsound_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/support/debug_trace.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

constexpr double kSemitoneRatio = 1.0594630943592953;  // the twelfth root of 2
// Attenuations below this are heard as nothing and become silence.
constexpr int kAudibleFloorHundredthsDb = -2000;

}  // namespace

// ---- DSoundInstance ----

DSoundInstance::DSoundInstance(DSoundManager* manager, std::shared_ptr<const platform::PcmBuffer> source)
    : mManager(manager) {
    if (source != nullptr && manager->mMixer != nullptr) {
        mVoice = manager->mMixer->create_voice(source);
        if (mVoice != 0) {
            mMixer = manager->mMixer;
            mBaseFrequency = mMixer->frequency(mVoice);
        } else {
            // The mixer is full or cannot play the format: this instance stays silent rather than
            // ending the game.
            OutputDebugFormat(L"Sound: no mixer voice for a sound instance; it stays silent\n");
        }
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() {
    if (mMixer != nullptr) mMixer->destroy_voice(mVoice);
}

void DSoundInstance::Release() {
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume) {
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan) {
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double semitones) {
    if (mMixer == nullptr) return;
    double frequency = mBaseFrequency * std::pow(kSemitoneRatio, semitones);
    // NaN fails both tests and would reach the integer conversion: it is taken as the floor.
    if (!(frequency >= platform::kMinVoiceFrequencyHz)) frequency = platform::kMinVoiceFrequencyHz;
    if (frequency > platform::kMaxVoiceFrequencyHz) frequency = platform::kMaxVoiceFrequencyHz;
    mMixer->set_frequency(mVoice, static_cast<int>(frequency));
}

void DSoundInstance::SetVolume(double volume) {
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan) {
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease) {
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (mMixer == nullptr) return false;
    return mMixer->play(mVoice, looping);
}

void DSoundInstance::Stop() {
    if (mMixer == nullptr) return;
    mMixer->stop(mVoice);
    mMixer->set_position(mVoice, 0);
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying() {
    if (!mHasPlayed || mMixer == nullptr) return false;
    return mMixer->status(mVoice).playing;
}

bool DSoundInstance::IsReleased() {
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying()) Release();
    return mReleased;
}

void DSoundInstance::ApplyVolume() {
    if (mMixer == nullptr) return;
    mMixer->set_volume(mVoice, DSoundManager::VolumeToDB(mBaseVolume * mVolume * mManager->mVolume));
}

void DSoundInstance::ApplyPan() {
    if (mMixer == nullptr) return;
    // Widened first: two pans near the int limits must not overflow on the way to the clamp.
    const long long pan = static_cast<long long>(mBasePan) + mPan;
    mMixer->set_pan(mVoice, static_cast<int>(std::clamp<long long>(pan, platform::kPanFullLeft, platform::kPanFullRight)));
}

// ---- DSoundManager ----

DSoundManager::DSoundManager(platform::AudioDevice* device, bool useMp3Decoder)
    : mMixer(device != nullptr ? &device->mixer() : nullptr),
      mUseMp3Decoder(useMp3Decoder),
      mCacheFolder(platform::cache_folder()) {
    if (device == nullptr) {
        OutputDebugFormat(L"Sound: no audio device; sound effects are silent\n");
    } else {
        OutputDebugFormat(L"Sound: %ls\n", platform::utf8_to_wide(device->description()).c_str());
    }
}

DSoundManager::~DSoundManager() {
    ReleaseChannels();
    ReleaseSounds();
}

int DSoundManager::VolumeToDB(double volume) {
    // Out of range (and NaN) would leave the logarithm's domain or the int's range.
    if (!(volume > 0.0)) return platform::kSilentHundredthsDb;
    if (volume >= 1.0) return platform::kFullHundredthsDb;
    const int attenuation = static_cast<int>((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return attenuation < kAudibleFloorHundredthsDb ? platform::kSilentHundredthsDb : attenuation;
}

int DSoundManager::LoadSoundByName(const std::string& name) {
    for (int id = 0; id < kMaxSoundIds; ++id) {
        if (!name.empty() && mSounds[id].mName == name) return id;
    }
    // Only the highest free id is tried.
    for (int id = kMaxSoundIds - 1; id >= 0; --id) {
        if (mSounds[id].mBuffer == nullptr) return LoadSound(id, name) ? id : -1;
    }
    return -1;
}

void DSoundManager::ReleaseSound(int id) {
    if (!IsValidId(id)) return;
    mSounds[id].mBuffer.reset();
    mSounds[id].mDataSize = 0;
    mSounds[id].mName.clear();
}

void DSoundManager::SetVolume(double volume) {
    mVolume = volume;
    for (auto& instance : mInstances) {
        if (instance != nullptr) instance->ApplyVolume();
    }
}

bool DSoundManager::SetBaseVolume(int id, double volume) {
    if (!IsValidId(id)) return false;
    mSounds[id].mBaseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan) {
    if (!IsValidId(id)) return false;
    mSounds[id].mBasePan = pan;
    return true;
}

void DSoundManager::SweepReleasedInstances() {
    for (auto& instance : mInstances) {
        if (instance != nullptr && instance->IsReleased()) instance.reset();
    }
}

int DSoundManager::FindFreePlace() {
    const std::uint32_t now = platform::clock().now_ms();
    if (now - mLastSweepTime > kSweepIntervalMs) {
        SweepReleasedInstances();
        mLastSweepTime = now;
    }
    for (int place = 0; place < kMaxInstances; ++place) {
        if (mInstances[place] == nullptr) return place;
        if (mInstances[place]->IsReleased()) {
            mInstances[place].reset();
            return place;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(int id) {
    if (!IsValidId(id)) return nullptr;
    const int place = FindFreePlace();
    if (place < 0) return nullptr;
    const Sound& sound = mSounds[id];
    if (mMixer != nullptr && sound.mBuffer == nullptr) return nullptr;
    mInstances[place] = std::make_unique<DSoundInstance>(this, sound.mBuffer);
    DSoundInstance* instance = mInstances[place].get();
    instance->SetBasePan(sound.mBasePan);
    instance->SetBaseVolume(sound.mBaseVolume);
    return instance;
}

void DSoundManager::ReleaseSounds() {
    for (Sound& sound : mSounds) {
        sound.mBuffer.reset();
        sound.mDataSize = 0;
    }
}

void DSoundManager::ReleaseChannels() {
    for (auto& instance : mInstances) instance.reset();
}

double DSoundManager::GetMasterVolume() { return mMixer != nullptr ? mMixer->master_gain() : mMasterVolume; }

void DSoundManager::SetMasterVolume(double volume) {
    mMasterVolume = std::clamp(volume, 0.0, 1.0);
    if (mMixer != nullptr) mMixer->set_master_gain(volume);
}

void DSoundManager::SetCooperativeWindow(platform::WindowId, bool) {}

void DSoundManager::StopAllSounds() {
    for (auto& instance : mInstances) {
        if (instance == nullptr) continue;
        // Stop clears the auto-release mark, which must survive so the instance is still swept.
        const bool autoRelease = instance->mAutoRelease;
        instance->Stop();
        instance->mAutoRelease = autoRelease;
    }
}

int DSoundManager::GetFreeSoundId() {
    for (int id = 0; id < kMaxSoundIds; ++id) {
        if (mSounds[id].mBuffer == nullptr) return id;
    }
    return -1;
}

int DSoundManager::GetNumSounds() {
    return static_cast<int>(std::count_if(mSounds.begin(), mSounds.end(), [](const Sound& s) { return s.mBuffer != nullptr; }));
}

std::string DSoundManager::GetSoundName(int id) const { return IsValidId(id) ? mSounds[id].mName : std::string(); }

int DSoundManager::GetDataSize(int id) const { return IsValidId(id) ? mSounds[id].mDataSize : 0; }

std::shared_ptr<const platform::PcmBuffer> DSoundManager::GetSoundBuffer(int id) const {
    return IsValidId(id) ? mSounds[id].mBuffer : nullptr;
}

}  // namespace Lyra
