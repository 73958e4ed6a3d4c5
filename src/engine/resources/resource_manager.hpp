// The registry of an application's images, sounds and fonts by string id: read from resource
// manifests into entries grouped by name (resource_manifest.cpp), then loaded a group at once or
// one entry per call, counted, released and looked up (resource_manager.cpp). Images come through
// the application's shared images, fonts through the font classes, sounds through its sound manager.
#pragma once

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/anim_info.hpp"
#include "engine/graphics/shared_image_ref.hpp"

namespace Lyra {

class Font;
class Image;
class LyraAppBase;
class MemoryImage;
class XMLParser;
struct XMLElement;

// What the throwing getters raise; its message names the missing resource.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string message) : mMessage(std::move(message)) {}
    const char* what() const noexcept override { return mMessage.c_str(); }

    std::string mMessage;
};

class ResourceManager {
public:
    enum ResType { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    struct BaseRes {
        virtual ~BaseRes() = default;
        // Releases the loaded object; the entry stays registered and may load again.
        virtual void DeleteResource() {}
        virtual bool IsLoaded() const = 0;

        ResType mType = ResType_Image;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        bool mFromProgram = false;
    };

    struct ImageRes : BaseRes {
        ImageRes() { mType = ResType_Image; }
        void DeleteResource() override { mImage.Release(); }
        bool IsLoaded() const override { return mImage.GetMemoryImage() != nullptr; }

        SharedImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        std::uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;
    };

    struct SoundRes : BaseRes {
        explicit SoundRes(LyraAppBase* app) : mApp(app) { mType = ResType_Sound; }
        void DeleteResource() override;
        bool IsLoaded() const override { return mSoundId != -1; }

        LyraAppBase* mApp;  // whose sound manager holds the sound
        int mSoundId = -1;
        double mVolume = -1.0;
        int mPanning = 0;
    };

    struct FontRes : BaseRes {
        FontRes() { mType = ResType_Font; }
        ~FontRes() override { DeleteResource(); }
        void DeleteResource() override;
        bool IsLoaded() const override { return mFont != nullptr; }

        Font* mFont = nullptr;       // owned
        // The legacy strip picture, shared with the font, which keeps it for its copies.
        std::shared_ptr<Image> mImage;
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        int mSize = -1;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
    };

    // One map per kind, by id; each holds only entries of its kind.
    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;

    explicit ResourceManager(LyraAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // ---- manifest reading (resource_manifest.cpp) ----
    // Entries of every call accumulate; true when no error was recorded.
    bool ReadManifestFile(const std::string& fileName);
    // The same over bytes already in memory; fileName only names them in error texts.
    bool ReadManifestBuffer(const std::string& bytes, const std::string& fileName);

    // ---- the virtual operations, in their table order ----
    virtual bool ReadCommonAttributes(const XMLElement& element, BaseRes* res, ResMap& map);
    virtual bool ReadSoundEntry(const XMLElement& element);
    virtual bool ReadImageEntry(const XMLElement& element);
    virtual bool ReadFontEntry(const XMLElement& element);
    virtual bool ReadSetDefaults(const XMLElement& element);
    virtual bool ReadGroupEntries();
    virtual void UnloadGroup(const std::string& group);
    virtual void FreeMapEntries(ResMap& map, const std::string& group);
    virtual bool LoadImageEntry(ImageRes* res);
    virtual bool LoadFontEntry(FontRes* res);
    virtual bool LoadSoundEntry(SoundRes* res);
    virtual ~ResourceManager();
    virtual bool LoadNextEntry();
    virtual void OnEntryLoaded(BaseRes* res) { (void)res; }
    virtual void BeginGroupLoad(const std::string& group);
    virtual void MarkGroupLoaded(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    virtual SharedImageRef GetImageOrThrow(const std::string& id);
    virtual int GetSoundOrThrow(const std::string& id);
    virtual Font* GetFontOrThrow(const std::string& id);

    // ---- groups and lookups (resource_manager.cpp) ----
    bool IsGroupLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }
    // Entries of the group not supplied by the program; every entry of every kind for "".
    int CountGroupEntries(const std::string& group) const;
    SharedImageRef LoadImageById(const std::string& id);
    SharedImageRef FindImage(const std::string& id) const;
    Font* LoadFontById(const std::string& id);
    Font* FindFont(const std::string& id) const;
    // The sound id of a loaded sound; -1 when the id is not declared or not loaded.
    int FindSound(const std::string& id) const;
    // The group's load count (0 for a group never loaded); never below zero.
    int GetGroupLoadCount(const std::string& group) const;

    // Records the first error since the last clearing; always false.
    bool Fail(const std::string& text);
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }
    void ClearError();

    // The entries, for derived managers and tools.
    const ResMap& GetImageMap() const { return mImageMap; }
    const ResMap& GetSoundMap() const { return mSoundMap; }
    const ResMap& GetFontMap() const { return mFontMap; }
    const std::map<std::string, ResList>& GetGroups() const { return mGroups; }

protected:
    // Reads the opened parser to its end (both manifest entry points).
    bool ReadManifest();
    bool ReadGroups();
    bool LoadAlphaImage(ImageRes* res, MemoryImage* image);
    bool LoadAlphaGridImage(ImageRes* res, MemoryImage* image);
    bool LoadEntry(BaseRes* res);
    // Traces the text the first time it is met for this key, so a missing resource asked for by
    // every frame fills no log.
    void ReportOnce(const std::string& key, const std::string& text);

    LyraAppBase* mApp;
    std::unique_ptr<XMLParser> mParser;
    std::string mError;
    bool mHasFailed = false;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    std::map<std::string, ResList> mGroups;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;
    std::set<std::string> mLoadedGroups;
    std::map<std::string, int> mGroupLoadCounts;
    std::set<std::string> mReported;
};

}  // namespace Lyra
