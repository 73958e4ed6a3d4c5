// The silent manager's bookkeeping of names and base values.
#include "engine/sound/silent_sound_manager.hpp"

namespace Lyra {

namespace {
bool IsValidId(int id) { return id >= 0 && id < SoundManager::kMaxSoundIds; }
}  // namespace

int SilentSoundManager::LoadSoundByName(const std::string& name) {
    for (int id = 0; id < kMaxSoundIds; ++id) {
        if (mSlots[id].mName == name && !name.empty()) return id;
    }
    // The highest id without a name, as the real manager takes the highest free one.
    for (int id = kMaxSoundIds - 1; id >= 0; --id) {
        if (mSlots[id].mName.empty()) return LoadSound(id, name) ? id : -1;
    }
    return -1;
}

bool SilentSoundManager::LoadSound(int id, const std::string& name) {
    if (!IsValidId(id)) return false;
    mSlots[id].mName = name;
    return true;
}

void SilentSoundManager::ReleaseSound(int id) {
    if (IsValidId(id)) mSlots[id].mName.clear();
}

bool SilentSoundManager::SetBaseVolume(int id, double volume) {
    if (!IsValidId(id)) return false;
    mSlots[id].mBaseVolume = volume;
    return true;
}

bool SilentSoundManager::SetBasePan(int id, int pan) {
    if (!IsValidId(id)) return false;
    mSlots[id].mBasePan = pan;
    return true;
}

}  // namespace Lyra
