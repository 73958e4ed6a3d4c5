// Group loading one entry per call and the language folder's files.
#include "lyra/resource_manager.hpp"

#include <iterator>

#include "lyra/app_paths.hpp"
#include "lyra/key_value_file.hpp"
#include "lyra/raise.hpp"
#include "lyra/skin_settings.hpp"

namespace tolva::lyra {

int ResourceManager::start_group_load(const std::string& group) {
    ClearError();
    BeginGroupLoad(group);
    loaded_ = 0;
    total_ = CountGroupEntries(group);
    return total_;
}

bool ResourceManager::load_next() {
    if (LoadNextEntry()) {
        ++loaded_;
        return true;
    }
    if (HadError()) raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::ResourceManager::load_next",
                                         "Can't load resources");
    MarkGroupLoaded(mCurResGroup);
    // Entries loaded before (by another group or an earlier load) were skipped, not loaded now;
    // the count still says that the whole group is there.
    loaded_ = total_;
    return false;
}

ResourceManager::FailedEntry ResourceManager::skip_failed_entry() {
    FailedEntry failed;
    failed.error = GetErrorText();
    if (mCurResGroupList != nullptr && mCurResGroupListItr != mCurResGroupList->begin()) {
        const BaseRes* res = *std::prev(mCurResGroupListItr);
        failed.id = res->mId;
        failed.path = res->mPath;
        failed.is_sound = res->mType == ResType_Sound;
    }
    ClearError();
    if (loaded_ < total_) ++loaded_;
    return failed;
}

void ResourceManager::prefer_local_path(BaseRes& res) const {
    const std::string local = resource_local_path(res.mPath, skin_language());
    if (local.empty()) return;
    if (wildcard_file_exists(local) || file_exists(local)) res.mPath = local;
}

bool ResourceManager::LoadImageEntry(ImageRes* res) {
    prefer_local_path(*res);
    return Lyra::ResourceManager::LoadImageEntry(res);
}

bool ResourceManager::LoadFontEntry(FontRes* res) {
    prefer_local_path(*res);
    return Lyra::ResourceManager::LoadFontEntry(res);
}

bool ResourceManager::LoadSoundEntry(SoundRes* res) {
    prefer_local_path(*res);
    return Lyra::ResourceManager::LoadSoundEntry(res);
}

}  // namespace tolva::lyra
