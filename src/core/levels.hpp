// The level catalogue: every level of the campaign with its sub-levels, read once from the levels
// folder (one folder per level holding "level_description.xml") and read-only afterwards.
// Lookups by id walk the catalogue in order, so with duplicate ids the first one wins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "core/sub_level_graphics.hpp"
#include "core/sub_level_settings.hpp"

namespace tolva::orx::core {

class SubLevelDescriptor {
public:
    SubLevelDescriptor();
    SubLevelDescriptor(const SubLevelDescriptor& other);
    SubLevelDescriptor& operator=(const SubLevelDescriptor& other);
    ~SubLevelDescriptor();

    // Reads the sub-level file, the graphics settings it names and the frame file named there;
    // false when one of them cannot be read, with its path in *unreadable when given; an
    // exception when a value is bad.
    bool load(const std::string& path, std::string* unreadable = nullptr);

    std::string id() const;
    // The graphics settings file the sub-level file names, as read; for messages about its values.
    std::string graphics_settings_path() const;
    SubLevelSettings& settings();
    const SubLevelSettings& settings() const;
    SubLevelGraphics& graphics();
    const SubLevelGraphics& graphics() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Copies share their sub-level descriptors.
class LevelDescriptor {
public:
    LevelDescriptor();
    LevelDescriptor(const LevelDescriptor& other);
    LevelDescriptor& operator=(const LevelDescriptor& other);
    ~LevelDescriptor();

    // Reads folder + "/level_description.xml" and every sub-level it lists; false when the
    // description cannot be read, which the log says with the reason, "Sub-level file <path> not
    // found" when a listed one cannot.
    bool load(const std::string& folder);

    std::string id() const;
    unsigned size() const;
    const SubLevelDescriptor& get(unsigned index) const;
    unsigned index_of(const SubLevelDescriptor& sub_level) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Levels {
public:
    // Loads every level folder under `folder`, in case-insensitive name order.
    explicit Levels(const std::string& folder);
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;
    ~Levels();

    unsigned size() const;
    const LevelDescriptor& get(unsigned index) const;
    unsigned index_of(const LevelDescriptor& level) const;
    bool contains(const Stage& stage) const;
    const SubLevelDescriptor& sub_level_descriptor(const std::string& id) const;
    const LevelDescriptor& level_descriptor(const SubLevelDescriptor& sub_level) const;
    // The stage of the first sub-level with this id; false when the catalogue has none.
    bool stage_of_sub_level(const std::string& id, Stage& stage) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolva::orx::core
