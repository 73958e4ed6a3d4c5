// What a sub-level looks like: frame sprites (from a frame file of their own), still and animated
// sprites, portals, the background, the desktop size, the way and contour files and the rails of
// the shooter platform, read from a graphics settings key map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/key_map.hpp"

namespace tolva::orx::core {

struct SpritePosition {
    int x = 0;
    int y = 0;
};

struct SpritePositionF {
    float x = 0.0f;
    float y = 0.0f;
};

// A still sprite: an image under "data/Gui/Sprites/" drawn at a position on a drawing layer.
class SubLevelSpriteDescriptor {
public:
    // Reads prefix + "/@id", "/@level", "/@position"; always true.
    bool load(const KeyMap& keys, const std::string& prefix);

    const std::string& id() const { return id_; }
    SpritePosition position() const { return position_; }
    int level() const { return level_; }

private:
    std::string id_;
    SpritePosition position_;
    int level_ = 0;
};

// An animated sprite (or one end of a portal); a fresh record has an empty id and every number 0.
struct SubLevelAnimatedSpriteDescriptor {
    std::string id;
    SpritePositionF position;
    int level = 0;
    float angle = 0.0f;
    float play_time = 0.0f;

    bool load(const KeyMap& keys, const std::string& prefix);
};

struct SubLevelPortalDescriptor {
    SubLevelPortalDescriptor() = default;
    SubLevelPortalDescriptor(SubLevelAnimatedSpriteDescriptor first_end, SubLevelAnimatedSpriteDescriptor second_end)
        : first(std::move(first_end)), second(std::move(second_end)) {}

    SubLevelAnimatedSpriteDescriptor first;
    SubLevelAnimatedSpriteDescriptor second;
};

class SubLevelGraphics {
public:
    SubLevelGraphics();
    SubLevelGraphics(const SubLevelGraphics& other);
    SubLevelGraphics& operator=(const SubLevelGraphics& other);
    ~SubLevelGraphics();

    // Reads the graphics settings; false (and nothing else read) when the frame file it names
    // cannot be read.
    bool load(const KeyMap& keys);

    unsigned frame_sprite_count() const;
    const SubLevelSpriteDescriptor& frame_sprite(unsigned index) const;
    unsigned sprite_count() const;
    const SubLevelSpriteDescriptor& sprite(unsigned index) const;
    unsigned animated_sprite_count() const;
    const SubLevelAnimatedSpriteDescriptor& animated_sprite(unsigned index) const;
    unsigned portal_count() const;
    const SubLevelPortalDescriptor& portal_descriptor(unsigned index) const;

    std::string background_image() const;
    std::string way_file() const;
    std::string contour_file() const;
    float desktop_lx() const;
    float desktop_ly() const;
    float platform_position_y() const;
    float platform_limit_left() const;
    float platform_limit_right() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};


}  // namespace tolva::orx::core
