// The registry of an application's images, sounds and fonts by string id, loaded from the resource
// manifest by group. For now it is the empty manager the application object creates and owns (and
// a derived application may replace before Init); the manifest, loading, groups and lookup follow.
#pragma once

#include <string>

namespace Lyra {

class LyraAppBase;

class ResourceManager {
public:
    explicit ResourceManager(LyraAppBase* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The first error met while loading; empty while there is none.
    const std::string& GetErrorText() const { return mError; }

protected:
    LyraAppBase* mApp = nullptr;
    std::string mError;
};

}  // namespace Lyra
