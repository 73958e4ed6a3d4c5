// Loading and saving the profiles file, and the store's list operations.
#include "core/profiles.hpp"

#include "base/object_stream.hpp"
#include "core/progress_file.hpp"
#include "core/shared_io.hpp"
#include "platform/paths.hpp"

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
    if (file_.empty() || !platform::path_exists(file_)) return;
    register_core_factories();

    std::string bytes;
    std::string error;
    if (!read_progress_file(file_, bytes, error)) {
        log_progress_error("Cannot load the profiles: " + error);
        return;
    }
    std::vector<std::shared_ptr<Profile>> loaded;
    bool complete = parse_progress_file(
        bytes,
        [&](tolva::io::IStream& in) {
            std::int32_t version = 0;
            std::uint32_t count = 0;
            if (!in.read_i32(version) || !in.read_count(count)) return;
            loaded.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                std::shared_ptr<Profile> profile;
                tolva::io::read_shared_profile(in, profile);
                if (!in.ok()) return;
                if (profile) loaded.push_back(std::move(profile));
            }
        },
        error);
    profiles_ = std::move(loaded);
    if (!complete) {
        log_progress_error("The profiles file " + file_ + " could be read only in part: " + error);
        keep_damaged_copy(file_, bytes);
    }
}

bool Profiles::save() {
    if (file_.empty()) return false;
    register_core_factories();
    std::string error;
    bool saved = write_progress_file(
        file_,
        [&](tolva::io::OStream& out) {
            out.write_i32(0);
            out.write_i32(static_cast<std::int32_t>(profiles_.size()));
            for (const auto& profile : profiles_) tolva::io::write_shared_profile(out, profile);
        },
        error);
    if (!saved) log_progress_error("Cannot save the profiles: " + error);
    return saved;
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
