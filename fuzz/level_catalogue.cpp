// links: zarvok_core
// The level catalogue, as the session reads it when it is made: every level folder under
// data/levels-xml with its description, the sub-level files it lists, their graphics settings and
// frame files. The input is split at 0xFF bytes (never part of the UTF-8 or single-byte text of the
// level files' names) into the files of a small fixed tree; a catalogue that loads is walked
// through every lookup the menus and the view use.
#include <stdexcept>
#include <string>

#include "core/profiles.hpp"
#include "core/session.hpp"
#include "support/fuzz_support.hpp"
#include "support/game_folder.hpp"

using namespace tolva::orx::core;

namespace {

// Where the pieces of the input go, in order. The names are those the seeds' files refer to.
const char* const kFiles[] = {
    "data/levels-xml/GraphicsSettings/g.xml",
    "data/levels-xml/GraphicsSettings/frame.xml",
    "data/levels-xml/alpha/level_description.xml",
    "data/levels-xml/alpha/s0.xml",
    "data/levels-xml/alpha/s1.xml",
    "data/levels-xml/Beta/level_description.xml",
    "data/levels-xml/Beta/s0.xml",
    "data/levels-xml/GraphicsSettings/h.xml",
};
constexpr std::uint8_t kSeparator = 0xFF;

void walk(Session& session) {
    const Levels& levels = session.levels();
    for (unsigned i = 0; i < levels.size(); ++i) {
        const LevelDescriptor& level = session.level_descriptor(i);
        if (levels.index_of(level) != i) zarvok_fuzz::fail("a level is not found where it stands");
        for (unsigned j = 0; j < level.size(); ++j) {
            const SubLevelDescriptor& sub_level = level.get(j);
            if (!levels.contains(Stage(i, j))) zarvok_fuzz::fail("the catalogue does not contain its own stage");
            // The session refused duplicate ids, so every id finds its own sub-level and level.
            if (&levels.sub_level_descriptor(sub_level.id()) != &sub_level ||
                &levels.level_descriptor(sub_level) != &level)
                zarvok_fuzz::fail("a sub-level id does not lead back to its sub-level");
            const SubLevelSettings& settings = sub_level.settings();
            for (unsigned w = 0; w < settings.ways_count(); ++w) (void)settings.way(w).speed_forward;
            const SubLevelGraphics& graphics = sub_level.graphics();
            for (unsigned n = 0; n < graphics.frame_sprite_count(); ++n) (void)graphics.frame_sprite(n).id();
            for (unsigned n = 0; n < graphics.sprite_count(); ++n) (void)graphics.sprite(n).position();
            for (unsigned n = 0; n < graphics.animated_sprite_count(); ++n) (void)graphics.animated_sprite(n).id;
            for (unsigned n = 0; n < graphics.portal_count(); ++n) (void)graphics.portal_descriptor(n).second.id;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    zarvok_fuzz::write_scratch_tree(kFiles, data, size, kSeparator);
    // The catalogue's folders are relative to the game's folder, which here is the scratch folder.
    const zarvok_fuzz::InGameFolder in_scratch(zarvok_fuzz::private_home() + "/scratch");
    Profiles profiles;
    try {
        SingleSession session(profiles);
        walk(session);
    } catch (const std::runtime_error&) {
        // A listed file missing, a bad colour or bonus name, too many ways, a duplicate or empty
        // id: the game cannot start on such data and says why.
    } catch (const std::domain_error&) {
        // A number that does not convert, likewise.
    }
    return 0;
}
