// Sound effects by id, the music and effect volumes, and counted muting, so that focus loss,
// minimising, demo fast-forwarding and the game can each mute on their own. Without a sound
// manager or music interface only the values are stored. Also the clipboard, through the desktop.
#include "engine/app/lyra_app_base.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"

namespace Lyra {

void LyraAppBase::PlaySound(int id) {
    if (mSoundManager == nullptr) return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(id)) instance->Play(false, true);
}

void LyraAppBase::PlaySoundPanned(int id, int pan) {
    if (mSoundManager == nullptr) return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(id)) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double LyraAppBase::GetMasterVolume() {
    // Without a manager the mixer is at full strength.
    return mSoundManager != nullptr ? mSoundManager->GetMasterVolume() : 1.0;
}

double LyraAppBase::GetMusicVolume() { return mMusicVolume; }

double LyraAppBase::GetSfxVolume() { return mSfxVolume; }

bool LyraAppBase::IsMuted() { return mMuteCount > 0; }

void LyraAppBase::SetMasterVolume(double volume) {
    if (mSoundManager != nullptr) mSoundManager->SetMasterVolume(volume);
}

void LyraAppBase::SetMusicVolume(double volume) {
    mMusicVolume = volume;
    if (mMusicInterface != nullptr) mMusicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void LyraAppBase::SetSfxVolume(double volume) {
    mSfxVolume = volume;
    if (mSoundManager != nullptr) mSoundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

void LyraAppBase::Mute(bool automatic) {
    ++mMuteCount;
    if (automatic) ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void LyraAppBase::Unmute(bool automatic) {
    if (mMuteCount > 0) {
        --mMuteCount;
        // An automatic unmute never eats into the user's own muting.
        if (automatic && mAutoMuteCount > 0) --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void LyraAppBase::CopyToClipboard(const std::string& text) {
    // A played demo must not change what the user has on the clipboard.
    if (mPlayingDemo || mWindowSystem == nullptr) return;
    mWindowSystem->set_clipboard_text(text);
}

std::string LyraAppBase::GetClipboardText() {
    std::string text;
    // During playback the clipboard of this run is never read: the demo's recorded text stands in.
    if (!mPlayingDemo && mWindowSystem != nullptr) text = mWindowSystem->clipboard_text();
    SyncDemoString(text);
    return text;
}

}  // namespace Lyra
