// Loading what the manifest declares: groups loaded at once or one entry per call, with load
// counts that keep nested users' groups loaded; images through the application's shared images
// (with alpha pictures applied to new ones), fonts through the font classes, sounds through the
// sound manager; lookups that load on demand or only find, and getters that throw.
#include "engine/resources/resource_manager.hpp"

#include <memory>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/sys_font.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/xml_parser.hpp"
#include "engine/sound/sound_manager.hpp"

namespace Lyra {

namespace {

// Turns manifest entries into live images, fonts and sounds, and tears them down again.
// BeginGroupLoad points one shared cursor at a group's entry list, LoadNextEntry moves it along,
// and LoadEntry passes each entry to the loader for its kind; LoadGroup runs that whole sequence
// itself. Failures go through Fail into a single error state that also stops the stepping, so a
// caller stepping by hand has to clear it to go on. Load counts decide when UnloadGroup really
// frees anything. The lookups go straight to the per-kind maps and leave cursor and counts alone.
constexpr std::uint32_t kDefaultAlphaImageColor = 0xFFFFFF;
constexpr const char* kTagSeparators = ", \r\n\t";

// The downcast is unchecked, so Res must be the entry type that the given map holds. The pointer
// comes back mutable even from a const map, because the map owns its entries through unique_ptr.
template <typename Res>
Res* Lookup(const ResourceManager::ResMap& map, const std::string& id) {
    auto found = map.find(id);
    return found == map.end() ? nullptr : static_cast<Res*>(found->second.get());
}

// The alpha picture's blue channel becomes the alpha of the image's pixels in one rectangle.
void ApplyAlpha(MemoryImage* image, const ImageLib::Image& alpha, int left, int top) {
    // There is no bounds check here: callers compare sizes first, so that the alpha picture placed
    // at left, top stays inside the image. They also call OnPixelsChanged afterwards, once for all
    // rectangles.
    std::uint32_t* bits = image->GetBits();
    const int stride = image->GetWidth();
    for (int y = 0; y < alpha.mHeight; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(top + y) * stride + left;
        const std::uint32_t* source = alpha.GetBits() + static_cast<std::size_t>(y) * alpha.mWidth;
        // A pixel 0xFF336699 under an alpha pixel 0xFF404080 becomes 0x80336699: the colour stays,
        // and only the low byte of the alpha picture is used.
        for (int x = 0; x < alpha.mWidth; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (source[x] & 0xFFu) << 24;
    }
}

}  // namespace

// SoundRes has no destructor that does this, so the sound is given back only when this is called.
// Resetting the id to -1 makes the entry count as not loaded and a second call harmless.
void ResourceManager::SoundRes::DeleteResource() {
    if (mSoundId >= 0 && mApp != nullptr && mApp->mSoundManager != nullptr) mApp->mSoundManager->ReleaseSound(mSoundId);
    mSoundId = -1;
}

// Runs from the FontRes destructor too, often after an explicit call; the null pointer left behind
// keeps the font from being deleted twice.
void ResourceManager::FontRes::DeleteResource() {
    delete mFont;
    mFont = nullptr;
    mImage.reset();
}

ResourceManager::ResourceManager(LyraAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager() {
    // Destroying the maps alone would leave sounds held in the sound manager, so each entry is
    // released explicitly before its map is cleared.
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& entry : *map) entry.second->DeleteResource();
        map->clear();
    }
}

void ResourceManager::ReportOnce(const std::string& key, const std::string& text) {
    // insert reports true only for a key not seen before. The key, not the text, decides, so the
    // same resource with a different message later stays silent.
    if (mReported.insert(key).second) OutputDebugFormat(L"%ls\n", ToWString(text).c_str());
}

void ResourceManager::BeginGroupLoad(const std::string& group) {
    ClearError();
    mCurResGroup = group;
    // An unknown group name gets an empty list here, so loading it succeeds with nothing to do.
    // The pointer stays valid while other groups are added, since std::map does not move its
    // elements.
    mCurResGroupList = &mGroups[group];
    mCurResGroupListItr = mCurResGroupList->begin();
    // Counted at the start, so a load that later fails still holds one count and needs its own
    // UnloadGroup.
    ++mGroupLoadCounts[group];
}

bool ResourceManager::LoadEntry(BaseRes* res) {
    switch (res->mType) {
    case ResType_Image:
        return LoadImageEntry(static_cast<ImageRes*>(res));
    case ResType_Sound:
        return LoadSoundEntry(static_cast<SoundRes*>(res));
    case ResType_Font:
        return LoadFontEntry(static_cast<FontRes*>(res));
    }
    return false;
}

bool ResourceManager::LoadNextEntry() {
    // False means either that the group is finished or that an entry failed; HadError tells the
    // two apart. Reaching the end does not mark the group loaded, which is left to
    // MarkGroupLoaded.
    if (mHasFailed || mCurResGroupList == nullptr) return false;
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        // The cursor moves on before the load is tried, so after ClearError the next call
        // continues with the following entry instead of repeating the failed one.
        BaseRes* res = *mCurResGroupListItr++;
        // Entries supplied by the program are not loaded from here, and those already loaded, for
        // instance by LoadImageById, are passed over without using up a call.
        if (res->mFromProgram || res->IsLoaded()) continue;
        return LoadEntry(res);
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& group) {
    ClearError();
    BeginGroupLoad(group);
    // Comes after BeginGroupLoad on purpose: a nested user of a loaded group must still raise the
    // count, or the first unload would free the group under the others.
    if (IsGroupLoaded(group)) return true;
    // A damaged file fails its own entry only: the rest of the group still loads, and the first
    // failure stays recorded.
    const ImageLib::AlphaSearchScope oneLookPerFolder;
    std::string firstError;
    for (;;) {
        if (LoadNextEntry()) continue;
        if (!mHasFailed) break;
        if (firstError.empty()) firstError = mError;
        // LoadNextEntry refuses to work while an error is recorded, so it is cleared here to reach
        // the remaining entries and put back after the loop.
        ClearError();
    }
    if (!firstError.empty()) {
        mHasFailed = true;
        mError = firstError;
        return false;
    }
    // Reached only when no entry failed. After a failure the group stays unmarked, so another
    // LoadGroup walks it again and tries just the entries that are still not loaded.
    MarkGroupLoaded(group);
    return true;
}

void ResourceManager::MarkGroupLoaded(const std::string& group) { mLoadedGroups.insert(group); }

void ResourceManager::UnloadGroup(const std::string& group) {
    // An unload without a matching load leaves the count at zero, so the next load is not
    // swallowed by an old debt.
    int& count = mGroupLoadCounts[group];
    if (count > 0) --count;
    // With two loads, the first unload brings the count from 2 to 1 and stops here; the second
    // brings it to 0 and frees the entries.
    if (count != 0) return;
    FreeMapEntries(mImageMap, group);
    FreeMapEntries(mSoundMap, group);
    FreeMapEntries(mFontMap, group);
    mLoadedGroups.erase(group);
}

// An empty group name matches every entry of the map. Entries stay registered with their settings,
// and only the loaded objects go.
void ResourceManager::FreeMapEntries(ResMap& map, const std::string& group) {
    for (auto& entry : map)
        if (group.empty() || entry.second->mResGroup == group) entry.second->DeleteResource();
}

int ResourceManager::CountGroupEntries(const std::string& group) const {
    int count = 0;
    for (const ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        if (group.empty()) {
            count += static_cast<int>(map->size());
            continue;
        }
        for (const auto& entry : *map)
            if (entry.second->mResGroup == group && !entry.second->mFromProgram) ++count;
    }
    return count;
}

int ResourceManager::GetGroupLoadCount(const std::string& group) const {
    auto found = mGroupLoadCounts.find(group);
    return found == mGroupLoadCounts.end() ? 0 : found->second;
}

bool ResourceManager::LoadImageEntry(ImageRes* res) {
    if (mApp == nullptr) return Fail(FormatString("Failed to load image: %s", res->mPath.c_str()));
    bool created = false;
    // The alpha colour is a global of the image library, not an argument, so it is set just for
    // this acquire and put back at once; otherwise later loads would inherit this entry's colour.
    ImageLib::AlphaImageColor = res->mAlphaColor;
    SharedImageRef reference = mApp->AcquireSharedImage(res->mPath, res->mVariant, &created);
    ImageLib::AlphaImageColor = kDefaultAlphaImageColor;
    MemoryImage* image = reference.GetMemoryImage();
    if (image == nullptr) {
        const std::string text = FormatString("Failed to load image: %s", res->mPath.c_str());
        // The library's last error is added only when created is set; otherwise it could belong to
        // some earlier load.
        ReportOnce("image file " + res->mPath,
                   created && !ImageLib::GetLastError().empty() ? text + " (" + ImageLib::GetLastError() + ")" : text);
        return Fail(text);
    }
    // An image that was already shared is not given its alpha picture again. A failure in here
    // returns before mImage is assigned, so the entry still counts as not loaded.
    if (created) {
        if (!res->mAlphaImage.empty() && !LoadAlphaImage(res, image)) return false;
        if (!res->mAlphaGridImage.empty() && !LoadAlphaGridImage(res, image)) return false;
    }
    image->UpdateTransparencyFlags();
    res->mImage = reference;
    // From here on the settings are written to the shared image itself, even when another entry
    // created it: plain assignments such as this one take the latest entry's value, while texture
    // hints only add up.
    image->mPurgeWanted = res->mPurgeBits;
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    if (res->mDDSurface) {
        image->UpdateTransparencyFlags();
        // Only an image without alpha gets a surface request, and then its pixel copies are marked
        // for dropping even if the entry did not ask for that. The flags are refreshed just above
        // so that this test sees the current pixels.
        if (!image->mHasAlpha) {
            if (surfaceImage != nullptr) surfaceImage->mSurfaceWanted = true;
            image->mPurgeWanted = true;
        }
    }
    if (res->mPalletize) {
        // An image that already has a surface is only marked for palletizing; any other is
        // converted right now.
        if (surfaceImage != nullptr && surfaceImage->mSurface != nullptr)
            image->mPalletizeWanted = true;
        else
            image->Palletize();
    }
    if (res->mA4R4G4B4) image->mTextureHints |= 4;
    if (res->mA8R8G8B8) image->mTextureHints |= 8;
    if (res->mMinimizeSubdivisions) image->mTextureHints |= 1;
    if (res->mAnimInfo.mAnimType != AnimInfo::ANIM_NONE) image->mAnimInfo = std::make_unique<AnimInfo>(res->mAnimInfo);
    image->mCelRows = res->mRows;
    image->mCelCols = res->mCols;
    // Kept behind the alpha, transparency and palette steps, which work on the pixels that this
    // may discard.
    if (image->mPurgeWanted) image->DropPixelCopies();
    OnEntryLoaded(res);
    return true;
}

bool ResourceManager::LoadAlphaImage(ImageRes* res, MemoryImage* image) {
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::LoadImageFile(res->mAlphaImage, true));
    if (!alpha) return Fail(FormatString("Failed to load image: %s", res->mAlphaImage.c_str()));
    // ApplyAlpha trusts the alpha picture's size, so anything but an exact match is refused before
    // a pixel is touched.
    if (alpha->mWidth != image->GetWidth() || alpha->mHeight != image->GetHeight())
        return Fail(FormatString("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaImage.c_str()));
    ApplyAlpha(image, *alpha, 0, 0);
    image->OnPixelsChanged();
    return true;
}

bool ResourceManager::LoadAlphaGridImage(ImageRes* res, MemoryImage* image) {
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::LoadImageFile(res->mAlphaGridImage, true));
    if (!alpha) return Fail(FormatString("Failed to load image: %s", res->mAlphaGridImage.c_str()));
    // Integer division: an image 130 wide with 4 columns has cells 32 wide, and the 2 columns left
    // over at the right keep the alpha they had. The same holds for rows at the bottom.
    const int cellWidth = image->GetWidth() / res->mCols;
    const int cellHeight = image->GetHeight() / res->mRows;
    if (alpha->mWidth != cellWidth || alpha->mHeight != cellHeight)
        return Fail(FormatString("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaGridImage.c_str()));
    for (int row = 0; row < res->mRows; ++row)
        for (int col = 0; col < res->mCols; ++col) ApplyAlpha(image, *alpha, col * cellWidth, row * cellHeight);
    image->OnPixelsChanged();
    return true;
}

// The source is chosen in a fixed order: system font, strip picture, reference to another font,
// and finally a font description file. The entry receives the font only after all checks pass, so
// a failed one stays unloaded and can be tried again.
bool ResourceManager::LoadFontEntry(FontRes* res) {
    Font* font = nullptr;
    if (res->mSysFont) {
        font = new SysFont(res->mPath, res->mSize, res->mBold, res->mItalic, res->mUnderline);
    } else if (!res->mImagePath.empty()) {
        std::shared_ptr<Image> strip(mApp != nullptr ? mApp->LoadImageFile(res->mImagePath, true) : nullptr);
        if (strip == nullptr) return Fail(FormatString("Failed to load image: %s", res->mImagePath.c_str()));
        res->mImage = strip;
        font = new ImageFont(strip, res->mPath);
    } else if (res->mPath.rfind("!ref:", 0) == 0) {
        const std::string sourceId = res->mPath.substr(5);
        // For "!ref:Title" the five-character prefix is cut and "Title" is looked up. FindFont
        // does not load on demand, so the source font must already be loaded, for example by
        // standing earlier in the group.
        Font* source = FindFont(sourceId);
        if (source == nullptr) return Fail("Ref font not found: " + sourceId);
        font = source->Duplicate();
    } else {
        font = new ImageFont(mApp, res->mPath);
    }

    if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
        // Construction reports no failure by itself, so the font data is inspected here. The font
        // is not yet owned by the entry and has to be deleted by hand, and the strip reference set
        // above is dropped with it.
        if (imageFont->mFontData == nullptr || !imageFont->mFontData->mInitialized) {
            delete font;
            res->mImage.reset();
            return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));
        }
        if (!res->mTags.empty()) {
            const std::string& tags = res->mTags;
            // Runs of separators count as one: "a, b" yields "a" and then "b", and a string of
            // separators alone yields no tag.
            std::size_t from = tags.find_first_not_of(kTagSeparators);
            while (from != std::string::npos) {
                const std::size_t end = tags.find_first_of(kTagSeparators, from);
                imageFont->AddTag(tags.substr(from, end == std::string::npos ? std::string::npos : end - from));
                from = end == std::string::npos ? end : tags.find_first_not_of(kTagSeparators, end);
            }
            imageFont->Prepare();
        }
    }
    res->mFont = font;
    OnEntryLoaded(res);
    return true;
}

bool ResourceManager::LoadSoundEntry(SoundRes* res) {
    SoundManager* sounds = mApp != nullptr ? mApp->mSoundManager.get() : nullptr;
    if (sounds == nullptr) return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    const int id = sounds->GetFreeSoundId();
    if (id < 0) return Fail("Out of free sound ids");
    if (!sounds->LoadSound(id, res->mPath)) return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // A negative volume, the default, means none was given, while 0 is a real setting and is
    // applied.
    if (res->mVolume >= 0) sounds->SetBaseVolume(id, res->mVolume);
    if (res->mPanning != 0) sounds->SetBasePan(id, res->mPanning);
    // Stored only after the load has succeeded, since any id other than -1 makes the entry count
    // as loaded.
    res->mSoundId = id;
    OnEntryLoaded(res);
    return true;
}

SharedImageRef ResourceManager::LoadImageById(const std::string& id) {
    ImageRes* res = Lookup<ImageRes>(mImageMap, id);
    if (res == nullptr) return SharedImageRef();
    // An entry the program supplies is never loaded from its path; until the program fills it in,
    // the result is an empty reference. Loading this way leaves the group's load count alone, yet
    // unloading the group still releases the image.
    if (!res->IsLoaded() && (res->mFromProgram || !LoadImageEntry(res))) return SharedImageRef();
    return res->mImage;
}

SharedImageRef ResourceManager::FindImage(const std::string& id) const {
    const ImageRes* res = Lookup<ImageRes>(mImageMap, id);
    return res == nullptr ? SharedImageRef() : res->mImage;
}

Font* ResourceManager::LoadFontById(const std::string& id) {
    FontRes* res = Lookup<FontRes>(mFontMap, id);
    if (res == nullptr) return nullptr;
    // Same rule as for images. The returned font remains owned by its entry, so the pointer is
    // dead once the group is freed.
    if (!res->IsLoaded() && (res->mFromProgram || !LoadFontEntry(res))) return nullptr;
    return res->mFont;
}

Font* ResourceManager::FindFont(const std::string& id) const {
    const FontRes* res = Lookup<FontRes>(mFontMap, id);
    return res == nullptr ? nullptr : res->mFont;
}

int ResourceManager::FindSound(const std::string& id) const {
    const SoundRes* res = Lookup<SoundRes>(mSoundMap, id);
    return res == nullptr ? -1 : res->mSoundId;
}

// The exception names the id asked for even when an earlier error is still recorded.
SharedImageRef ResourceManager::GetImageOrThrow(const std::string& id) {
    // Does not load on demand: a declared image that is not loaded throws just like an unknown id.
    const ImageRes* res = Lookup<ImageRes>(mImageMap, id);
    if (res != nullptr && res->IsLoaded()) return res->mImage;
    const std::string text = FormatString("Image resource not found: %s", id.c_str());
    Fail(text);
    ReportOnce("image " + id, text);
    throw ResourceManagerException(text);
}

int ResourceManager::GetSoundOrThrow(const std::string& id) {
    const SoundRes* res = Lookup<SoundRes>(mSoundMap, id);
    if (res != nullptr && res->IsLoaded()) return res->mSoundId;
    const std::string text = FormatString("Sound resource not found: %s", id.c_str());
    Fail(text);
    // The trace appears once per id, but the exception is thrown on every call. The "sound "
    // prefix keeps the key apart from an image or font with the same id.
    ReportOnce("sound " + id, text);
    throw ResourceManagerException(text);
}

Font* ResourceManager::GetFontOrThrow(const std::string& id) {
    const FontRes* res = Lookup<FontRes>(mFontMap, id);
    // The caller gets a borrowed pointer and must not delete it.
    if (res != nullptr && res->IsLoaded()) return res->mFont;
    const std::string text = FormatString("Font resource not found: %s", id.c_str());
    Fail(text);
    ReportOnce("font " + id, text);
    throw ResourceManagerException(text);
}

}  // namespace Lyra
