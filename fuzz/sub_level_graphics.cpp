// links: zarvok_core
// A sub-level's graphics settings and the frame file they name, as the level catalogue reads them
// from the graphics settings folder (data/levels-xml/GraphicsSettings, relative to the game's
// folder). The input is split at the first 0xFF byte into the settings file and the frame file;
// whatever loads is walked through every accessor the view uses, and settings whose frame file
// cannot be read must leave the graphics read before as they were.
#include <stdexcept>
#include <string>

#include "core/key_map.hpp"
#include "core/sub_level_graphics.hpp"
#include "support/fuzz_support.hpp"
#include "support/game_folder.hpp"

using namespace tolva::orx::core;

namespace {

const char kFolder[] = "data/levels-xml/GraphicsSettings/";

// Graphics read before the input's: one sprite and the frame file "known-frame.xml".
SubLevelGraphics known_graphics() {
    const std::string frame = "<file><sub-level><sprites><sprite0 id=\"corner\"/></sprites></sub-level></file>";
    zarvok_fuzz::write_scratch(std::string(kFolder) + "known-frame.xml",
                               reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    SubLevelGraphics graphics;
    const KeyMap keys({{"sub-level/settings/frame/@file", "known-frame.xml"}, {"sub-level/sprites/sprite0/@id", "rock"}});
    if (!graphics.load(keys)) zarvok_fuzz::fail("the known graphics settings did not load");
    return graphics;
}

bool is_known(const SubLevelGraphics& graphics) {
    return graphics.sprite_count() == 1 && graphics.sprite(0).id() == "rock" && graphics.frame_sprite_count() == 1 &&
           graphics.frame_sprite(0).id() == "corner" && graphics.animated_sprite_count() == 0 &&
           graphics.portal_count() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    std::size_t split = 0;
    while (split < size && data[split] != 0xFF) ++split;
    const std::string path = zarvok_fuzz::write_scratch(std::string(kFolder) + "g.xml", data, split);
    const std::size_t frame_start = split < size ? split + 1 : size;
    zarvok_fuzz::write_scratch(std::string(kFolder) + "frame.xml", data + frame_start, size - frame_start);
    const zarvok_fuzz::InGameFolder in_scratch(zarvok_fuzz::private_home() + "/scratch");

    KeyMap keys;
    if (!keys.load(path)) return 0;
    SubLevelGraphics graphics = known_graphics();
    try {
        if (!graphics.load(keys)) {
            if (!is_known(graphics)) zarvok_fuzz::fail("graphics settings without their frame file changed the graphics");
            return 0;
        }
    } catch (const std::domain_error&) {
        // A number that does not convert: the level catalogue stops with the message.
        return 0;
    }
    for (unsigned n = 0; n < graphics.frame_sprite_count(); ++n) (void)graphics.frame_sprite(n).position();
    for (unsigned n = 0; n < graphics.sprite_count(); ++n) (void)graphics.sprite(n).level();
    for (unsigned n = 0; n < graphics.animated_sprite_count(); ++n) (void)graphics.animated_sprite(n).play_time;
    for (unsigned n = 0; n < graphics.portal_count(); ++n) (void)graphics.portal_descriptor(n).first.position;
    return 0;
}
