// The profiles store: every player of this computer, kept in order of arrival and in the per-user
// file "saves/profiles.dat". Adding and removing do not save; callers save when they want the
// change on disk, and the store saves itself when it is destroyed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/profile.hpp"

namespace tolva::orx::core {

class Profiles {
public:
    Profiles() = default;
    Profiles(const Profiles&) = delete;
    Profiles& operator=(const Profiles&) = delete;
    // Saves (a failure is logged, never thrown), then lets the profiles go.
    ~Profiles();

    // Stores the path and loads the file. A missing file leaves the store as it is; a damaged one
    // gives the profiles read before the damage, logs the error and keeps the file as ".bak".
    void set_file(const char* path);
    // True once after set_file kept a damaged file aside, so the player is told of it once.
    bool take_kept_aside_notice() { return std::exchange(kept_aside_, false); }
    const std::string& file() const { return file_; }

    // Writes the whole store by atomic replacement. True only when the new file is in place;
    // otherwise the error is logged and the old file stays whole.
    bool save();

    unsigned size() const { return static_cast<unsigned>(profiles_.size()); }
    bool empty() const { return profiles_.empty(); }
    std::shared_ptr<Profile> at(unsigned index) const;
    unsigned index_of(const std::string& name) const;
    bool exists(const std::string& name) const { return index_of(name) < size(); }
    std::shared_ptr<Profile> find(const std::string& name) const;
    // Appends, unless a profile of that name (byte for byte) is already in the store.
    void add(std::shared_ptr<Profile> profile);
    // The last profile takes the removed one's place. An index past the end does nothing.
    void remove(unsigned index);

private:
    std::vector<std::shared_ptr<Profile>> profiles_;
    std::string file_;
    bool kept_aside_ = false;
};

}  // namespace tolva::orx::core
