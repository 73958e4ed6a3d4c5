// Reading a sub-level's graphics settings and its frame file.
#include "core/sub_level_graphics.hpp"

#include <locale>
#include <sstream>

#include "base/errors/exception.hpp"
#include "core/folders.hpp"

namespace tolva::orx::core {

// Holding the whole state in one struct lets copying and resetting be a single assignment. Still
// sprites are held by shared pointer, so copies of the settings share the same descriptors, while
// animated sprites and portals are copied by value.
struct SubLevelGraphics::Impl {
    std::vector<std::shared_ptr<SubLevelSpriteDescriptor>> frame_sprites;
    std::vector<std::shared_ptr<SubLevelSpriteDescriptor>> sprites;
    std::vector<SubLevelAnimatedSpriteDescriptor> animated_sprites;
    std::vector<SubLevelPortalDescriptor> portals;
    std::string background_image;
    float desktop_lx = 0.0f;
    float desktop_ly = 0.0f;
    std::string way_file;
    std::string contour_file;
    float platform_position_y = 0.0f;
    float platform_limit_left = 0.0f;
    float platform_limit_right = 0.0f;
};

namespace {

const char kSourceFile[] = "Core/SubLevelGraphics";

// Numbered lists end at the first number whose id is absent or empty.
void load_sprites(const KeyMap& keys, std::vector<std::shared_ptr<SubLevelSpriteDescriptor>>& out) {
    // A gap in the numbering ends the list: with ids at sprite0, sprite1 and sprite3, two sprites
    // are loaded and sprite3 is not reached.
    for (unsigned n = 0;; ++n) {
        std::string prefix = "sub-level/sprites/sprite" + std::to_string(n);
        if (keys.text(prefix + "/@id").empty()) return;
        auto sprite = std::make_shared<SubLevelSpriteDescriptor>();
        sprite->load(keys, prefix);
        out.push_back(std::move(sprite));
    }
}

// The list's element at `index`; an index past the end raises `message` from `function`.
template <class T>
const T& checked_at(const std::vector<T>& list, unsigned index, const char* function, const char* message) {
    // An index equal to the size is already past the end, so a list of 3 accepts 0 to 2. The line
    // recorded is the one in this helper, whichever accessor called, so the function name passed
    // in is what tells the callers apart.
    if (index >= list.size()) tolva::throw_runtime_error(tolva::RaisePoint(kSourceFile, __LINE__, function), message);
    return list[index];
}

// The classic locale keeps number reading independent of the global one. Under a locale that
// groups digits with commas, the comma in "100,200" could be taken as part of a single number.
std::istringstream classic_stream(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return in;
}

}  // namespace

bool SubLevelSpriteDescriptor::load(const KeyMap& keys, const std::string& prefix) {
    id_ = keys.text(prefix + "/@id");
    level_ = keys.to_int(prefix + "/@level");
    // Clears what an earlier load left, so an empty or rejected text gives 0, 0 and not the old
    // position.
    position_ = SpritePosition{};
    std::string text = keys.text(prefix + "/@position");
    if (!text.empty()) {
        // Exactly two integers make a position; one or three is a typo we do not guess at.
        auto in = classic_stream(text);
        int values[3] = {};
        char separator = 0;
        int count = 0;
        // Each nested read runs only if the one before it succeeded, so count is the number of
        // integers found. Any single non-blank character serves as the separator. "10,20" counts 2
        // and is kept; "10" counts 1 and "10,20,30" counts 3, so both leave 0, 0. "1.5,2" is also
        // dropped, because it reads as the three integers 1, 5 and 2.
        if (in >> values[0]) {
            ++count;
            if (in >> separator >> values[1]) {
                ++count;
                if (in >> separator >> values[2]) ++count;
            }
        }
        if (count == 2) position_ = SpritePosition{values[0], values[1]};
    }
    return true;
}

bool SubLevelAnimatedSpriteDescriptor::load(const KeyMap& keys, const std::string& prefix) {
    id = keys.text(prefix + "/@id");
    level = keys.to_int(prefix + "/@level");
    angle = keys.to_float(prefix + "/@angle");
    play_time = keys.to_float(prefix + "/@play_time");
    // A part of the position that is missing or unreadable reads as 0.
    position = SpritePositionF{};
    // Looser than the still sprite: each part is kept as soon as it is read, and anything after
    // the second is ignored. "12.5" gives 12.5, 0 and "1,2,3" gives 1, 2.
    auto in = classic_stream(keys.text(prefix + "/@position"));
    float x = 0.0f;
    float y = 0.0f;
    char separator = 0;
    if (in >> x) {
        position.x = x;
        if (in >> separator >> y) position.y = y;
    }
    return true;
}

SubLevelGraphics::SubLevelGraphics() : impl_(std::make_unique<Impl>()) {}
// A unique_ptr cannot be copied, so a new Impl is built from the other's contents. The two objects
// can then be loaded separately: load puts new descriptors in its own lists and does not alter the
// shared ones.
SubLevelGraphics::SubLevelGraphics(const SubLevelGraphics& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
SubLevelGraphics& SubLevelGraphics::operator=(const SubLevelGraphics& other) {
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}
// Defined here and not in the header because unique_ptr needs the complete Impl to delete it.
SubLevelGraphics::~SubLevelGraphics() = default;

bool SubLevelGraphics::load(const KeyMap& keys) {
    KeyMap frame;
    // Must come before the reset below: when the frame file cannot be read, the object still holds
    // its previous settings. The file name in the settings is taken relative to the graphics
    // settings folder.
    if (!frame.load(graphics_settings_folder() + "/" + keys.text("sub-level/settings/frame/@file"))) return false;

    Impl& d = *impl_;
    // The loops below only append, so without this reset a second load would add its sprites and
    // portals to those of the first.
    d = Impl{};
    // Both maps use the same "sub-level/sprites/spriteN" keys; which map is passed decides whether
    // a sprite belongs to the frame or to the sub-level itself.
    load_sprites(frame, d.frame_sprites);
    load_sprites(keys, d.sprites);
    for (unsigned n = 0;; ++n) {
        std::string prefix = "sub-level/animated_sprites/sprite" + std::to_string(n);
        if (keys.text(prefix + "/@id").empty()) break;
        SubLevelAnimatedSpriteDescriptor sprite;
        sprite.load(keys, prefix);
        d.animated_sprites.push_back(std::move(sprite));
    }
    for (unsigned n = 0;; ++n) {
        std::string prefix = "sub-level/portals/portal" + std::to_string(n);
        // Only the first end's id decides whether the portal exists. A portal whose second end has
        // no id is still kept, with an empty id in that end.
        if (keys.text(prefix + "/portal_first/@id").empty()) break;
        SubLevelAnimatedSpriteDescriptor first;
        SubLevelAnimatedSpriteDescriptor second;
        first.load(keys, prefix + "/portal_first");
        second.load(keys, prefix + "/portal_second");
        d.portals.emplace_back(std::move(first), std::move(second));
    }
    d.background_image = keys.text("sub-level/settings/@background-image");
    d.desktop_lx = keys.to_float("sub-level/settings/@desktop_lx");
    d.desktop_ly = keys.to_float("sub-level/settings/@desktop_ly");
    d.way_file = keys.text("sub-level/settings/way/@file");
    d.contour_file = keys.text("sub-level/settings/contour/@file");
    d.platform_position_y = keys.to_float("sub-level/settings/platform/@position_y");
    d.platform_limit_left = keys.to_float("sub-level/settings/platform/@limit_left");
    d.platform_limit_right = keys.to_float("sub-level/settings/platform/@limit_right");
    return true;
}

unsigned SubLevelGraphics::frame_sprite_count() const { return static_cast<unsigned>(impl_->frame_sprites.size()); }
unsigned SubLevelGraphics::sprite_count() const { return static_cast<unsigned>(impl_->sprites.size()); }
unsigned SubLevelGraphics::animated_sprite_count() const {
    return static_cast<unsigned>(impl_->animated_sprites.size());
}
unsigned SubLevelGraphics::portal_count() const { return static_cast<unsigned>(impl_->portals.size()); }

// The reference points into the descriptor held by the list, so callers should not keep it across
// a load or an assignment, which replace the list. The same goes for the three accessors below.
const SubLevelSpriteDescriptor& SubLevelGraphics::frame_sprite(unsigned index) const {
    return *checked_at(impl_->frame_sprites, index, "tolva::orx::core::SubLevelGraphics::frame_sprite",
                       "Attempt to take non-existent frame sprite");
}

const SubLevelSpriteDescriptor& SubLevelGraphics::sprite(unsigned index) const {
    return *checked_at(impl_->sprites, index, "tolva::orx::core::SubLevelGraphics::Impl::sprite",
                       "Attempt to take non-existent sprite");
}

const SubLevelAnimatedSpriteDescriptor& SubLevelGraphics::animated_sprite(unsigned index) const {
    return checked_at(impl_->animated_sprites, index, "tolva::orx::core::SubLevelGraphics::Impl::animated_sprite",
                      "Attempt to take non-existent animated_sprite");
}

const SubLevelPortalDescriptor& SubLevelGraphics::portal_descriptor(unsigned index) const {
    return checked_at(impl_->portals, index, "tolva::orx::core::SubLevelGraphics::portal_descriptor",
                      "Attempt to take non-existent portal");
}

// The three names are returned as copies, so they stay good after a later load.
std::string SubLevelGraphics::background_image() const { return impl_->background_image; }
std::string SubLevelGraphics::way_file() const { return impl_->way_file; }
std::string SubLevelGraphics::contour_file() const { return impl_->contour_file; }
float SubLevelGraphics::desktop_lx() const { return impl_->desktop_lx; }
float SubLevelGraphics::desktop_ly() const { return impl_->desktop_ly; }
float SubLevelGraphics::platform_position_y() const { return impl_->platform_position_y; }
float SubLevelGraphics::platform_limit_left() const { return impl_->platform_limit_left; }
float SubLevelGraphics::platform_limit_right() const { return impl_->platform_limit_right; }

}  // namespace tolva::orx::core
