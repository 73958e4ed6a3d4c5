// Building the level catalogue from the levels folder, and its lookups.
#include "core/levels.hpp"

#include <algorithm>
#include <cctype>

#include "base/files/directory_iterator.hpp"
#include "base/errors/exception.hpp"
#include "base/logging/log.hpp"
#include "core/folders.hpp"
#include "lyra/key_value_file.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {

// Copying an Impl copies the id, path, settings and graphics member by member, and the copy
// constructor and assignment below rely on this.
struct SubLevelDescriptor::Impl {
    std::string id;
    std::string graphics_settings_path;
    SubLevelSettings settings;
    SubLevelGraphics graphics;
};

// The position of a pointer in sub_levels is the sub-level number that get, index_of and a Stage
// use, so the order must stay as load built it.
struct LevelDescriptor::Impl {
    std::string id;
    std::vector<std::shared_ptr<SubLevelDescriptor>> sub_levels;
};

// Positions here are the level numbers of a Stage. They follow the sorted folder names and count
// only the folders that loaded.
struct Levels::Impl {
    std::vector<std::shared_ptr<LevelDescriptor>> levels;
};

namespace {

const char kLevelsSource[] = "Core/Levels";

// Being noreturn lets functions that return a reference end with this call and need no dummy
// value. __LINE__ gives the line in this helper, so the function argument is what tells which
// lookup failed.
[[noreturn]] void no_level(const char* function) {
    tolva::throw_runtime_error(tolva::RaisePoint(kLevelsSource, __LINE__, function),
                               "Attempt to take non-existent level");
}
[[noreturn]] void no_sub_level(const char* function) {
    tolva::throw_runtime_error(tolva::RaisePoint(kLevelsSource, __LINE__, function),
                               "Attempt to take non-existent sub-level");
}

bool ends_with_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Case-insensitive name order; names equal but for case fall back to byte order, so the order
// never depends on how a machine's file system happens to list a folder.
bool folder_name_less(const std::string& a, const std::string& b) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    auto lower = [](unsigned char c) { return std::tolower(c); };
    bool less_ci = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [&](char x, char y) { return lower(x) < lower(y); });
    bool greater_ci = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                   [&](char x, char y) { return lower(x) < lower(y); });
    // At most one of the two flags is true. For "alpha" and "Beta" less_ci decides; for "Alpha"
    // and "alpha" both are false, and the byte comparison puts "Alpha" first because 'A' is 65 and
    // 'a' is 97.
    if (less_ci || greater_ci) return less_ci;
    return a < b;
}

// Position of the first descriptor with that id, or the list's size.
template <class Descriptor>
unsigned index_by_id(const std::vector<std::shared_ptr<Descriptor>>& list, const std::string& id) {
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i]->id() == id) return i;
    // The size doubles as the "not found" answer, so a caller must compare the result with size()
    // before passing it to get, which throws for that value.
    return static_cast<unsigned>(list.size());
}

std::vector<std::string> level_folder_names(const std::string& folder) {
    std::vector<std::string> names;
    tolva::DirectoryIterator listing(folder + "/*.*", tolva::DirectoryIterator::kFolders);
    for (auto it = listing.begin(); it != listing.end(); ++it) {
        const std::string& name = (*it).name;
        // Without this test the levels folder itself and its parent would be tried as levels.
        if (name != "." && name != "..") names.push_back(name);
    }
    // Level numbers come from this order, so renaming a folder can shift the stages of other
    // levels.
    std::sort(names.begin(), names.end(), folder_name_less);
    return names;
}

std::string without_trailing_separator(std::string path) {
    while (ends_with_separator(path)) path.pop_back();
    return path;
}

// Whether a folder without a description had one: it holds XML files, as a level's folder does
// (its sub-levels), where the folders of the levels' other data beside the levels hold none (the
// ways) or are the graphics settings' folder that the configuration names.
bool has_lost_its_description(const std::string& folder) {
    const std::string graphics = without_trailing_separator(graphics_settings_folder());
    // Both paths lose their trailing separators and are resolved first, so that different
    // spellings of the same folder compare equal.
    if (platform::resolve_path(without_trailing_separator(folder)) == platform::resolve_path(graphics)) return false;
    tolva::DirectoryIterator listing(folder + "/*.xml", tolva::DirectoryIterator::kFiles);
    return listing.begin() != listing.end();
}

}  // namespace

// ---- SubLevelDescriptor

SubLevelDescriptor::SubLevelDescriptor() : impl_(std::make_unique<Impl>()) {}
// Declaring the copy operations suppresses the implicit moves, so even std::move on a descriptor
// copies it and impl_ is never left null.
SubLevelDescriptor::SubLevelDescriptor(const SubLevelDescriptor& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
SubLevelDescriptor& SubLevelDescriptor::operator=(const SubLevelDescriptor& other) {
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}
// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
SubLevelDescriptor::~SubLevelDescriptor() = default;

// Works from file to file: the sub-level file names the graphics settings, which in turn name the
// frame file. A false return can leave the descriptor partly filled, with the id and graphics path
// already set.
bool SubLevelDescriptor::load(const std::string& path, std::string* unreadable) {
    auto cannot_read = [unreadable](const std::string& file) {
        if (unreadable != nullptr) *unreadable = file;
        return false;
    };
    KeyMap keys;
    if (!keys.load(path)) return cannot_read(path);
    impl_->id = keys.text("sub-level/@id");
    KeyMap graphics_keys;
    impl_->graphics_settings_path = graphics_settings_folder() + "/" + keys.text("sub-level/@graphics_settings");
    if (!graphics_keys.load(impl_->graphics_settings_path)) return cannot_read(impl_->graphics_settings_path);
    impl_->settings.load(keys);
    // The settings file itself was read by now, so a failure here is reported against the frame
    // file that it names.
    if (!impl_->graphics.load(graphics_keys))
        return cannot_read(graphics_settings_folder() + "/" + graphics_keys.text("sub-level/settings/frame/@file"));
    return true;
}

std::string SubLevelDescriptor::id() const { return impl_->id; }
std::string SubLevelDescriptor::graphics_settings_path() const { return impl_->graphics_settings_path; }
SubLevelSettings& SubLevelDescriptor::settings() { return impl_->settings; }
const SubLevelSettings& SubLevelDescriptor::settings() const { return impl_->settings; }
SubLevelGraphics& SubLevelDescriptor::graphics() { return impl_->graphics; }
const SubLevelGraphics& SubLevelDescriptor::graphics() const { return impl_->graphics; }

// ---- LevelDescriptor

LevelDescriptor::LevelDescriptor() : impl_(std::make_unique<Impl>()) {}
LevelDescriptor::LevelDescriptor(const LevelDescriptor& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
LevelDescriptor& LevelDescriptor::operator=(const LevelDescriptor& other) {
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}
LevelDescriptor::~LevelDescriptor() = default;

// A false return means the folder is no level and can be skipped, while a listed sub-level that
// fails to load raises an exception. Sub-levels are appended, so the descriptor is expected to be
// fresh.
bool LevelDescriptor::load(const std::string& folder) {
    KeyMap keys;
    if (!keys.read(folder + "/level_description.xml")) {
        // Skipped without a word on screen, so the log is where whoever broke or moved the file
        // learns which one it is and what is wrong with it.
        if (!keys.missing() || has_lost_its_description(folder))
            tolva::log_error.write("Level data " + keys.fault() + ", so its folder is no level").apply(tolva::log_endl);
        return false;
    }
    impl_->id = keys.text("level/@id");
    // Numbering starts at 0 and the first empty name ends the list: with files 0, 1 and 3 given,
    // only 0 and 1 are loaded. A description that lists none still counts as loaded.
    for (unsigned n = 0;; ++n) {
        std::string name = keys.text("level/sub-levels/@sub-level" + std::to_string(n) + "-file");
        if (name.empty()) return true;
        std::string path = folder + "/" + name;
        auto sub_level = std::make_shared<SubLevelDescriptor>();
        std::string unreadable;
        if (!sub_level->load(path, &unreadable)) {
            // Which file failed, and whether it is missing or there but damaged, is what the
            // player (or whoever installed the game) needs to mend it.
            const std::string state = tolva::lyra::file_exists(unreadable) ? " is damaged" : " not found";
            // The second path appears only when the failure lies deeper than the sub-level file:
            // "Sub-level file A not found" against "Sub-level file A: B not found", where B is the
            // graphics settings or frame file.
            const std::string named = unreadable == path ? std::string() : ": " + unreadable;
            tolva::throw_runtime_error(tolva::RaisePoint(kLevelsSource, __LINE__,
                                                         "tolva::orx::core::LevelDescriptor::Impl::load"),
                                       "Sub-level file " + path + named + state);
        }
        impl_->sub_levels.push_back(std::move(sub_level));
    }
}

std::string LevelDescriptor::id() const { return impl_->id; }
unsigned LevelDescriptor::size() const { return static_cast<unsigned>(impl_->sub_levels.size()); }

const SubLevelDescriptor& LevelDescriptor::get(unsigned index) const {
    if (index >= impl_->sub_levels.size()) no_sub_level("tolva::orx::core::LevelDescriptor::Impl::get");
    return *impl_->sub_levels[index];
}

// Compares ids rather than addresses, so a copy of a sub-level is found too; an unknown id gives
// size().
unsigned LevelDescriptor::index_of(const SubLevelDescriptor& sub_level) const {
    return index_by_id(impl_->sub_levels, sub_level.id());
}

// ---- Levels

Levels::Levels(const std::string& folder) : impl_(std::make_unique<Impl>()) {
    const std::string base = ends_with_separator(folder) ? folder : folder + "/";
    for (const auto& name : level_folder_names(folder)) {
        auto level = std::make_shared<LevelDescriptor>();
        // A skipped folder leaves no gap: if the second of three folders has no description, the
        // third becomes level 1. An exception from load leaves the constructor, and no catalogue
        // is built.
        if (level->load(base + name)) impl_->levels.push_back(std::move(level));
    }
}

Levels::~Levels() = default;

unsigned Levels::size() const { return static_cast<unsigned>(impl_->levels.size()); }

const LevelDescriptor& Levels::get(unsigned index) const {
    if (index >= impl_->levels.size()) no_level("tolva::orx::core::Levels::Impl::get");
    return *impl_->levels[index];
}

unsigned Levels::index_of(const LevelDescriptor& level) const { return index_by_id(impl_->levels, level.id()); }

bool Levels::contains(const Stage& stage) const {
    // The level is tested first because the second half indexes the list with it; with two levels,
    // a stage on level 2 is refused before levels[2] is touched.
    return stage.level() < size() && stage.sub_level() < impl_->levels[stage.level()]->size();
}

const SubLevelDescriptor& Levels::sub_level_descriptor(const std::string& id) const {
    for (const auto& level : impl_->levels)
        for (unsigned i = 0; i < level->size(); ++i)
            if (level->get(i).id() == id) return level->get(i);
    no_sub_level("tolva::orx::core::Levels::Impl::sub_level_descriptor");
}

// Finds the owner by id, so the argument need not be an object from this catalogue. An id that no
// level holds raises an exception.
const LevelDescriptor& Levels::level_descriptor(const SubLevelDescriptor& sub_level) const {
    const std::string id = sub_level.id();
    for (const auto& level : impl_->levels)
        for (unsigned i = 0; i < level->size(); ++i)
            if (level->get(i).id() == id) return *level;
    no_level("tolva::orx::core::Levels::Impl::level_descriptor");
}

// Stage is written only on a match and keeps its old value otherwise. The third sub-level of the
// first level gives Stage(0, 2), numbers that fit get on the catalogue and on the level.
bool Levels::stage_of_sub_level(const std::string& id, Stage& stage) const {
    for (unsigned l = 0; l < size(); ++l) {
        const LevelDescriptor& level = *impl_->levels[l];
        for (unsigned s = 0; s < level.size(); ++s) {
            if (level.get(s).id() == id) {
                stage = Stage(l, s);
                return true;
            }
        }
    }
    return false;
}

}  // namespace tolva::orx::core
