// Seeds of a sub-level's graphics settings and frame file, joined at the 0xFF byte: a full pair
// with every list, and a minimal pair with an empty frame.
#include "level_xml.hpp"
#include "seeds.hpp"

namespace zarvok_seeds {

// Each entry is an element path, an attribute name and a value, and a path is repeated to give one
// element several attributes. Entries of a kind differ in what they carry: sprite0 has a level and
// sprite1 has none, and the second portal has an angle where the first has none. Positions come
// with both separators, as in "12;34" and "-5,7".
XmlAttributes full_graphics(const std::string& frame_file) {
    const std::string s = "file/sub-level/settings";
    return {
        {s, "background-image", "backgrounds/sea.jpg"},
        {s, "desktop_lx", "800"},
        {s, "desktop_ly", "600"},
        {s + "/frame", "file", frame_file},
        {s + "/way", "file", "ways/sea.way"},
        {s + "/contour", "file", "contours/sea.contour"},
        {s + "/platform", "position_y", "540.5"},
        {s + "/platform", "limit_left", "40"},
        {s + "/platform", "limit_right", "760"},
        {"file/sub-level/sprites/sprite0", "id", "rock"},
        {"file/sub-level/sprites/sprite0", "level", "2"},
        {"file/sub-level/sprites/sprite0", "position", "12;34"},
        {"file/sub-level/sprites/sprite1", "id", "weed"},
        {"file/sub-level/sprites/sprite1", "position", "-5,7"},
        {"file/sub-level/animated_sprites/sprite0", "id", "fish"},
        {"file/sub-level/animated_sprites/sprite0", "position", "1.5;2.25"},
        {"file/sub-level/animated_sprites/sprite0", "level", "1"},
        {"file/sub-level/animated_sprites/sprite0", "angle", "90"},
        {"file/sub-level/animated_sprites/sprite0", "play_time", "1.5"},
        {"file/sub-level/portals/portal0/portal_first", "id", "hole"},
        {"file/sub-level/portals/portal0/portal_first", "position", "100;200"},
        {"file/sub-level/portals/portal0/portal_second", "id", "hole"},
        {"file/sub-level/portals/portal0/portal_second", "position", "300;400"},
        {"file/sub-level/portals/portal0/portal_second", "angle", "-45.5"},
    };
}

// These paths, sprites/sprite0 and sprites/sprite1, are also used by full_graphics, so the two
// lists have to become two documents and can't be merged into one.
XmlAttributes frame_sprites() {
    return {
        {"file/sub-level/sprites/sprite0", "id", "frame-top"},
        {"file/sub-level/sprites/sprite0", "position", "0;0"},
        {"file/sub-level/sprites/sprite1", "id", "frame-left"},
        {"file/sub-level/sprites/sprite1", "level", "3"},
        {"file/sub-level/sprites/sprite1", "position", "0;40"},
    };
}

}  // namespace zarvok_seeds

using namespace zarvok_seeds;

ZARVOK_SEEDS(sub_level_graphics) {
    // The graphics settings come first and the frame file second. The name given to full_graphics
    // only fills the settings' reference to a frame file; the frame's content is the second text.
    seeds.add("full.xml", joined_files({level_xml(full_graphics("frame.xml")), level_xml(frame_sprites())}));
    // The second list names file/sub-level and no sprites, which makes the frame empty. It still
    // holds an id because an entry always sets an attribute, so an element can't be listed bare.
    seeds.add("minimal.xml", joined_files({level_xml({{"file/sub-level/settings/frame", "file", "frame.xml"}}),
                                           level_xml({{"file/sub-level", "id", ""}})}));
}
