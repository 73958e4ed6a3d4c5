// Loading and saving the profiles file, and the store's list operations.
#include "core/profiles.hpp"

#include "base/streams/object_stream.hpp"
#include "core/progress_file.hpp"
#include "core/shared_io.hpp"

namespace tolva::orx::core {

Profiles::~Profiles() {
    try {
        save();
    } catch (...) {
        // A destructor never throws; save() itself reports by its result, this is only a guard.
        log_progress_error("Saving the profiles failed at exit");
    }
}

void Profiles::set_file(const char* path) {
    file_ = path ? path : "";
    register_core_factories();
    // The list is replaced only once the file has shown itself as a profiles file (header and
    // version read); what was read before any later damage stays.
    std::vector<std::shared_ptr<Profile>> loaded;
    bool listed = false;
    load_progress_file(file_, "profiles", [&](tolva::io::IStream& in) {
        std::int32_t version = 0;
        if (!in.read_i32(version)) return;
        listed = true;
        std::uint32_t count = 0;
        if (!in.read_count(count)) return;
        loaded.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<Profile> profile;
            tolva::io::read_shared_profile(in, profile);
            if (!in.ok()) return;
            if (profile) loaded.push_back(std::move(profile));
        }
    }, &kept_aside_);
    if (listed) profiles_ = std::move(loaded);
}

bool Profiles::save() {
    if (file_.empty()) return false;
    register_core_factories();
    return save_progress_file(file_, "profiles", [&](tolva::io::OStream& out) {
        out.write_i32(0);
        out.write_i32(static_cast<std::int32_t>(profiles_.size()));
        for (const auto& profile : profiles_) tolva::io::write_shared_profile(out, profile);
    });
}

std::shared_ptr<Profile> Profiles::at(unsigned index) const {
    return index < profiles_.size() ? profiles_[index] : nullptr;
}

unsigned Profiles::index_of(const std::string& name) const {
    for (unsigned i = 0; i < profiles_.size(); ++i)
        if (profiles_[i]->name() == name) return i;
    return size();
}

std::shared_ptr<Profile> Profiles::find(const std::string& name) const { return at(index_of(name)); }

void Profiles::add(std::shared_ptr<Profile> profile) {
    if (!profile || exists(profile->name())) return;
    profiles_.push_back(std::move(profile));
}

void Profiles::remove(unsigned index) {
    if (index >= profiles_.size()) return;
    profiles_[index] = std::move(profiles_.back());
    profiles_.pop_back();
}

}  // namespace tolva::orx::core
