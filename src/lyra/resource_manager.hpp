// The application's resource manager: the engine's, loading a group one entry per call (so that a
// loading screen can draw its progress between entries) and preferring the language folder's
// version of every file it loads.
#pragma once

#include <string>

#include "engine/resources/resource_manager.hpp"

namespace tolva::lyra {

class ResourceManager : public Lyra::ResourceManager {
public:
    explicit ResourceManager(Lyra::LyraAppBase* app) : Lyra::ResourceManager(app) {}

    // Clears the recorded error, begins the group and returns its entry count (program-supplied
    // entries not counted).
    int start_group_load(const std::string& group);
    // Loads the next entry: true when one was loaded; false, with the group marked loaded, when
    // none is left. Throws "Can't load resources" when an entry failed (the error text says which).
    bool load_next();
    // After load_next threw: the failed entry's id and file and the error, with the error cleared
    // and the entry counted, so that the group's loading goes on with the next entry.
    struct FailedEntry {
        std::string id;
        std::string path;
        std::string error;
        // A sound the game can play on without; a picture or a font it cannot draw without.
        bool is_sound = false;
    };
    FailedEntry skip_failed_entry();
    int loaded_count() const { return loaded_; }
    int total_count() const { return total_; }

    bool LoadImageEntry(ImageRes* res) override;
    bool LoadFontEntry(FontRes* res) override;
    bool LoadSoundEntry(SoundRes* res) override;

private:
    // Replaces the entry's path by its language folder's form when such a file exists.
    void prefer_local_path(BaseRes& res) const;

    int total_ = 0;
    int loaded_ = 0;
};

}  // namespace tolva::lyra
